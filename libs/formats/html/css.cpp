#include "formats/html/css.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "formats/model/util.h"

namespace folimo::formats::html {

namespace {

bool ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c | 0x20);
  return r;
}

std::vector<std::string_view> split_ws(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && ws(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !ws(s[j])) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Digits, optionally after one "+".
std::optional<uint64_t> whole_number(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.size() > 18) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint64_t(c - '0');
  }
  return v;
}

struct Decl {
  std::string prop;
  std::string_view value;
};

// Declarations of a style value, at most 64 pieces looked at.
std::vector<Decl> declarations(std::string_view style) {
  std::vector<Decl> out;
  size_t start = 0;
  for (size_t n = 0; n < kMaxDeclarations && start <= style.size(); ++n) {
    size_t semi = style.find(';', start);
    std::string_view piece =
        style.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    start = semi == std::string_view::npos ? style.size() + 1 : semi + 1;
    size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    out.push_back(Decl{lower(trim(piece.substr(0, colon))), trim(piece.substr(colon + 1))});
  }
  return out;
}

void font_family(std::string_view value, ElemStyle& s) {
  std::string_view first = trim(value.substr(0, value.find(',')));
  while (!first.empty() && (first.front() == '"' || first.front() == '\'')) first.remove_prefix(1);
  while (!first.empty() && (first.back() == '"' || first.back() == '\'')) first.remove_suffix(1);
  std::string l = lower(first);
  if (model::is_mono(first) || l == "monospace") {
    s.fmt.mono = true;
    return;
  }
  if (first.empty() || l == "sans-serif" || l == "serif" || l == "inherit" || l == "initial") return;
  s.fmt.font = std::string(first);
}

}  // namespace

std::optional<float> css_len_pt(std::string_view text) {
  std::string t = lower(trim(text));
  static const std::pair<std::string_view, float> kKeywords[] = {{"xx-small", 7}, {"x-small", 7.5f}, {"small", 10},
                                                                 {"medium", 12},  {"large", 13.5f},  {"x-large", 18},
                                                                 {"xx-large", 24}};
  for (const auto& [k, v] : kKeywords)
    if (t == k) return v;
  static const std::pair<std::string_view, float> kUnits[] = {{"pt", 1},          {"px", 0.75f}, {"rem", 12},
                                                              {"em", 12},         {"in", 72},    {"cm", 72 / 2.54f},
                                                              {"mm", 72 / 25.4f}, {"%", 0.12f}};
  std::string_view num = t;
  float factor = 0.75f;
  for (const auto& [unit, f] : kUnits) {
    if (std::string_view(t).ends_with(unit)) {
      num = std::string_view(t).substr(0, t.size() - unit.size());
      factor = f;
      break;
    }
  }
  num = trim(num);
  if (!num.empty() && num.front() == '+') num.remove_prefix(1);
  if (num.empty()) return std::nullopt;
  float v = 0;
  auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
  if (ec != std::errc() || p != num.data() + num.size() || !std::isfinite(v)) return std::nullopt;
  return v * factor;
}

void apply_style(const Attrs& attrs, ElemStyle& s) {
  auto style = attr(attrs, "style");
  if (!style) return;
  for (auto& d : declarations(*style)) {
    std::string_view value = d.value;
    while (value.ends_with("!important")) value = trim(value.substr(0, value.size() - 10));
    std::string kw = lower(value);
    const std::string& p = d.prop;
    if (p == "color") {
      if (auto c = model::parse_color(value)) s.fmt.color = c;
    } else if (p == "background" || p == "background-color") {
      for (auto piece : split_ws(value)) {
        if (auto c = model::parse_color(piece)) {
          s.fmt.background = c;
          break;
        }
      }
    } else if (p == "font-size") {
      auto pt = css_len_pt(value);
      if (pt && *pt >= 1 && *pt <= 1638) s.fmt.size = *pt;
    } else if (p == "font-style") {
      s.fmt.italic = kw == "italic" || kw == "oblique";
    } else if (p == "font-weight") {
      auto n = whole_number(kw);
      s.fmt.bold = kw.starts_with("bold") || (n && *n >= 600);
    } else if (p == "font-family") {
      font_family(value, s);
    } else if (p == "text-align") {
      if (kw == "left" || kw == "start") s.align = doc::Align::left;
      if (kw == "right" || kw == "end") s.align = doc::Align::right;
      if (kw == "center") s.align = doc::Align::center;
      if (kw == "justify") s.align = doc::Align::justify;
    } else if (p == "text-decoration" || p == "text-decoration-line") {
      if (kw.find("none") != std::string::npos) s.fmt.underline = s.fmt.strike = false;
      if (kw.find("underline") != std::string::npos) s.fmt.underline = true;
      if (kw.find("line-through") != std::string::npos) s.fmt.strike = true;
    } else if (p == "vertical-align") {
      s.fmt.sup = kw == "super";
      s.fmt.sub = kw == "sub";
    } else if (p == "white-space") {
      s.pre = kw.size() >= 3 && kw.starts_with("pre");
    } else if (p == "page-break-before" || p == "break-before") {
      s.page_break = kw == "page" || kw == "always";
    }
  }
}

bool declares_border(const Attrs& attrs, bool with_attr) {
  if (with_attr) {
    if (auto b = attr(attrs, "border")) {
      std::string_view v = trim(*b);
      auto n = whole_number(v);
      if (v.empty() || (n && *n > 0)) return true;
    }
  }
  auto style = attr(attrs, "style");
  if (!style) return false;
  for (const auto& d : declarations(*style)) {
    const std::string& p = d.prop;
    if (p != "border" && p != "border-top" && p != "border-left" && p != "border-right" && p != "border-bottom")
      continue;
    bool hidden = false;
    std::string v = lower(d.value);
    for (auto piece : split_ws(v)) {
      if (piece == "none" || piece == "hidden" || piece == "0" || piece == "0px" || piece == "0pt") hidden = true;
    }
    if (!hidden) return true;
  }
  return false;
}

}  // namespace folimo::formats::html
