#pragma once
// UTF-8 helpers for the byte-offset text model: paragraph offsets are byte
// offsets, and every edit must land on a character boundary.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folimo::base::utf8 {

// True when `i` is 0, s.size(), or the offset of a byte that starts a
// character (not a continuation byte). Offsets past the end are not boundaries.
bool is_char_boundary(std::string_view s, size_t i);

// Start of the character after the one starting at or containing `i`;
// s.size() at the end.
size_t next_char_start(std::string_view s, size_t i);

// Start of the character before offset `i`; 0 at the start.
size_t prev_char_start(std::string_view s, size_t i);

// True when `s` is well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool is_valid(std::string_view s);

// Decodes the character at `i`: the code point and its length in bytes, or
// nothing when the bytes there are not a well-formed character.
struct Decoded {
  char32_t cp;
  size_t len;
};
std::optional<Decoded> decode(std::string_view s, size_t i);

// Appends the UTF-8 form of `cp` (U+FFFD for surrogates and values past U+10FFFF).
void append(std::string& out, char32_t cp);

// `s` with every ill-formed sequence replaced by U+FFFD, one per maximal
// ill-formed subpart.
std::string to_valid_lossy(std::string_view s);

// Number of characters (code points) in a well-formed string.
size_t char_count(std::string_view s);

}  // namespace folimo::base::utf8
