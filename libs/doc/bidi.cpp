#include "doc/bidi.h"

#include <unicode/uchar.h>

#include "base/utf8.h"

namespace folimo::doc::bidi {

bool is_word_char(char32_t c) {
  UChar32 u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(u) & U_GC_N_MASK)) return true;
  switch (c) {
    case 0x27:
    case 0x5F:
    case 0x640:
    case 0x670:
    case 0x200C:
    case 0x200D:
      return true;
    default:
      break;
  }
  auto in = [c](char32_t a, char32_t b) { return c >= a && c <= b; };
  return in(0x610, 0x61A) || in(0x64B, 0x65F) || in(0x6D6, 0x6DC) || in(0x6DF, 0x6E8) || in(0x6EA, 0x6ED) ||
         in(0x8D3, 0x8FF) || in(0x300, 0x36F);
}

bool first_strong_is_rtl(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    if (!d) {
      ++i;
      continue;
    }
    i += d->len;
    char32_t c = d->cp;
    if (c == 0x200E) return false;
    if (c == 0x200F) return true;
    bool ascii_letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (ascii_letter || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) {
      auto in = [c](char32_t a, char32_t b) { return c >= a && c <= b; };
      return in(0x590, 0x8FF) || in(0xFB1D, 0xFDFF) || in(0xFE70, 0xFEFF) || in(0x10800, 0x10FFF) ||
             in(0x1E800, 0x1EFFF);
    }
  }
  return false;
}

}  // namespace folimo::doc::bidi
