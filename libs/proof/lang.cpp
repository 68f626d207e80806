#include "proof/lang.h"

#include <array>
#include <utility>

#include "base/text.h"

namespace folimo::proof {

namespace lang {
std::optional<uint8_t> route_tag(std::string_view) { return std::nullopt; }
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
  if (!direct)
    if (auto p = lang::route_tag(t)) return {K::Pack, *p};
  if (primary.size() <= kMaxPrimary)
    for (const auto& [code, kind] : kCodes)
      if (base::eq_ignore_ascii_case(primary, code)) return {kind, 0};
  if (auto p = lang::route_tag(primary)) return {K::Pack, *p};
  return {K::Unsupported, 0};
}

}  // namespace folimo::proof
