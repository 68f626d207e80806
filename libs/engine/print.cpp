#include "engine/print.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "base/text.h"
#include "base/utf8.h"
#include "engine/io.h"
#include "engine/io_ext.h"
#include "engine/session.h"
#include "layout/snapshot.h"
#include "pdf/export.h"

namespace folimo::engine::print {

namespace {

std::string bad_item(std::string_view item) { return fmt::format("`{}` isn't a page or a range like 2-4", item); }

// An unsigned decimal page number with an optional leading "+".
std::optional<uint64_t> page_number(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string without_white(std::string_view item) {
  std::string out;
  for (size_t i = 0; i < item.size();) {
    base::utf8::Decoded d = base::char_at(item, i);
    size_t len = d.len ? d.len : 1;
    if (!base::is_white_space(d.cp)) out.append(item.substr(i, len));
    i += len;
  }
  return out;
}

const std::string* str(const Json& params, const char* key) {
  if (!params.is_object()) return nullptr;
  auto it = params.find(key);
  return it != params.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

std::expected<std::vector<uint64_t>, std::string> parse_page_range(std::string_view text, uint64_t page_count) {
  if (base::utf8::char_count(text) > kMaxRangeChars) return std::unexpected("the page range is too long");
  if (page_count == 0) return std::unexpected("the document has no pages");
  std::vector<bool> marks(page_count, false);
  bool any = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t cut = text.find_first_of(",;", start);
    std::string_view raw = text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    start = cut == std::string_view::npos ? text.size() + 1 : cut + 1;
    std::string item = without_white(raw);
    if (item.empty()) continue;
    any = true;
    if (item == "-") return std::unexpected(bad_item(item));
    uint64_t from, to;
    size_t dash = item.find('-');
    auto page = [&](std::string_view part, uint64_t dflt) -> std::expected<uint64_t, std::string> {
      if (part.empty()) return dflt;
      auto n = page_number(part);
      if (!n) return std::unexpected(bad_item(item));
      if (*n < 1 || *n > page_count)
        return std::unexpected(fmt::format("page {} doesn't exist; the document has {} page{}", *n, page_count,
                                           page_count == 1 ? "" : "s"));
      return *n;
    };
    if (dash == std::string::npos) {
      auto n = page(item, 0);
      if (!n) return std::unexpected(n.error());
      from = to = *n;
    } else {
      std::string_view a = std::string_view(item).substr(0, dash), b = std::string_view(item).substr(dash + 1);
      auto x = page(a, 1);
      if (!x) return std::unexpected(x.error());
      auto y = page(b, page_count);
      if (!y) return std::unexpected(y.error());
      from = *x;
      to = *y;
      if (from > to) return std::unexpected(fmt::format("`{}` runs backwards", item));
    }
    for (uint64_t p = from; p <= to; ++p) marks[p - 1] = true;
  }
  if (!any) return std::unexpected("type the pages to print, like 1-3, 5");
  std::vector<uint64_t> out;
  for (uint64_t i = 0; i < page_count; ++i)
    if (marks[i]) out.push_back(i);
  return out;
}

std::expected<PrintPlan, std::string> plan(const Json& params, uint64_t page_count, uint64_t current_page,
                                           uint64_t selection_end_page) {
  const std::string* pages_text = str(params, "pages");
  bool pages_given = pages_text && !base::trim_white(*pages_text).empty();
  const std::string* range_text = str(params, "range");
  std::string range = range_text ? *range_text : (pages_given ? "custom" : "all");
  uint64_t last = page_count == 0 ? 0 : page_count - 1;
  std::vector<uint64_t> chosen;
  if (range == "all") {
    for (uint64_t i = 0; i < page_count; ++i) chosen.push_back(i);
  } else if (range == "current") {
    chosen.push_back(std::min(current_page, last));
  } else if (range == "selection") {
    uint64_t s = std::min(current_page, last);
    uint64_t e = std::max(s, std::min(selection_end_page, last));
    for (uint64_t i = s; i <= e; ++i) chosen.push_back(i);
  } else if (range == "custom") {
    auto r = parse_page_range(pages_given ? std::string_view(*pages_text) : std::string_view(), page_count);
    if (!r) return std::unexpected(r.error());
    chosen = std::move(*r);
  } else {
    return std::unexpected(fmt::format("unknown range `{}`; use all, current, selection or custom", range));
  }
  const std::string* parity = str(params, "parity");
  if (parity && *parity != "all") {
    int keep;
    if (*parity == "odd")
      keep = 0;
    else if (*parity == "even")
      keep = 1;
    else
      return std::unexpected(fmt::format("unknown parity `{}`; use all, odd or even", *parity));
    std::erase_if(chosen, [&](uint64_t i) { return static_cast<int>(i % 2) != keep; });
  }
  if (chosen.empty()) return std::unexpected("no pages to print with these settings");
  uint32_t copies = 1;
  if (params.is_object()) {
    auto it = params.find("copies");
    if (it != params.end() && it->is_number()) {
      double v = it->get<double>();
      if (std::isfinite(v) && v > 0) copies = static_cast<uint32_t>(std::clamp(std::trunc(v), 1.0, double(kMaxCopies)));
    }
  }
  uint64_t n = chosen.size();
  if (n * copies > kMaxPlanPages)
    return std::unexpected(
        fmt::format("{} pages × {} copies is more than the {} pages one print job can hold", n, copies, kMaxPlanPages));
  bool collate = true;
  if (params.is_object()) {
    auto it = params.find("collate");
    if (it != params.end() && it->is_boolean() && !it->get<bool>()) collate = false;
  }
  PrintPlan p;
  p.chosen = n;
  p.copies = copies;
  p.pages.reserve(n * copies);
  if (collate) {
    for (uint32_t c = 0; c < copies; ++c) p.pages.insert(p.pages.end(), chosen.begin(), chosen.end());
  } else {
    for (uint64_t i : chosen) p.pages.insert(p.pages.end(), copies, i);
  }
  return p;
}

CmdResult print_pdf_to_file(Session& s, const Json& params) {
  const std::string* path = str(params, "path");
  if (!path) return std::unexpected(CmdError::bad_params("`path` (string) is required"));
  std::string out = *path;
  if (!(out.size() >= 4 && base::ascii_lower(std::string_view(out).substr(out.size() - 4)) == ".pdf")) out += ".pdf";
  // Print Markup comes from the parameters; the session keeps no preference for it yet.
  bool markup = false;
  if (auto it = params.find("markup"); params.is_object() && it != params.end() && it->is_boolean())
    markup = it->get<bool>();
  layout::LayoutCache cache;
  auto laid = layout::layout_snapshot(s.doc, cache, io_ext::export_layout_options(markup));
  auto [first, last] = s.current_pages(*laid);
  auto p = plan(params, laid->pages.size(), first, last);
  if (!p) return std::unexpected(CmdError::failed(p.error()));
  pdf::PdfOptions po;
  po.markup = markup;
  po.pages = std::vector<uint32_t>(p->pages.begin(), p->pages.end());
  auto bytes = pdf::export_layout(s.doc, *laid, po);
  if (!bytes) return std::unexpected(CmdError::failed(bytes.error().message()));
  if (auto w = io::write_file(out, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())); !w)
    return std::unexpected(CmdError::failed(w.error()));
  return Json{{"path", out},
              {"pages", p->pages.size()},
              {"chosen", p->chosen},
              {"copies", p->copies},
              {"bytes", bytes->size()}};
}

}  // namespace folimo::engine::print
