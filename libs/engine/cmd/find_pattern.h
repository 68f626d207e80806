#pragma once
// The find-what language: plain text, special codes ("^p", "^t", "^#" …),
// wildcards ("?", "*", "[a-z]", counts in braces, "<", ">") or a raw regular
// expression, with Arabic-insensitive matching, compiled into one PCRE2
// pattern; and the replace-with template with its codes and groups.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace folimo::engine::cmd::find_pattern {

// Longest find-what text, in characters.
inline constexpr size_t kMaxFindChars = 1024;
// Largest count of a wildcard repetition.
inline constexpr uint64_t kMaxCount = 1000;

struct Options {
  bool match_case = false;
  bool whole_word = false;
  bool match_prefix = false;
  bool match_suffix = false;
  bool ignore_punct = false;
  bool ignore_space = false;
  bool wildcards = false;
  bool regex = false;
  // Special codes off: the text is matched as written.
  bool plain = false;
  bool loose_arabic = true;
};

struct Compiled {
  std::string pattern;
  bool ignore_case = false;
  // The pattern holds a paragraph or section mark, so matches may run over paragraph ends.
  bool crosses_paragraphs = false;
};

struct Literal {
  std::string text;
  bool operator==(const Literal&) const = default;
};
struct WholeMatch {
  bool operator==(const WholeMatch&) const = default;
};
struct Group {
  uint32_t n = 0;
  bool operator==(const Group&) const = default;
};
struct Clipboard {
  bool operator==(const Clipboard&) const = default;
};
using Piece = std::variant<Literal, WholeMatch, Group, Clipboard>;

// The pattern of a find-what text, or the error text.
std::expected<Compiled, std::string> compile(std::string_view find, const Options& o);
// The replace-with text as pieces.
std::vector<Piece> parse_replace(std::string_view with, const Options& o);
// The replacement for one match; `group` gives a capture group's text, none when it took no part.
std::string expand(const std::vector<Piece>& pieces, std::string_view found,
                   const std::function<std::optional<std::string_view>(uint32_t)>& group, std::string_view clipboard);

// The pattern text of one character.
std::string lit(char32_t c);
// The pattern text of the special code after "^".
std::optional<std::string_view> find_code(char32_t c);
// The character of a numeric code at `i` (just after "^") in `chars`, and the characters it used.
std::optional<std::pair<char32_t, size_t>> numeric_code(const std::u32string& chars, size_t i);

}  // namespace folimo::engine::cmd::find_pattern
