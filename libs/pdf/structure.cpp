// Document structure without the layout: errors, metadata, the creation date,
// the fit of a page with a markup pane, the outline tree and link addresses.

#include <algorithm>
#include <charconv>
#include <ctime>

#include <fmt/format.h>

#include "base/text.h"
#include "base/utf8.h"
#include "pdf/lib.h"

namespace folimo::pdf {

std::string PdfError::message() const {
  if (std::holds_alternative<NoPages>(v)) return "the document has no pages to export";
  if (const auto* p = std::get_if<PageOutOfRange>(&v)) return fmt::format("page {} does not exist", p->page);
  return fmt::format("PDF writing failed: {}", std::get<Viduv>(v).message);
}

namespace {

bool blank(std::string_view s) { return base::trim_white(s).empty(); }

// Digits with an optional leading sign ('-' only when `minus`), the whole field.
std::optional<int> read_field(std::string_view s, size_t from, size_t to, bool minus) {
  if (!base::utf8::is_char_boundary(s, from) || !base::utf8::is_char_boundary(s, to)) return std::nullopt;
  std::string_view f = s.substr(from, to - from);
  bool neg = false;
  if (!f.empty() && (f[0] == '+' || (minus && f[0] == '-'))) {
    neg = f[0] == '-';
    f.remove_prefix(1);
  }
  if (f.empty()) return std::nullopt;
  int v = 0;
  for (char c : f) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return neg ? -v : v;
}

}  // namespace

std::optional<writer::DateTime> parse_created(std::string_view s) {
  if (s.size() < 10) return std::nullopt;
  auto year = read_field(s, 0, 4, true);
  auto month = read_field(s, 5, 7, false);
  auto day = read_field(s, 8, 10, false);
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  writer::DateTime d;
  d.year = std::clamp(*year, 0, 9999);
  d.month = *month;
  d.day = *day;
  auto part = [&](size_t from, int max) {
    if (s.size() < from + 2) return 0;
    return std::min(read_field(s, from, from + 2, false).value_or(0), max);
  };
  d.hour = part(11, 23);
  d.minute = part(14, 59);
  d.second = part(17, 59);
  return d;
}

writer::DateTime now_utc() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string default_language(const doc::Document& doc) { return doc.styles.defaultChr.lang.value_or(""); }

writer::Metadata metadata(const doc::Document& doc, const PdfOptions& options) {
  writer::Metadata m;
  const auto& core = doc.core;
  std::string title = options.title.value_or(core.title);
  if (!blank(title)) m.title = title;
  if (!blank(core.subject))
    m.subject = core.subject;
  else if (!blank(core.description))
    m.subject = core.description;
  std::string author = options.author.value_or(core.creator);
  if (!blank(author)) m.authors.push_back(author);
  size_t start = 0;
  const std::string& kw = core.keywords;
  for (size_t i = 0; i <= kw.size(); ++i) {
    if (i == kw.size() || kw[i] == ',' || kw[i] == ';') {
      auto piece = base::trim_white(std::string_view(kw).substr(start, i - start));
      if (!piece.empty()) m.keywords.emplace_back(piece);
      start = i + 1;
    }
  }
  m.creator = std::string(kCreator);
  m.producer = std::string(kCreator);
  std::string lang = default_language(doc);
  if (!lang.empty() &&
      std::all_of(lang.begin(), lang.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    m.language = lang;
  m.created = parse_created(core.created).value_or(now_utc());
  return m;
}

Fit Fit::of(float w, float h, float p) {
  if (p > 0 && p < kMaxCoord && std::abs(w) < kMaxCoord && w - p > 1) {
    float scale = (w - p) / w;
    return {scale, (1 - scale) * h * 0.5f, w - p};
  }
  return {1, 0, w};
}

namespace outline {

std::vector<writer::OutlineNode> build(const std::vector<HeadingEntry>& e, size_t& c, uint8_t m) {
  std::vector<writer::OutlineNode> out;
  while (c < e.size()) {
    const HeadingEntry& h = e[c];
    if (h.level < m) break;
    ++c;
    writer::OutlineNode node{h.title, {h.page, h.x, h.y}, {}};
    if (c < e.size() && e[c].level > h.level) node.children = build(e, c, static_cast<uint8_t>(h.level + 1));
    out.push_back(std::move(node));
  }
  return out;
}

std::vector<writer::OutlineNode> build_all(const std::vector<HeadingEntry>& entries) {
  std::vector<writer::OutlineNode> out;
  size_t c = 0;
  while (c < entries.size()) {
    size_t before = c;
    auto nodes = build(entries, c, 0);
    for (auto& n : nodes) out.push_back(std::move(n));
    if (c == before) ++c;
  }
  return out;
}

}  // namespace outline

std::optional<std::string> link_uri(std::string_view target) {
  auto t = base::trim_white(target);
  size_t colon = t.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto scheme = t.substr(0, colon);
  if (!base::eq_ignore_ascii_case(scheme, "http") && !base::eq_ignore_ascii_case(scheme, "https") &&
      !base::eq_ignore_ascii_case(scheme, "mailto"))
    return std::nullopt;
  std::string out;
  for (unsigned char c : t) {
    if (c <= 0x20 || c >= 0x7F)
      out += fmt::format("%{:02X}", c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string cut_chars(std::string_view text, size_t max_chars) {
  size_t i = 0, n = 0;
  while (i < text.size() && n < max_chars) {
    i = base::utf8::next_char_start(text, i);
    ++n;
  }
  return std::string(text.substr(0, i));
}

std::string clean_title(std::string_view raw, size_t max_chars) {
  std::string valid = base::utf8::to_valid_lossy(raw);
  std::string_view text = valid;
  std::string out;
  bool space = false;
  size_t i = 0;
  while (i < text.size()) {
    auto d = base::char_at(text, i);
    if (base::is_white_space(d.cp)) {
      space = true;
    } else {
      if (space && !out.empty()) out += ' ';
      space = false;
      out.append(text.substr(i, d.len));
    }
    i += std::max<size_t>(d.len, 1);
  }
  return cut_chars(out, max_chars);
}

}  // namespace folimo::pdf
