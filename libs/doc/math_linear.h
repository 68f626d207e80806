#pragma once
// The linear format of equations (the plain-text form in the manner of
// UnicodeMath: "a/b", "x^2", "√(n&x)", "∑_(i=1)^n▒x_i", "■(a&b@c&d)"): its
// writer, its parser, and the helpers the readers share.

#include <cstddef>
#include <string>
#include <string_view>

#include "doc/math.h"

namespace folimo::doc::math_linear {

using math::MList;
using math::MNode;

// Lists below this depth are written as nothing.
inline constexpr size_t kMaxWriteDepth = 64;
// A structure whose subtree reaches this many levels is not nested further.
inline constexpr size_t kMaxNestLevels = 32;
// The parser reads at most this many characters, in at most this many steps,
// and nests at most kMaxParseDepth levels.
inline constexpr size_t kMaxParseChars = 20000;
inline constexpr size_t kMaxParseSteps = 400000;
inline constexpr size_t kMaxParseDepth = 64;

// The equation-number mark of a plain top-level run.
inline constexpr char32_t kNumberMark = U'#';
// Function application, written between a function name and its argument.
inline constexpr char32_t kFuncApply = U'\u2061';

// Writing.
std::string to_linear(const MList& nodes);
void lin_arg(const MList& nodes, std::string& out, size_t depth);
// The list as an operand: bare when it is one letter, number or bracket group,
// else in parentheses.
void lin_operand(const MList& nodes, std::string& out, size_t depth);
// The list as a script or limit: only one letter or a number stands bare.
void lin_script(const MList& nodes, std::string& out, size_t depth);

// Neighbouring runs of the same formatting merged, at every level.
MList merge_runs(MList nodes);
// The mathematical alphanumeric form of a letter or digit in a style; any
// other character unchanged.
char32_t math_alnum(char32_t c, bool bold, bool italic, math::MScr font);
// A plain top-level run of the list holds the equation-number mark.
bool has_number_mark(const MList& nodes);
// The node's subtree reaches kMaxNestLevels levels (the node is level 1).
bool too_deep(const MNode& node);

// Reading. Never fails: what does not build stays text.
MList parse(std::string_view text);
// A parsed list tidied: lone spaces and placeholders dropped, runs merged.
MList clean(MList nodes);
// The characters that end an operand and delimit a numerator.
bool is_boundary(char32_t c);
// A run of one character with default formatting.
MNode text(char32_t c);

}  // namespace folimo::doc::math_linear
