#pragma once
// The WHATWG encodings: their labels, and decoding of bytes in one of them
// into UTF-8 (malformed sequences become U+FFFD; no byte-order-mark handling).
// Legacy multi-byte encodings go through ICU converters behind our own label
// table, since ICU's aliases differ from the WHATWG labels.

#include <optional>
#include <string>
#include <string_view>

namespace folimo::formats::encoding {

// The canonical WHATWG name of a label ("latin1" gives "windows-1252");
// labels compare without regard to ASCII case after trimming white space.
std::optional<std::string_view> lookup(std::string_view label);

// The bytes decoded with the encoding of a canonical name from lookup().
std::string decode(std::string_view bytes, std::string_view name);

// windows-1252 as WHATWG maps it: 80-9F by the table, the rest by value.
std::string windows_1252(std::string_view bytes);

// The encoding a detector guesses for the bytes, as a WHATWG name;
// "windows-1252" when it has no usable guess.
std::string_view detect(std::string_view bytes);

}  // namespace folimo::formats::encoding
