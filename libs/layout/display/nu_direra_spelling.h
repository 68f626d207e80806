#pragma once
// How a proofing mark is drawn: its line style, colour and width by kind,
// with the thin dotted mark of the Arabic readings-database checker for
// spelling findings over Arabic words.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/props_color.h"

namespace folimo::layout::display::nu_direra_spelling {

struct MarkStyle {
  uint8_t style = 0;  // a Draw::Line style
  doc::Rgb color;
  float width = 0;
  bool operator==(const MarkStyle&) const = default;
};

// Kind 0 spelling, 1 grammar, anything else the third kind (ambiguous
// readings). `text` is the paragraph text when the caller has it.
MarkStyle style(uint8_t kind, std::optional<std::string_view> text, size_t start, size_t end);

}  // namespace folimo::layout::display::nu_direra_spelling
