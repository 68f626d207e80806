#pragma once
// Loose Arabic matching for find: equivalent letters and digits as one
// pattern atom, the class of ignorable marks and formatting characters,
// and the leading conjunction of a search text. Tables are built once.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace folimo::engine::cmd::nu_arabic_fold {

// A bracketed class of the character and its loose equivalents, for ASCII
// digits and Arabic characters that have equivalents; none otherwise.
std::optional<std::string_view> atom(char32_t c);
// "[\x{610}-\x{61A}\x{640}…]": marks, tatweel and invisible formatting characters.
std::string_view ignorable_class();
// Whether a character is skipped by loose matching.
bool is_ignorable(char32_t c);
// (starts with the conjunction و or ف, Arabic letter count without it).
std::pair<bool, size_t> leading_word(std::string_view text);

}  // namespace folimo::engine::cmd::nu_arabic_fold
