#pragma once
// The lowest layer of the HTML reader: a lenient tokenizer that never fails
// (what does not form a tag is text; comments and declarations vanish) and
// character references in text and attribute values.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace folimo::formats::html {

inline constexpr size_t kMaxAttrs = 64;
inline constexpr size_t kRefWindow = 33;

using Attrs = std::vector<std::pair<std::string, std::string>>;

struct StartTag {
  std::string name;  // lower-case
  Attrs attrs;
  bool self_closing = false;
  bool operator==(const StartTag&) const = default;
};
struct EndTag {
  std::string name;
  bool operator==(const EndTag&) const = default;
};
struct Text {
  std::string text;  // references resolved; empty for comments and declarations
  bool operator==(const Text&) const = default;
};
using Tok = std::variant<StartTag, EndTag, Text>;

// The value of the first attribute named exactly `name`.
std::optional<std::string_view> attr(const Attrs& attrs, std::string_view name);

class Lexer {
 public:
  explicit Lexer(std::string_view src) : src_(src) {}
  std::optional<Tok> next();
  // Moves just past the next occurrence of `needle` (ASCII case ignored), or
  // to the end.
  void skip_past(std::string_view needle);
  size_t pos() const { return pos_; }

 private:
  std::string_view src_;
  size_t pos_ = 0;
};

// Text with its character references resolved; unknown ones stay literal.
std::string unescape(std::string_view text);
// The replacement of one reference name (between "&" and ";").
std::optional<std::string> decode_entity(std::string_view name);

}  // namespace folimo::formats::html
