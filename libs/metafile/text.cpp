#include "metafile/text.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

namespace folimo::metafile::text {

namespace {

// The Windows code page of a LOGFONT character set.
const char* codepage(uint8_t charset) {
  switch (charset) {
    case 161:
      return "windows-1253";
    case 162:
      return "windows-1254";
    case 163:
      return "windows-1258";
    case 177:
      return "windows-1255";
    case 178:
      return "windows-1256";
    case 186:
      return "windows-1257";
    case 204:
      return "windows-1251";
    case 222:
      return "windows-874";
    case 238:
      return "windows-1250";
    default:
      return "windows-1252";
  }
}

}  // namespace

std::string from_8bit(std::span<const uint8_t> b, uint8_t charset) {
  size_t n = 0;
  while (n < b.size() && b[n] != 0) ++n;
  UErrorCode err = U_ZERO_ERROR;
  icu::UnicodeString u(reinterpret_cast<const char*>(b.data()), static_cast<int32_t>(n), codepage(charset));
  std::string out;
  u.toUTF8String(out);
  (void)err;
  return out;
}

std::string from_utf16(std::span<const uint8_t> b, uint64_t units) {
  icu::UnicodeString u;
  for (uint64_t i = 0; i < units && 2 * i + 1 < b.size(); ++i)
    u.append(static_cast<char16_t>(b[2 * i] | (b[2 * i + 1] << 8)));
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace folimo::metafile::text
