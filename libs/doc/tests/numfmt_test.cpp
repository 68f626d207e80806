#include <gtest/gtest.h>

#include "base/utf8.h"
#include "doc/cjk_numbers.h"
#include "doc/numfmt.h"

using namespace folimo::doc;
namespace cjk = folimo::doc::cjk_numbers;

namespace {
std::string times(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
}  // namespace

TEST(NumFormat, TokensRoundTrip) {
  for (size_t i = 0; i < kNumFormatCount; ++i) {
    auto f = static_cast<NumFormat>(i);
    EXPECT_EQ(num_format_from_ooxml(ooxml(f)), f) << ooxml(f);
  }
  EXPECT_EQ(ooxml(NumFormat::dollarText), "dollarText");
  EXPECT_EQ(num_format_from_ooxml("hebrew2"), NumFormat::hebrew2);
  EXPECT_EQ(num_format_from_ooxml("Decimal"), NumFormat::decimal);
  EXPECT_EQ(num_format_from_ooxml("custom"), NumFormat::decimal);
  EXPECT_EQ(num_format_from_ooxml("LowerRoman"), NumFormat::decimal);
}

TEST(NumFormat, Formats) {
  using F = NumFormat;
  struct Case {
    F f;
    uint32_t n;
    std::string want;
  } cases[] = {
      {F::decimal, 0, "0"},
      {F::decimal, 4294967295u, "4294967295"},
      {F::upperRoman, 0, ""},
      {F::upperRoman, 1994, "MCMXCIV"},
      {F::upperRoman, 60000, times("M", 50)},
      {F::lowerRoman, 4000, "mmmm"},
      {F::lowerRoman, 49, "xlix"},
      {F::lowerLetter, 0, ""},
      {F::lowerLetter, 1, "a"},
      {F::lowerLetter, 27, "aa"},
      {F::lowerLetter, 52, "zz"},
      {F::upperLetter, 53, "AAA"},
      {F::lowerLetter, 780, times("z", 30)},
      {F::lowerLetter, 5000, times("z", 30)},
      {F::ordinal, 1, "1st"},
      {F::ordinal, 11, "11th"},
      {F::ordinal, 22, "22nd"},
      {F::ordinal, 101, "101st"},
      {F::ordinal, 112, "112th"},
      {F::ordinal, 0, "0th"},
      {F::cardinalText, 0, "Zero"},
      {F::cardinalText, 121, "One Hundred Twenty-One"},
      {F::cardinalText, 1000000, "Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Nine"},
      {F::ordinalText, 0, "Zeroth"},
      {F::ordinalText, 13, "Thirteenth"},
      {F::ordinalText, 21, "Twenty-First"},
      {F::ordinalText, 40, "Fortieth"},
      {F::ordinalText, 100, "One Hundredth"},
      {F::ordinalText, 1000, "One Thousandth"},
      {F::ordinalText, 12, "Twelfth"},
      {F::decimalZero, 0, "00"},
      {F::decimalZero, 9, "09"},
      {F::decimalZero, 123, "123"},
      {F::bullet, 5, ""},
      {F::none, 0, ""},
      {F::chicago, 0, ""},
      {F::chicago, 2, "\u2020"},
      {F::chicago, 5, "**"},
      {F::chicago, 36, times("\u00a7", 9)},
      {F::chicago, 37, times("*", 10)},
      {F::chicago, 1000, times("\u00a7", 10)},
      {F::russianLower, 1, "а"},
      {F::russianLower, 10, "к"},
      {F::russianUpper, 30, "АА"},
      {F::russianLower, 100000, times("я", 30)},
      {F::numberInDash, 7, "- 7 -"},
      {F::decimalHalfWidth, 15, "15"},
      {F::vietnameseCounting, 15, "15"},
      // Formats with forms of their own.
      {F::hex, 0, "0"},
      {F::hex, 15, "F"},
      {F::hex, 255, "FF"},
      {F::hex, 4096, "1000"},
      {F::hindiNumbers, 15, "١٥"},
      {F::hindiNumbers, 2024, "٢٠٢٤"},
      {F::thaiNumbers, 109, "๑๐๙"},
      {F::arabicAlpha, 1, "أ"},
      {F::arabicAlpha, 3, "ت"},
      {F::arabicAlpha, 26, "هـ"},
      {F::arabicAlpha, 28, "ي"},
      {F::arabicAlpha, 29, "أأ"},
      {F::arabicAlpha, 0, ""},
      {F::arabicAbjad, 3, "ج"},
      {F::arabicAbjad, 5, "هـ"},
      {F::arabicAbjad, 15, "س"},
      {F::arabicAbjad, 28, "غ"},
      {F::arabicAbjad, 56, "غغ"},
      {F::hebrew1, 1, "א"},
      {F::hebrew1, 15, "טו"},
      {F::hebrew1, 16, "טז"},
      {F::hebrew1, 115, "קטו"},
      {F::hebrew1, 345, "שמה"},
      {F::hebrew1, 900, "תתק"},
      {F::hebrew1, 1000, "1000"},
      {F::hebrew2, 22, "ת"},
      {F::hebrew2, 23, "אא"},
      {F::hindiConsonants, 1, "क"},
      {F::hindiConsonants, 33, "ह"},
      {F::thaiLetters, 1, "ก"},
      {F::thaiLetters, 41, "ฮ"},
      {F::dollarText, 123, "One Hundred Twenty-Three and 00/100"},
      {F::thaiCounting, 0, "ศูนย์"},
      {F::thaiCounting, 1, "หนึ่ง"},
      {F::thaiCounting, 10, "สิบ"},
      {F::thaiCounting, 11, "สิบเอ็ด"},
      {F::thaiCounting, 21, "ยี่สิบเอ็ด"},
      {F::thaiCounting, 35, "สามสิบห้า"},
      {F::thaiCounting, 101, "หนึ่งร้อยเอ็ด"},
      {F::thaiCounting, 110, "หนึ่งร้อยสิบ"},
      {F::thaiCounting, 2024, "สองพันยี่สิบสี่"},
      {F::thaiCounting, 1000000, "หนึ่งล้าน"},
      {F::thaiCounting, 1000001, "หนึ่งล้านเอ็ด"},
      {F::thaiCounting, 21000000, "ยี่สิบเอ็ดล้าน"},
      {F::bahtText, 123, "หนึ่งร้อยยี่สิบสามบาทถ้วน"},
      // East Asian forms through their routines.
      {F::ideographDigital, 2024, "二〇二四"},
      {F::japaneseCounting, 11, "十一"},
      {F::aiueo, 1, "ｱ"},
      {F::iroha, 25, "ヰ"},
      {F::aiueoFullWidth, 46, "ン"},
      {F::irohaFullWidth, 47, "ス"},
      {F::decimalFullWidth, 2024, "２０２４"},
      {F::decimalEnclosedCircle, 20, "⑳"},
      {F::decimalEnclosedCircle, 21, "21"},
      {F::decimalEnclosedCircleChinese, 11, "11"},
      {F::decimalEnclosedFullstop, 1, "⒈"},
      {F::decimalEnclosedParen, 1, "⑴"},
      {F::ideographEnclosedCircle, 10, "㊉"},
      {F::ganada, 14, "하"},
      {F::chosung, 1, "ㄱ"},
      {F::ideographTraditional, 10, "癸"},
      {F::ideographTraditional, 11, "11"},
      {F::ideographZodiac, 12, "亥"},
      {F::koreanDigital, 109, "일영구"},
      {F::koreanDigital2, 109, "一〇九"},
      {F::chineseLegalSimplified, 10, "壹拾"},
      {F::koreanLegal, 11, "열하나"},
  };
  for (const auto& c : cases) EXPECT_EQ(format(c.f, c.n), c.want) << ooxml(c.f) << " " << c.n;
}

TEST(NumFormat, Capitalize) {
  EXPECT_EQ(capitalize("one hundred twenty-one"), "One Hundred Twenty-One");
  EXPECT_EQ(capitalize("\u00dfa b"), "SSa B");  // full upper-case mapping expands
  EXPECT_EQ(capitalize(""), "");
}

TEST(CjkNumbers, CharacterSets) {
  using folimo::base::utf8::char_count;
  EXPECT_EQ(char_count(cjk::kAiueoFullWidth), 46u);
  EXPECT_EQ(char_count(cjk::kAiueoHalfWidth), 46u);
  EXPECT_EQ(char_count(cjk::kIrohaFullWidth), 47u);
  EXPECT_EQ(char_count(cjk::kIrohaHalfWidth), 47u);
  EXPECT_EQ(char_count(cjk::kGanada), 14u);
  EXPECT_EQ(char_count(cjk::kChosung), 14u);
  EXPECT_EQ(char_count(cjk::kHeavenlyStems), 10u);
  EXPECT_EQ(char_count(cjk::kEarthlyBranches), 12u);
  EXPECT_EQ(char_count(cjk::kIdeographDigits), 10u);
  EXPECT_EQ(char_count(cjk::kHangulDigits), 10u);
}

TEST(CjkNumbers, Counting) {
  struct Case {
    const cjk::Counting* sys;
    uint32_t n;
    std::string want;
  } cases[] = {
      {&cjk::kJapanese, 0, "〇"},
      {&cjk::kJapanese, 10, "十"},
      {&cjk::kJapanese, 11, "十一"},
      {&cjk::kJapanese, 100, "百"},
      {&cjk::kJapanese, 1111, "千百十一"},
      {&cjk::kJapanese, 10000, "一万"},
      {&cjk::kJapanese, 10005, "一万五"},
      {&cjk::kJapanese, 4294967295u, "四十二億九千四百九十六万七千二百九十五"},
      {&cjk::kChineseThousand, 0, "零"},
      {&cjk::kChineseThousand, 10, "十"},
      {&cjk::kChineseThousand, 110, "一百一十"},
      {&cjk::kChineseThousand, 1001, "一千零一"},
      {&cjk::kChineseThousand, 10001000, "一千万零一千"},
      {&cjk::kChineseThousand, 100000001, "一亿零一"},
      {&cjk::kChineseLegalSimplified, 10, "壹拾"},
      {&cjk::kChineseLegalTraditional, 105, "壹佰零伍"},
      {&cjk::kJapaneseLegal, 11, "壱拾壱"},
      {&cjk::kKorean, 0, "〇"},
      {&cjk::kKorean, 1111, "천백십일"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.sys->format(c.n), c.want) << c.n;
}

TEST(CjkNumbers, Routines) {
  EXPECT_EQ(cjk::enclosed(20, U'\u2460', 20), "⑳");
  EXPECT_EQ(cjk::enclosed(21, U'\u2460', 20), "21");
  EXPECT_EQ(cjk::enclosed(0, U'\u2460', 20), "0");
  EXPECT_EQ(cjk::nth_of(46, cjk::kAiueoFullWidth), "ン");
  EXPECT_EQ(cjk::nth_of(47, cjk::kAiueoFullWidth), "47");
  EXPECT_EQ(cjk::nth_of(0, cjk::kAiueoFullWidth), "0");
  EXPECT_EQ(cjk::ideograph_zodiac_traditional(1), "甲子");
  EXPECT_EQ(cjk::ideograph_zodiac_traditional(2), "乙丑");
  EXPECT_EQ(cjk::ideograph_zodiac_traditional(60), "癸亥");
  EXPECT_EQ(cjk::ideograph_zodiac_traditional(61), "61");
  EXPECT_EQ(cjk::korean_legal(1), "하나");
  EXPECT_EQ(cjk::korean_legal(10), "열");
  EXPECT_EQ(cjk::korean_legal(20), "스물");
  EXPECT_EQ(cjk::korean_legal(99), "아흔아홉");
  EXPECT_EQ(cjk::korean_legal(100), "100");
  EXPECT_EQ(cjk::chinese_counting(99), "九十九");
  EXPECT_EQ(cjk::chinese_counting(100), "一〇〇");
  EXPECT_EQ(cjk::taiwanese_counting(10), "十");
  EXPECT_EQ(cjk::decimal_full_width(2024), "２０２４");
  EXPECT_EQ(cjk::japanese_digital_ten_thousand(0), "〇");
  EXPECT_EQ(cjk::japanese_digital_ten_thousand(5), "五");
  EXPECT_EQ(cjk::japanese_digital_ten_thousand(12345), "一万二三四五");
  EXPECT_EQ(cjk::japanese_digital_ten_thousand(10005), "一万〇〇〇五");
  EXPECT_EQ(cjk::japanese_digital_ten_thousand(100000000), "一億〇〇〇〇万〇〇〇〇");
}
