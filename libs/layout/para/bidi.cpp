#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>

#include "base/utf8.h"
#include "layout/para/lines.h"

namespace folimo::layout::para {

std::vector<uint8_t> bidi_levels(std::string_view text, bool rtl) {
  if (!rtl) {
    bool any = false;
    for (size_t i = 0; i < text.size() && !any;) {
      auto d = base::utf8::decode(text, i);
      if (!d) {
        ++i;
        continue;
      }
      auto dir = u_charDirection(UChar32(d->cp));
      any = dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC;
      i += d->len;
    }
    if (!any) return {};
  }
  if (text.empty()) return {};
  // UTF-16 copy with the byte offset of each unit, made once.
  std::u16string u16;
  std::vector<size_t> unit_byte;
  u16.reserve(text.size());
  unit_byte.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    char32_t c = d ? d->cp : 0xFFFD;
    size_t n = d ? d->len : 1;
    if (c >= 0x10000) {
      u16.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      u16.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
      unit_byte.push_back(i);
      unit_byte.push_back(i);
    } else {
      u16.push_back(char16_t(c));
      unit_byte.push_back(i);
    }
    i += n;
  }
  std::vector<uint8_t> out(text.size(), rtl ? 1 : 0);
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(int32_t(u16.size()), 0, &err), ubidi_close);
  if (U_FAILURE(err)) return out;
  ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(u16.data()), int32_t(u16.size()), rtl ? 1 : 0, nullptr,
                &err);
  if (U_FAILURE(err)) return out;
  const UBiDiLevel* lv = ubidi_getLevels(bidi.get(), &err);
  if (U_FAILURE(err) || !lv) return out;
  for (size_t u = 0; u < u16.size(); ++u) {
    size_t start = unit_byte[u];
    size_t end = u + 1 < u16.size() ? unit_byte[u + 1] : text.size();
    for (size_t b = start; b < end; ++b) out[b] = lv[u];
  }
  return out;
}

std::vector<size_t> visual_order(const std::vector<uint8_t>& levels) {
  size_t n = levels.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  uint8_t low = 255, high = 0;
  bool odd = false;
  for (uint8_t l : levels) {
    high = std::max(high, l);
    if (l & 1) {
      odd = true;
      low = std::min(low, l);
    }
  }
  if (!odd) return order;
  for (int lv = high; lv >= low; --lv) {
    size_t i = 0;
    while (i < n) {
      if (levels[order[i]] >= lv) {
        size_t j = i;
        while (j < n && levels[order[j]] >= lv) ++j;
        std::reverse(order.begin() + long(i), order.begin() + long(j));
        i = j;
      } else {
        ++i;
      }
    }
  }
  return order;
}

}  // namespace folimo::layout::para
