#pragma once
// LaTeX math source and the equation tree: a forgiving reader (whatever it
// does not understand stays text) and a writer whose output the reader and
// ordinary LaTeX both read.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doc/math.h"

namespace folimo::doc::math_latex {

using math::MList;
using math::MNode;

// The reader looks at this many characters of its input and no further.
inline constexpr size_t kMaxChars = 20000;
// Groups, sequences and atoms nest at most this deep in the reader; the
// writer writes no argument lists below it.
inline constexpr size_t kMaxDepth = 64;
// N-ary operators below this level take no operands.
inline constexpr size_t kMaxOperandLevel = 32;

// Reads LaTeX math (no surrounding "$") into equation nodes. Never fails.
MList parse_latex(std::string_view source);

// The equation as one line of LaTeX, trimmed, without surrounding "$".
std::string to_latex(const MList& nodes);
// One node written at a nesting depth (top-level nodes are at depth 1).
void node(const MNode& n, std::string& out, size_t depth);
// "{", the list's nodes at depth + 1 (none above kMaxDepth), "}".
void braced(const MList& nodes, std::string& out, size_t depth);
// The text of one delimiter character ("." when there is none).
std::string delim_tex(std::optional<char32_t> c);

// The 38 function names the reader turns into functions ("sin", "lim"), and
// the test for one.
std::span<const std::string_view> function_names();
bool is_function_name(std::string_view name);

}  // namespace folimo::doc::math_latex
