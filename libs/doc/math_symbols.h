#pragma once
// Symbol names: the words typed after a backslash in an equation, and the
// LaTeX command names, that stand for one character ("alpha" α, "to" →).

#include <optional>
#include <string_view>

namespace folimo::doc::math_symbols {

// The symbol of a name (letter case significant), or of "double", "script" or
// "fraktur" followed by one ASCII letter or digit; none otherwise.
std::optional<char32_t> symbol(std::string_view name);

// The first name of a character in table order (the LaTeX writer's reverse
// lookup); none when the table has no entry for it.
std::optional<std::string_view> name_of(char32_t c);

}  // namespace folimo::doc::math_symbols
