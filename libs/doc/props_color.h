#pragma once
// The colour and the single border line that nearly every record reuses.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/vocab.h"

namespace folimo::doc {

// A colour of three bytes; text form six hex digits.
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;

  // Trims white space, skips leading "#"s, then exactly six hex digits.
  static std::optional<Rgb> parse(std::string_view s);
  // Six upper-case hex digits, red first, no "#".
  std::string hex() const;
  bool operator==(const Rgb&) const = default;
};

// Shorthand for colours typed in from tables; `hex` must be six digits.
Rgb rgb(std::string_view hex);

enum class BorderStyle : uint8_t { none, single, double_, dotted, dashed, thick, triple, dotDash, wave };
FOLIMO_ENUM_TEXT(BorderStyle, {none, "none"}, {single, "single"}, {double_, "double"}, {dotted, "dotted"},
                 {dashed, "dashed"}, {thick, "thick"}, {triple, "triple"}, {dotDash, "dotDash"}, {wave, "wave"});

// Office Open XML border value to a style; anything unlisted gives single.
BorderStyle border_style_from_ooxml(std::string_view token);

struct Border {
  BorderStyle style = BorderStyle::single;
  float width = 0;
  std::optional<Rgb> color;
  float space = 0;

  // Style other than none and width above 0.
  bool visible() const;
  bool operator==(const Border&) const = default;
};

}  // namespace folimo::doc
