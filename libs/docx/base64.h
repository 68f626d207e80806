#pragma once
// Base64 of RFC 4648 (standard alphabet), strict in both directions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::docx::base64 {

// Standard alphabet with "=" padding, no line breaks.
std::string encode(std::string_view bytes);

// Padding required and canonical; no stray bits in the last character; no
// white space. None when the text is not such base64.
std::optional<std::string> decode_padded(std::string_view text);

// No "=" allowed (callers strip trailing ones first); no stray bits.
std::optional<std::string> decode_unpadded(std::string_view text);

// True for space, tab, line feed, form feed and carriage return.
constexpr bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace folimo::docx::base64
