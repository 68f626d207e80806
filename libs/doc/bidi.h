#pragma once
// Character classes shared by word movement and direction detection.

#include <string_view>

namespace folimo::doc::bidi {

// Whether the character belongs to words: letters and digits of any script,
// the apostrophe, the low line, the tatweel, Arabic marks, combining
// diacritics and the zero-width (non-)joiner.
bool is_word_char(char32_t c);

// Whether the first strong character (a letter or a directional mark) of the
// text reads right to left. False without one.
bool first_strong_is_rtl(std::string_view text);

}  // namespace folimo::doc::bidi
