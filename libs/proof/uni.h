#pragma once
// Character tests and case mappings shared by the proofing modules, over ICU.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::proof::uni {

bool is_alpha(char32_t c);    // Unicode Alphabetic
bool is_numeric(char32_t c);  // Unicode Numeric_Type other than none
bool is_upper(char32_t c);    // Unicode Uppercase
bool is_lower(char32_t c);    // Unicode Lowercase
bool is_white(char32_t c);    // Unicode White_Space
bool is_control(char32_t c);  // below U+0020 or U+007F to U+009F
// ASCII letter, or Alphabetic.
inline bool is_letter(char32_t c) {
  return (c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) || (c >= 0x80 && is_alpha(c));
}
// ASCII letter or digit, Alphabetic or Numeric.
inline bool is_alnum(char32_t c) { return (c >= '0' && c <= '9') || is_letter(c) || (c >= 0x80 && is_numeric(c)); }

// Full Unicode lower and upper case of a whole text (final sigma included).
std::string lower(std::string_view s);
std::string upper(std::string_view s);
// The full upper-case mapping of one character.
std::string upper_char(char32_t c);
// The first character of the full lower-case mapping of one character.
char32_t lower_first(char32_t c);

// Right single quotation marks (U+2019) as apostrophes.
std::string fold_quotes(std::string_view s);

// The characters of a text (ill-formed bytes become U+FFFD).
std::u32string chars(std::string_view s);
std::string to_utf8(std::u32string_view s);

// `s` without leading and trailing characters for which `drop` holds.
template <class F>
std::string_view trim_if(std::string_view s, F drop);
// Calls f(start, end) for each maximal run of characters for which `in` holds.
template <class P, class F>
void each_run(std::string_view s, P in, F f);

}  // namespace folimo::proof::uni

#include "base/text.h"

namespace folimo::proof::uni {
template <class F>
std::string_view trim_if(std::string_view s, F drop) {
  size_t b = 0, e = s.size();
  while (b < e) {
    auto d = base::char_at(s, b);
    if (!drop(d.cp)) break;
    b += d.len;
  }
  while (e > b) {
    auto d = base::char_before(s, e);
    if (!drop(d.cp)) break;
    e -= d.len;
  }
  return s.substr(b, e - b);
}
template <class P, class F>
void each_run(std::string_view s, P in, F f) {
  size_t start = 0;
  bool open = false;
  for (size_t i = 0; i < s.size();) {
    auto d = base::char_at(s, i);
    bool inside = in(d.cp);
    if (inside && !open) start = i;
    if (!inside && open) f(start, i);
    open = inside;
    i += d.len;
  }
  if (open) f(start, s.size());
}
}  // namespace folimo::proof::uni
