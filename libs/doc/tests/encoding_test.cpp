#include <gtest/gtest.h>

#include "doc/encoding.h"

namespace enc = folimo::doc::encoding;

TEST(Encoding, CodePageByte) {
  struct Case {
    uint16_t cp;
    uint8_t byte;
    char32_t want;
  } cases[] = {
      {1251, 0xC0, 0x0410}, {1251, 0x98, 0xFFFD}, {1252, 0x80, 0x20AC}, {1252, 0x81, 0x0081},  {1252, 0x9D, 0x009D},
      {1252, 0xE9, 0x00E9}, {9999, 0xE9, 0x00E9}, {866, 0x80, 0x0410},  {437, 0x80, 0x00C7},   {850, 0xD5, 0x0131},
      {852, 0xA5, 0x0105},  {737, 0x80, 0x0391},  {857, 0xD5, 0xFFFD},  {874, 0xA1, 0x0E01},   {874, 0xFF, 0xFFFD},
      {1250, 0x8A, 0x0160}, {1253, 0xC1, 0x0391}, {1254, 0xD0, 0x011E}, {1255, 0xE0, 0x05D0},  {1256, 0xC7, 0x0627},
      {1256, 0x81, 0x067E}, {1257, 0xC0, 0x0104}, {1258, 0xD2, 0x0309}, {10000, 0xDB, 0x20AC}, {10000, 0x80, 0x00C4},
      {1251, 0x41, 0x0041}, {437, 0x01, 0x0001},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(enc::code_page_byte(c.cp, c.byte)), static_cast<uint32_t>(c.want))
        << c.cp << " " << int(c.byte);
}

TEST(Encoding, AltCodes) {
  EXPECT_EQ(enc::windows_byte(866, 0x80), U'\u20ac');
  EXPECT_EQ(enc::code_page_byte(866, 0x80), U'\u0410');
  EXPECT_EQ(enc::windows_byte(1256, 0xC7), U'\u0627');
  EXPECT_EQ(enc::windows_byte(10000, 0xDB), U'\u20ac');
  EXPECT_EQ(enc::oem_byte(437, 0x01), U'\u263a');
  EXPECT_EQ(enc::oem_byte(437, 0x00), U'\u00a0');
  EXPECT_EQ(enc::oem_byte(437, 0x1F), U'\u25bc');
  EXPECT_EQ(enc::oem_byte(437, 0x7F), U'\u2302');
  EXPECT_EQ(enc::oem_byte(437, 0x41), U'A');
  EXPECT_EQ(enc::oem_byte(1252, 0x80), U'\u00c7');
  EXPECT_EQ(enc::oem_byte(866, 0x80), U'\u0410');
  EXPECT_EQ(enc::oem_byte(874, 0xA1), U'\u00ed');  // not an OEM page: 437
}

TEST(Encoding, Supported) {
  for (uint16_t cp : {437, 737, 850, 852, 857, 866, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 10000})
    EXPECT_TRUE(enc::is_byte_code_page(cp)) << cp;
  for (uint16_t cp : {855, 1200, 65001, 0, 858, 10001}) EXPECT_FALSE(enc::is_byte_code_page(cp)) << cp;
}
