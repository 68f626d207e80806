#pragma once
// NumFormat: how a number is written in list labels, page numbers, note marks
// and fields. Variants carry the Office Open XML names of number formats.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "doc/vocab.h"

namespace folimo::doc {

enum class NumFormat : uint8_t {
  decimal,
  upperRoman,
  lowerRoman,
  upperLetter,
  lowerLetter,
  ordinal,
  cardinalText,
  ordinalText,
  decimalZero,
  bullet,
  none,
  hex,
  chicago,
  ideographDigital,
  japaneseCounting,
  aiueo,
  iroha,
  decimalFullWidth,
  decimalHalfWidth,
  japaneseLegal,
  japaneseDigitalTenThousand,
  decimalEnclosedCircle,
  decimalFullWidth2,
  aiueoFullWidth,
  irohaFullWidth,
  ganada,
  chosung,
  decimalEnclosedFullstop,
  decimalEnclosedParen,
  decimalEnclosedCircleChinese,
  ideographEnclosedCircle,
  ideographTraditional,
  ideographZodiac,
  ideographZodiacTraditional,
  taiwaneseCounting,
  ideographLegalTraditional,
  taiwaneseCountingThousand,
  taiwaneseDigital,
  chineseCounting,
  chineseLegalSimplified,
  chineseCountingThousand,
  koreanDigital,
  koreanCounting,
  koreanLegal,
  koreanDigital2,
  vietnameseCounting,
  russianLower,
  russianUpper,
  numberInDash,
  hebrew1,
  hebrew2,
  arabicAlpha,
  arabicAbjad,
  hindiVowels,
  hindiConsonants,
  hindiNumbers,
  hindiCounting,
  thaiLetters,
  thaiNumbers,
  thaiCounting,
  bahtText,
  dollarText,
};

// The names are the Office Open XML tokens, which the JSON form shares.
FOLIMO_ENUM_TEXT(NumFormat, {decimal, "decimal"}, {upperRoman, "upperRoman"}, {lowerRoman, "lowerRoman"},
                 {upperLetter, "upperLetter"}, {lowerLetter, "lowerLetter"}, {ordinal, "ordinal"},
                 {cardinalText, "cardinalText"}, {ordinalText, "ordinalText"}, {decimalZero, "decimalZero"},
                 {bullet, "bullet"}, {none, "none"}, {hex, "hex"}, {chicago, "chicago"},
                 {ideographDigital, "ideographDigital"}, {japaneseCounting, "japaneseCounting"}, {aiueo, "aiueo"},
                 {iroha, "iroha"}, {decimalFullWidth, "decimalFullWidth"}, {decimalHalfWidth, "decimalHalfWidth"},
                 {japaneseLegal, "japaneseLegal"}, {japaneseDigitalTenThousand, "japaneseDigitalTenThousand"},
                 {decimalEnclosedCircle, "decimalEnclosedCircle"}, {decimalFullWidth2, "decimalFullWidth2"},
                 {aiueoFullWidth, "aiueoFullWidth"}, {irohaFullWidth, "irohaFullWidth"}, {ganada, "ganada"},
                 {chosung, "chosung"}, {decimalEnclosedFullstop, "decimalEnclosedFullstop"},
                 {decimalEnclosedParen, "decimalEnclosedParen"},
                 {decimalEnclosedCircleChinese, "decimalEnclosedCircleChinese"},
                 {ideographEnclosedCircle, "ideographEnclosedCircle"}, {ideographTraditional, "ideographTraditional"},
                 {ideographZodiac, "ideographZodiac"}, {ideographZodiacTraditional, "ideographZodiacTraditional"},
                 {taiwaneseCounting, "taiwaneseCounting"}, {ideographLegalTraditional, "ideographLegalTraditional"},
                 {taiwaneseCountingThousand, "taiwaneseCountingThousand"}, {taiwaneseDigital, "taiwaneseDigital"},
                 {chineseCounting, "chineseCounting"}, {chineseLegalSimplified, "chineseLegalSimplified"},
                 {chineseCountingThousand, "chineseCountingThousand"}, {koreanDigital, "koreanDigital"},
                 {koreanCounting, "koreanCounting"}, {koreanLegal, "koreanLegal"}, {koreanDigital2, "koreanDigital2"},
                 {vietnameseCounting, "vietnameseCounting"}, {russianLower, "russianLower"},
                 {russianUpper, "russianUpper"}, {numberInDash, "numberInDash"}, {hebrew1, "hebrew1"},
                 {hebrew2, "hebrew2"}, {arabicAlpha, "arabicAlpha"}, {arabicAbjad, "arabicAbjad"},
                 {hindiVowels, "hindiVowels"}, {hindiConsonants, "hindiConsonants"}, {hindiNumbers, "hindiNumbers"},
                 {hindiCounting, "hindiCounting"}, {thaiLetters, "thaiLetters"}, {thaiNumbers, "thaiNumbers"},
                 {thaiCounting, "thaiCounting"}, {bahtText, "bahtText"}, {dollarText, "dollarText"});

inline constexpr size_t kNumFormatCount = 62;
static_assert(EnumText<NumFormat>::items.size() == kNumFormatCount);

// The format's Office Open XML (and JSON) name.
std::string_view ooxml(NumFormat f);
// The format named exactly `name` (case-sensitive); `decimal` for any other name.
NumFormat num_format_from_ooxml(std::string_view name);

// n written in the format; never fails.
std::string format(NumFormat f, uint32_t n);

// Lower-case Roman numerals; 0 is empty, n is capped at 50000 ("m" repeats).
std::string roman(uint32_t n);
// Lower-case letters: 1 "a", 27 "aa"; 0 is empty, capped at 780.
std::string letters(uint32_t n);
// Footnote symbols * † ‡ §, repeated; 0 is empty.
std::string chicago(uint32_t n);
// Lower-case Cyrillic letters (29 of them), repeated; 0 is empty.
std::string russian_letters(uint32_t n);
// English cardinal words, capitalised: 121 is "One Hundred Twenty-One".
std::string cardinal_text(uint32_t n);
// English ordinal words, capitalised: 21 is "Twenty-First".
std::string ordinal_text(uint32_t n);
// Every character at the start or after a space or hyphen in upper case.
std::string capitalize(std::string_view s);

}  // namespace folimo::doc
