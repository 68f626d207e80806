#pragma once
// Small text helpers shared across libraries: Unicode white space trimming and
// ASCII case folding (identifiers and tokens compare without ASCII case).

#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace folimo::base {

// The Unicode White_Space property.
bool is_white_space(char32_t c);

// `s` without leading and trailing White_Space characters (ill-formed bytes
// are not white space).
std::string_view trim_white(std::string_view s);

// ASCII letters lowered; every other byte unchanged.
std::string ascii_lower(std::string_view s);

// ASCII letters raised; every other byte unchanged.
std::string ascii_upper(std::string_view s);

// True when `a` and `b` are equal once ASCII letters are lowered.
bool eq_ignore_ascii_case(std::string_view a, std::string_view b);

// The character starting at `i`: U+FFFD of one byte for ill-formed bytes,
// {0, 0} at or past the end. For walks over text that may be ill-formed.
utf8::Decoded char_at(std::string_view s, size_t i);

// The character ending at `i` (0 < i <= s.size()), with its length, so the
// character starts at i - len; U+FFFD for ill-formed bytes.
utf8::Decoded char_before(std::string_view s, size_t i);

// The words of `s` between runs of White_Space characters.
std::vector<std::string_view> split_white(std::string_view s);

}  // namespace folimo::base
