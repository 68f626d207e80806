#include "docbin/bytes.h"

#include <array>

#include "base/utf8.h"

namespace folimo::docbin::bytes {

std::string utf16(std::string_view s, uint64_t off, size_t max_units, bool stop_at_zero) {
  std::string out;
  size_t n = 0;
  while (n < max_units) {
    auto u = u16(s, off + 2 * n);
    if (!u || (stop_at_zero && *u == 0)) break;
    ++n;
    char32_t cp = *u;
    if (*u >= 0xD800 && *u <= 0xDBFF) {
      auto lo = n < max_units ? u16(s, off + 2 * n) : std::nullopt;
      if (lo && *lo >= 0xDC00 && *lo <= 0xDFFF) {
        cp = 0x10000 + ((static_cast<char32_t>(*u) - 0xD800) << 10) + (*lo - 0xDC00);
        ++n;
      } else {
        cp = 0xFFFD;
      }
    } else if (*u >= 0xDC00 && *u <= 0xDFFF) {
      cp = 0xFFFD;
    }
    base::utf8::append(out, cp);
  }
  return out;
}

char32_t cp1252(uint8_t b) {
  static constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
  return b;
}

}  // namespace folimo::docbin::bytes
