// Hyperlink field instructions and the packed RTF date-time.

#include <fmt/core.h>

#include "base/text.h"
#include "formats/rtf.h"

namespace folimo::formats::rtf {

namespace {

uint32_t month_days(uint32_t year, uint32_t month) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    default:
      return 31;
  }
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<uint32_t> digits(std::string_view s, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + uint32_t(s[i] - '0');
  }
  return v;
}

}  // namespace

std::optional<std::string> hyperlink(std::string_view instruction) {
  std::string_view s = trim(instruction);
  if (s.size() < 9) return std::nullopt;
  std::string_view head = s.substr(0, 9);
  if (head != "HYPERLINK" && head != "hyperlink") return std::nullopt;
  std::string_view rest = s.substr(9);
  bool local = rest.find("\\l") != std::string_view::npos;
  std::string target;
  if (size_t q = rest.find('"'); q != std::string_view::npos) {
    std::string_view after = rest.substr(q + 1);
    target = std::string(after.substr(0, after.find('"')));
  } else {
    size_t i = 0;
    while (i < rest.size()) {
      while (i < rest.size() && is_space(rest[i])) ++i;
      size_t j = i;
      while (j < rest.size() && !is_space(rest[j])) ++j;
      if (j > i && rest[i] != '\\') {
        target = std::string(rest.substr(i, j - i));
        break;
      }
      i = j;
    }
  }
  for (size_t p = target.find("%22"); p != std::string::npos; p = target.find("%22", p + 1)) target.replace(p, 3, "\"");
  if (target.empty()) return std::nullopt;
  if (local && target.front() != '#') target = "#" + target;
  return target;
}

std::optional<std::string> dttm_to_iso(uint32_t v) {
  uint32_t minute = v & 0x3F, hour = (v >> 6) & 0x1F, day = (v >> 11) & 0x1F, month = (v >> 16) & 0xF;
  uint32_t year = ((v >> 20) & 0x1FF) + 1900;
  if (v == 0 || day == 0 || minute >= 60 || hour >= 24 || month == 0 || month > 12 || day > month_days(year, month))
    return std::nullopt;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:00Z", year, month, day, hour, minute);
}

std::optional<uint32_t> iso_to_dttm(std::string_view s) {
  if (s.size() != 10 && s.size() < 16) return std::nullopt;
  if (s[4] != '-' || s[7] != '-') return std::nullopt;
  auto year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
  std::optional<uint32_t> hour = 0, minute = 0;
  if (s.size() >= 16) {
    if ((s[10] != 'T' && s[10] != ' ') || s[13] != ':') return std::nullopt;
    hour = digits(s, 11, 2);
    minute = digits(s, 14, 2);
  }
  if (!year || !month || !day || !hour || !minute) return std::nullopt;
  if (*year < 1900 || *year > 2411 || *month < 1 || *month > 12 || *day < 1 || *day > month_days(*year, *month) ||
      *hour > 23 || *minute > 59)
    return std::nullopt;
  static constexpr uint32_t t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  uint32_t y = *year - (*month < 3 ? 1 : 0);
  uint32_t wday = (y + y / 4 - y / 100 + y / 400 + t[*month - 1] + *day) % 7;
  return *minute | (*hour << 6) | (*day << 11) | (*month << 16) | ((*year - 1900) << 20) | (wday << 29);
}

}  // namespace folimo::formats::rtf
