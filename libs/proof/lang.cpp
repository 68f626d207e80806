#include "proof/lang.h"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "base/text.h"
#include "proof/packs.h"

namespace folimo::proof {

namespace lang {

std::optional<uint8_t> route_tag(std::string_view tag) { return packs::route_tag(tag); }

std::optional<std::string> normalize_tag(std::string_view text) {
  std::string_view t = base::trim_white(text);
  if (t.empty() || t.size() > 35) return std::nullopt;
  for (char c : t)
    if (!(std::isalnum(uint8_t(c)) || c == '-' || c == '_')) return std::nullopt;
  std::vector<std::string> subtags;
  size_t pos = 0;
  while (true) {
    size_t sep = t.find_first_of("-_", pos);
    std::string_view s = t.substr(pos, sep == std::string_view::npos ? std::string_view::npos : sep - pos);
    if (s.empty() || s.size() > 8) return std::nullopt;
    subtags.emplace_back(s);
    if (sep == std::string_view::npos) break;
    pos = sep + 1;
  }
  auto all_alpha = [](std::string_view s) {
    for (char c : s)
      if (!std::isalpha(uint8_t(c))) return false;
    return true;
  };
  const std::string& first = subtags[0];
  bool singleton_first = first.size() == 1 && (first == "i" || first == "I" || first == "x" || first == "X");
  if (!singleton_first && !(first.size() >= 2 && all_alpha(first))) return std::nullopt;
  size_t singleton = subtags.size();
  for (size_t i = 0; i < subtags.size(); ++i)
    if (subtags[i].size() == 1) {
      singleton = i;
      break;
    }
  std::string out;
  for (size_t i = 0; i < subtags.size(); ++i) {
    std::string s = base::ascii_lower(subtags[i]);
    if (i >= 1 && i < singleton && all_alpha(s)) {
      if (s.size() == 4)
        s[0] = char(std::toupper(uint8_t(s[0])));
      else if (s.size() == 2)
        s = base::ascii_upper(s);
    }
    if (i) out += '-';
    out += s;
  }
  return out;
}

std::string code(ProofLang l) {
  using K = ProofLang::Kind;
  switch (l.kind) {
    case K::En:
      return "en";
    case K::Pl:
      return "pl";
    case K::Bg:
      return "bg";
    case K::Pt:
      return "pt";
    case K::It:
      return "it";
    case K::Hr:
      return "hr";
    case K::Tr:
      return "tr";
    case K::Ru:
      return "ru";
    case K::Cs:
      return "cs";
    case K::Ar:
      return "ar";
    case K::Pack: {
      const auto& m = packs::manifest();
      return l.pack < m.packs.size() ? m.packs[l.pack].route : std::string();
    }
    case K::Unsupported:
      return "";
  }
  return "";
}

}  // namespace lang

namespace {
using K = ProofLang::Kind;
constexpr std::array<std::pair<std::string_view, K>, 21> kCodes{{
    {"ar", K::Ar},  {"bg", K::Bg},  {"cs", K::Cs},  {"en", K::En},  {"hr", K::Hr},  {"it", K::It},  {"pl", K::Pl},
    {"pt", K::Pt},  {"ru", K::Ru},  {"tr", K::Tr},  {"ara", K::Ar}, {"bul", K::Bg}, {"ces", K::Cs}, {"cze", K::Cs},
    {"eng", K::En}, {"hrv", K::Hr}, {"ita", K::It}, {"pol", K::Pl}, {"por", K::Pt}, {"rus", K::Ru}, {"tur", K::Tr},
}};
constexpr size_t kMaxPrimary = 15;
}  // namespace

ProofLang ProofLang::from_tag(std::optional<std::string_view> tag) {
  if (!tag) return {};
  std::string_view t = base::trim_white(*tag);
  if (t.empty()) return {};
  std::string_view primary = t.substr(0, t.find_first_of("-_"));
  bool direct = primary.size() <= kMaxPrimary &&
                (base::eq_ignore_ascii_case(primary, "en") || base::eq_ignore_ascii_case(primary, "ar") ||
                 base::eq_ignore_ascii_case(primary, "eng") || base::eq_ignore_ascii_case(primary, "ara"));
  std::optional<K> builtin;
  if (primary.size() <= kMaxPrimary)
    for (const auto& [c, kind] : kCodes)
      if (base::eq_ignore_ascii_case(primary, c)) builtin = kind;
  if (!direct)
    if (auto p = packs::route_tag(t)) {
      // A dictionary from the download catalogue adds spelling only: it never
      // takes a built-in language, which would lose its grammar and hyphenation.
      const auto& m = packs::manifest();
      bool downloaded = *p < m.packs.size() && !m.packs[*p].offered;
      if (!(builtin && downloaded)) return {K::Pack, *p};
    }
  if (builtin) return {*builtin, 0};
  if (auto p = packs::route(primary)) return {K::Pack, *p};
  return {K::Unsupported, 0};
}

}  // namespace folimo::proof
