#include <gtest/gtest.h>

#include <cmath>

#include "doc/locale_number.h"

namespace ln = folimo::doc::locale_number;

TEST(LocaleNumber, DecimalSeparator) {
  struct Case {
    std::optional<std::string_view> tag;
    char want;
  } cases[] = {{"de-DE", ','}, {"de-CH", '.'},      {"de_CH_x", '.'}, {"es-419", '.'}, {"es-ES", ','}, {"pt", ','},
               {"en-GB", '.'}, {std::nullopt, '.'}, {" MN ", ','},    {"de-chx", ','}, {"ar_EG", '.'}, {"", '.'}};
  for (const auto& c : cases) EXPECT_EQ(ln::decimal_separator(c.tag), c.want) << c.tag.value_or("none");
}

TEST(LocaleNumber, Parse) {
  struct Case {
    std::string text;
    std::optional<std::string_view> tag;
    std::optional<double> want;
  } cases[] = {
      {"1.234,5", "de-DE", 1234.5},
      {"1.234", "de-DE", 1234},
      {"3.5", "de-DE", 3.5},
      {"-3.5", "de-DE", -3.5},
      {"1.23.4", "de-DE", std::nullopt},
      {"1,234.5", "en-US", 1234.5},
      {"1,23", "en-US", std::nullopt},
      {"0,500", "en-US", std::nullopt},
      {"1 234", "en-US", 1234},
      {"1\u2019234", "en-US", 1234},
      {"1\u202f234,5", "fr-FR", 1234.5},
      {"12 %", "en-US", 12},
      {"$ 1,000.00", "en-US", 1000},
      {"USD 7", "en-US", 7},
      {"usd 7", "en-US", std::nullopt},
      {"7 USD", "en-US", 7},
      {"5 z\u0142", "pl", 5},
      {"3 kr.", "sv", 3},
      {"\u22123", "en-US", -3},
      {"\u20133", "en-US", -3},
      {"-$5", "en-US", -5},
      {"$-5", "en-US", -5},
      {"+2", "en-US", 2},
      {".5", "en-US", 0.5},
      {"5.", "en-US", 5},
      {".", "en-US", std::nullopt},
      {"", "en-US", std::nullopt},
      {"\u20ac", "de", std::nullopt},
      {"12abc", "en-US", std::nullopt},
      {"1.5e3", "en-US", std::nullopt},
      {"0500", "en-US", 500},
      {std::string(300, '1'), std::nullopt, 1.1111111111111111e299},
      {std::string(400, '1'), std::nullopt, HUGE_VAL},  // too large for a double: infinite
      {std::string(401, '1'), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = ln::parse_number(c.text, c.tag);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.want) << c.text;
    }
  }
}

TEST(LocaleNumber, StripCurrency) {
  EXPECT_EQ(ln::strip_currency("  \u20ac 12,50 "), "12,50");
  EXPECT_EQ(ln::strip_currency("EUR 12"), "12");
  EXPECT_EQ(ln::strip_currency("12 ABCD"), "12 ABCD");
  EXPECT_EQ(ln::strip_currency("1 234"), "1 234");
  EXPECT_EQ(ln::strip_currency("12 \u062c.\u0645"), "12");  // Arabic letters count as a code
}

TEST(LocaleNumber, Format) {
  EXPECT_EQ(ln::format_number(std::nullopt, 3.0), "3");
  EXPECT_EQ(ln::format_number(std::nullopt, -42.0), "-42");
  EXPECT_EQ(ln::format_number(std::nullopt, -0.0), "0");
  EXPECT_EQ(ln::format_number("fr-FR", 2.5), "2,50");
  EXPECT_EQ(ln::format_number("en", 2.005), "2.00");  // 2.005 is a little below in binary
  EXPECT_EQ(ln::format_number(std::nullopt, 1e16), "10000000000000000.00");
  EXPECT_EQ(ln::format_number(std::nullopt, std::nan("")), "0");
  EXPECT_EQ(ln::format_number(std::nullopt, -INFINITY), "0");
}
