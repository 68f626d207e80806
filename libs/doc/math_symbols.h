#pragma once
// Symbol names: the words typed after a backslash in an equation, and the
// LaTeX command names, that stand for one character ("alpha" α, "to" →).

#include <optional>
#include <string_view>

namespace folimo::doc::math_symbols {

// The symbol of a name (letter case significant), or of "double", "script" or
// "fraktur" followed by one ASCII letter or digit; none otherwise.
std::optional<char32_t> symbol(std::string_view name);

}  // namespace folimo::doc::math_symbols
