#pragma once
// The JSON codec's error and the texts of its failures. Texts name the key,
// the variant or the value found, and a read of text adds where it happened.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace folimo::json {

// A failed read. `line` and `column` (1-based, columns count characters) are
// 0 when the input was not text, such as a JSON value tree.
struct Error {
  std::string msg;
  size_t line = 0;
  size_t column = 0;

  // "missing field `off` at line 1 column 30", or the bare text without a position.
  std::string message() const;
  friend bool operator==(const Error&, const Error&) = default;
};

// Texts of the codec's failures.
namespace msg {

// Syntax.
inline constexpr std::string_view kEofValue = "EOF while parsing a value";
inline constexpr std::string_view kEofObject = "EOF while parsing an object";
inline constexpr std::string_view kEofList = "EOF while parsing a list";
inline constexpr std::string_view kEofString = "EOF while parsing a string";
inline constexpr std::string_view kExpectedValue = "expected value";
inline constexpr std::string_view kExpectedColon = "expected `:`";
inline constexpr std::string_view kExpectedObjectEnd = "expected `,` or `}`";
inline constexpr std::string_view kExpectedListEnd = "expected `,` or `]`";
inline constexpr std::string_view kKeyMustBeString = "key must be a string";
inline constexpr std::string_view kTrailingComma = "trailing comma";
inline constexpr std::string_view kTrailingCharacters = "trailing characters";
inline constexpr std::string_view kInvalidNumber = "invalid number";
inline constexpr std::string_view kInvalidEscape = "invalid escape";
inline constexpr std::string_view kInvalidUnicode = "invalid unicode code point";
inline constexpr std::string_view kLoneSurrogate = "lone leading surrogate in hex escape";
inline constexpr std::string_view kControlInString = "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view kInvalidUtf8 = "invalid UTF-8 in string";
inline constexpr std::string_view kRecursionLimit = "recursion limit exceeded";

// Content. `unexpected` describes what was found ("string \"x\"", "integer `256`",
// "map"); `expected` what the reader wanted ("u8", "struct Pos").
std::string invalid_type(std::string_view unexpected, std::string_view expected);
std::string invalid_value(std::string_view unexpected, std::string_view expected);
std::string invalid_length(size_t len, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
// A value too deeply nested to be read back by a reader with that limit.
std::string too_deep(size_t depth_limit);
// "unknown variant `x`, expected one of `a`, `b`" (or "expected `a`" / "`a` or `b`").
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);

}  // namespace msg
}  // namespace folimo::json
