#include "doc/encoding.h"

namespace folimo::doc::encoding {
namespace {

#include "doc/encoding_tables.inc"

// The glyphs that the OEM pages show for the control bytes 0x00 to 0x1F.
constexpr char16_t kOemControls[32] = {0x00A0, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                       0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                       0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                       0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kOemDelete = 0x2302;

const uint16_t* oem_table(uint16_t cp) {
  switch (cp) {
    case 437:
      return kCp437;
    case 737:
      return kCp737;
    case 850:
      return kCp850;
    case 852:
      return kCp852;
    case 857:
      return kCp857;
    case 866:
      return kCp866;
    default:
      return nullptr;
  }
}

const uint16_t* windows_table(uint16_t cp) {
  switch (cp) {
    case 874:
      return kCp874;
    case 1250:
      return kCp1250;
    case 1251:
      return kCp1251;
    case 1253:
      return kCp1253;
    case 1254:
      return kCp1254;
    case 1255:
      return kCp1255;
    case 1256:
      return kCp1256;
    case 1257:
      return kCp1257;
    case 1258:
      return kCp1258;
    case 10000:
      return kCp10000;
    default:
      return nullptr;
  }
}

char32_t cp1252(uint8_t b) { return b >= 0x80 && b < 0xA0 ? kCp1252[b - 0x80] : b; }

char32_t from_table(const uint16_t* t, uint8_t b) {
  if (b < 0x80) return b;
  return t ? t[b - 0x80] : cp1252(b);
}

}  // namespace

bool is_byte_code_page(uint16_t code_page) {
  return code_page == 1252 || oem_table(code_page) || windows_table(code_page);
}

char32_t code_page_byte(uint16_t code_page, uint8_t byte) {
  const uint16_t* t = oem_table(code_page);
  return from_table(t ? t : windows_table(code_page), byte);
}

char32_t windows_byte(uint16_t code_page, uint8_t byte) { return from_table(windows_table(code_page), byte); }

char32_t oem_byte(uint16_t code_page, uint8_t byte) {
  if (byte < 0x20) return kOemControls[byte];
  if (byte == 0x7F) return kOemDelete;
  if (byte < 0x80) return byte;
  const uint16_t* t = oem_table(code_page);
  return (t ? t : kCp437)[byte - 0x80];
}

}  // namespace folimo::doc::encoding
