#pragma once
// A lenient XML pull tokenizer for the parts of OpenDocument and spreadsheet
// packages. Unlike the Word reader's expat it keeps going past what those
// files get wrong: an undefined entity such as "&nbsp;" is a reference of its
// own that the caller may read as an empty piece, text that is not UTF-8 is
// handed over raw for the caller to drop, a malformed or repeated attribute
// is skipped. It reports a fault only for broken markup (an unterminated tag,
// comment or section, a mismatched end tag), and stops there. No entity is
// ever expanded beyond the five predefined ones and character references.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx/xml.h"

namespace folimo::formats::xml {

struct Event {
  enum class Kind : uint8_t { Start, Empty, End, Text, CData, Ref, Eof, Fault };
  Kind kind = Kind::Eof;
  std::string_view name;  // Start, Empty, End: the qualified name as written; Ref: the reference without & and ;
  std::string_view raw;   // Start, Empty: the attribute region; Text, CData: the raw bytes
};

class Reader {
 public:
  explicit Reader(std::string_view doc) : s_(doc) {}
  // The next event; Eof and Fault repeat once reached.
  Event next();

 private:
  Event fault();
  std::string_view s_;
  size_t pos_ = 0;
  bool done_ = false;
  bool fault_ = false;
  std::vector<std::string_view> open_;
};

// The text a reference stands for: the five predefined entities and
// character references; none for anything else (the caller's empty piece).
std::optional<std::string> resolve_ref(std::string_view ref);

// Walks the attributes of a start tag's region in order, at most `max` of
// them, the malformed and repeated ones skipped. Values are normalised (white
// space to spaces, references resolved); a value that cannot be (an undefined
// entity, bytes that are not UTF-8) comes raw with invalid bytes replaced.
void for_attrs(std::string_view region, size_t max,
               const std::function<void(std::string_view key, std::string&& value)>& fn);

// Bytes as UTF-8, invalid sequences replaced by U+FFFD.
std::string lossy(std::string_view bytes);

// The whole part as an element tree of the package layer, read leniently
// (references as above, invalid text dropped) within the package layer's
// element and depth limits.
std::expected<docx::xml::El, std::string> parse_tree(std::string_view bytes);

}  // namespace folimo::formats::xml
