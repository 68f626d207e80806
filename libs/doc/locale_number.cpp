#include "doc/locale_number.h"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/text.h"
#include "base/utf8.h"
#include "doc/collate.h"

namespace folimo::doc::locale_number {
namespace {

constexpr size_t kMaxNumberBytes = 400;
constexpr double kMaxWhole = 1e15;

constexpr std::array<std::string_view, 13> kPointLocales = {"de-ch",  "de-li", "it-ch", "es-mx", "es-us",
                                                            "es-419", "es-pr", "es-do", "es-gt", "es-hn",
                                                            "es-ni",  "es-pa", "es-sv"};
constexpr std::array<std::string_view, 48> kCommaLanguages = {
    "af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et", "eu", "fi", "fo", "fr",
    "gl", "hr", "hu", "hy", "id", "is", "it", "ka", "kk", "ky", "lb", "lt", "lv", "mk", "mn", "nb",
    "nl", "nn", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};

bool is_currency(char32_t c) {
  switch (c) {
    case 0x24:
    case 0xA2:
    case 0xA3:
    case 0xA5:
    case 0xE3F:
    case 0x20A9:
    case 0x20AA:
    case 0x20AB:
    case 0x20AC:
    case 0x20B1:
    case 0x20B4:
    case 0x20B8:
    case 0x20B9:
    case 0x20BA:
    case 0x20BC:
    case 0x20BD:
    case 0x20BE:
      return true;
    default:
      return false;
  }
}

bool is_separator(char32_t c) { return c == 0x20 || c == 0xA0 || c == 0x202F || c == 0x2009; }

bool trims(char32_t c) { return base::is_white_space(c) || is_currency(c); }

std::string_view trim_currency(std::string_view s) {
  while (!s.empty()) {
    auto c = base::char_at(s, 0);
    if (!trims(c.cp)) break;
    s.remove_prefix(c.len);
  }
  while (!s.empty()) {
    auto c = base::char_before(s, s.size());
    if (!trims(c.cp)) break;
    s.remove_suffix(c.len);
  }
  return s;
}

bool code_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
         (c > 0xA9 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
}

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The integer digits without their grouping, or none when the grouping is wrong.
std::optional<std::string> ungroup(std::string_view s, char decimal) {
  if (all_digits(s)) return std::string(s);
  const char group_ascii = decimal == ',' ? '.' : ',';
  std::string digits;
  size_t piece = 0, pieces = 0;
  auto close_piece = [&](size_t start) {
    size_t len = digits.size() - start;
    bool ok = pieces == 0 ? (len >= 1 && len <= 3 && digits[start] != '0') : len == 3;
    ++pieces;
    return ok;
  };
  for (size_t i = 0; i < s.size();) {
    auto c = base::char_at(s, i);
    i += c.len;
    bool group = c.cp == 0x20 || c.cp == 0xA0 || c.cp == 0x202F || c.cp == 0x2009 || c.cp == '\'' || c.cp == 0x2019 ||
                 c.cp == static_cast<char32_t>(group_ascii);
    if (group) {
      if (!close_piece(piece)) return std::nullopt;
      piece = digits.size();
    } else if (c.cp >= '0' && c.cp <= '9') {
      digits.push_back(static_cast<char>(c.cp));
    } else {
      return std::nullopt;
    }
  }
  if (!close_piece(piece)) return std::nullopt;
  return digits;
}

std::optional<double> read_unsigned(std::string_view s, char decimal) {
  size_t at = s.find(decimal);
  std::string_view int_part = s.substr(0, at);
  std::optional<std::string_view> frac;
  if (at != std::string_view::npos) frac = s.substr(at + 1);
  auto digits = ungroup(int_part, decimal);
  if (!digits) {
    if (decimal == ',' && s.find(',') == std::string_view::npos && std::count(s.begin(), s.end(), '.') == 1) {
      std::string again(s);
      again[again.find('.')] = ',';
      return read_unsigned(again, ',');
    }
    return std::nullopt;
  }
  if (frac && !all_digits(*frac)) return std::nullopt;
  if (digits->empty() && (!frac || frac->empty())) return std::nullopt;
  std::string text = (digits->empty() ? "0" : *digits) + "." + std::string(frac && !frac->empty() ? *frac : "0");
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (r.ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

char decimal_separator(const std::optional<std::string_view>& tag) {
  std::string t = base::ascii_lower(base::trim_white(tag.value_or("")));
  for (char& c : t)
    if (c == '_') c = '-';
  for (std::string_view p : kPointLocales)
    if (t == p || (t.starts_with(p) && t.size() > p.size() && t[p.size()] == '-')) return '.';
  std::string lang = collate::language(tag);
  for (std::string_view l : kCommaLanguages)
    if (l == lang) return ',';
  return '.';
}

std::string_view strip_currency(std::string_view text) {
  std::string_view s = trim_currency(text);
  // A code after the number: "12 USD", "5 zł", "3 kr."
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < s.size();) {
    auto c = base::char_at(s, i);
    if (is_separator(c.cp)) last = i;
    i += c.len;
  }
  if (last != std::string_view::npos) {
    std::string_view after = s.substr(last + base::char_at(s, last).len);
    size_t n = 0;
    bool letters = true;
    for (size_t i = 0; i < after.size(); ++n) {
      auto c = base::char_at(after, i);
      letters = letters && code_letter(c.cp);
      i += c.len;
    }
    if (n >= 1 && n <= 3 && letters) s = s.substr(0, last);
  }
  // A code before the number: "EUR 12".
  for (size_t i = 0; i < s.size();) {
    auto c = base::char_at(s, i);
    if (is_separator(c.cp)) {
      std::string_view before = s.substr(0, i);
      if (before.size() == 3 &&
          std::all_of(before.begin(), before.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; }))
        s = s.substr(i + c.len);
      break;
    }
    i += c.len;
  }
  return trim_currency(s);
}

std::optional<double> parse_number(std::string_view text, const std::optional<std::string_view>& tag) {
  const char d = decimal_separator(tag);
  std::string_view s = base::trim_white(text);
  if (s.ends_with('%')) {
    s.remove_suffix(1);
    s = base::trim_white(s);
  }
  s = strip_currency(s);
  if (s.empty()) return std::nullopt;
  bool negative = false;
  auto c = base::char_at(s, 0);
  if (c.cp == '-' || c.cp == 0x2212 || c.cp == 0x2013 || c.cp == '+') {
    negative = c.cp != '+';
    s = strip_currency(s.substr(c.len));
  }
  if (s.empty() || s.size() > kMaxNumberBytes) return std::nullopt;
  auto v = read_unsigned(s, d);
  if (!v) return std::nullopt;
  return negative ? -*v : *v;
}

std::string format_number(const std::optional<std::string_view>& tag, double value) {
  if (!std::isfinite(value)) return "0";
  if (value == std::trunc(value) && std::fabs(value) < kMaxWhole) return fmt::format("{}", static_cast<int64_t>(value));
  std::string s = fmt::format("{:.2f}", value);
  if (decimal_separator(tag) == ',')
    for (char& ch : s)
      if (ch == '.') ch = ',';
  return s;
}

}  // namespace folimo::doc::locale_number
