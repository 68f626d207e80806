#include "geom/region.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"

namespace folimo::geom {
namespace {

constexpr size_t kMaxTagChars = 64;

template <size_t N>
bool among(const std::array<std::string_view, N>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

constexpr std::array<std::string_view, 14> kLetterCountries = {"BZ", "CA", "CL", "CO", "CR", "GT", "MX",
                                                               "NI", "PA", "PH", "PR", "SV", "US", "VE"};
constexpr std::array<std::string_view, 3> kImperialCountries = {"LR", "MM", "US"};
constexpr std::array<std::string_view, 47> kCommaLanguages = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
    "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lb", "lt", "lv", "mk", "nb", "nl",
    "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};
constexpr std::array<std::string_view, 42> kEnglishCommaCountries = {
    "AR", "AT", "BE", "BG", "BO", "BR", "CL", "CO", "CZ", "DE", "DK", "EC", "EE", "ES",
    "FI", "FR", "GR", "HR", "HU", "ID", "IS", "IT", "LT", "LU", "LV", "NL", "NO", "PL",
    "PT", "PY", "RO", "RS", "RU", "SE", "SI", "SK", "TR", "UA", "UY", "VE", "VN", "ZA"};
constexpr std::array<std::string_view, 12> kSpanishPointCountries = {"CU", "DO", "GT", "HN", "MX", "NI",
                                                                     "PA", "PE", "PR", "SV", "US", "419"};

bool all_of(std::string_view s, bool (*pred)(char)) { return std::all_of(s.begin(), s.end(), pred); }
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

Region us() { return Region{"en", "US", std::nullopt, std::nullopt}; }

// The first `n` characters of `s`.
std::string_view first_chars(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) i = base::utf8::next_char_start(s, i);
  return s.substr(0, i);
}

}  // namespace

Region Region::from_tag(std::string_view tag) {
  std::string_view t = first_chars(tag, kMaxTagChars);
  t = t.substr(0, t.find_first_of("@."));
  t = base::trim_white(t);
  if (t.empty() || base::eq_ignore_ascii_case(t, "posix") || base::eq_ignore_ascii_case(t, "c")) return us();

  std::vector<std::string_view> parts;
  for (size_t b = 0;;) {
    size_t e = t.find_first_of("-_", b);
    parts.push_back(t.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
    if (e == std::string_view::npos) break;
    b = e + 1;
  }
  std::string_view lang = parts[0];
  if (lang.size() < 2 || lang.size() > 3 || !all_of(lang, ascii_letter)) return us();

  Region r;
  r.language = base::ascii_lower(lang);
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string_view p = parts[i];
    if ((p.size() == 2 && all_of(p, ascii_letter)) || (p.size() == 3 && all_of(p, ascii_digit))) {
      r.country = base::ascii_upper(p);
      break;
    }
    if (p.size() == 1) break;
  }
  if (r.country.empty() && r.language == "en") r.country = "US";
  return r;
}

bool usable_locale(std::string_view value) {
  std::string_view v = base::trim_white(value);
  if (v.empty() || base::eq_ignore_ascii_case(v, "posix") || base::eq_ignore_ascii_case(v, "c")) return false;
  return !v.starts_with("C.");
}

namespace {

std::optional<std::string> usable_var(const EnvLookup& get, std::string_view name) {
  auto v = get(name);
  if (v && usable_locale(*v)) return v;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> numeric_locale_tag(const EnvLookup& get, const PreferredLocale& preferred) {
  for (std::string_view name : {"LC_ALL", "LC_NUMERIC", "LANG"})
    if (auto v = usable_var(get, name)) return v;
  return preferred ? preferred() : std::nullopt;
}

Region Region::from_locale_vars(const EnvLookup& get, const PreferredLocale& preferred) {
  // LC_ALL overrides every category, paper and measurement included.
  if (auto all = usable_var(get, "LC_ALL")) return from_tag(*all);
  return from_tag(numeric_locale_tag(get, preferred).value_or(""))
      .with_paper_and_measurement(usable_var(get, "LC_PAPER"), usable_var(get, "LC_MEASUREMENT"));
}

Region Region::with_paper_and_measurement(const std::optional<std::string>& paper_tag,
                                          const std::optional<std::string>& measurement_tag) const {
  Region r = *this;
  if (paper_tag) r.letter = among(kLetterCountries, from_tag(*paper_tag).country);
  if (measurement_tag) r.imperial = among(kImperialCountries, from_tag(*measurement_tag).country);
  return r;
}

PaperSize Region::paper() const {
  if (letter.value_or(among(kLetterCountries, country))) return {"Letter", 612.0f, 792.0f};
  return {"A4", 595.28f, 841.89f};
}

bool Region::is_imperial() const { return imperial.value_or(among(kImperialCountries, country)); }

char Region::decimal() const {
  if (!among(kCommaLanguages, language)) return language == "en" && among(kEnglishCommaCountries, country) ? ',' : '.';
  if (language == "de" && (country == "CH" || country == "LI")) return '.';
  if (language == "it" && country == "CH") return '.';
  if (language == "es" && among(kSpanishPointCountries, country)) return '.';
  return ',';
}

}  // namespace folimo::geom
