#pragma once
// LaTeX tokens and the helpers the reader's parts share.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::formats::latex {

struct Tok {
  enum class Kind : uint8_t { Cmd, Open, Close, Text, Par, Amp, Tilde, Math, Verbatim, Verb, BeginEnv, EndEnv };
  Kind kind;
  std::string text;  // name, text, source or body
  bool display = false;

  bool is(Kind k, std::string_view t) const { return kind == k && text == t; }
  bool operator==(const Tok&) const = default;
};

using Toks = std::span<const Tok>;

std::vector<Tok> tokenize(std::string_view src);

// Plain text of tokens: symbols resolved, other commands kept as "\name",
// braces dropped; trimmed.
std::string raw_text(Toks toks);

// Whether a text token holds only white space.
bool blank_text(const Tok& t);

// For every position, the position of the matching closing character.
std::vector<std::optional<size_t>> closers(std::u32string_view chars, char32_t open, char32_t close);

}  // namespace folimo::formats::latex
