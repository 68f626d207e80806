#pragma once
// The reading class of a character for the reading colours of vowelled
// Arabic text: diacritics and symbols are drawn in colours of their own.

#include <cstdint>

namespace nuvex::reading_colours {

inline constexpr uint8_t kOther = 0;      // letters, digits, spaces, everything else
inline constexpr uint8_t kDiacritic = 1;  // tashkeel
inline constexpr uint8_t kSymbol = 2;     // punctuation and symbols

// The class of one character.
uint8_t classify(char32_t c);

}  // namespace nuvex::reading_colours
