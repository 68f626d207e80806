#pragma once
// Colours and fills of the text effects that runs carry in "w14" markup.
//
// Their reading belongs to the drawing reader, which is not in this build
// yet: until it lands no colour and no fill is found, so effects keep their
// default colours and a text fill stays unset.

#include <optional>
#include <vector>

#include "doc/wordart.h"
#include "docx/xml.h"

namespace folimo::docx::read::wordart {

// A colour with its transparency in percent.
struct ColorAlpha {
  doc::Rgb color;
  float transparency = 0;
  bool operator==(const ColorAlpha&) const = default;
};

// The colour among the children of a "w14" effect element (the first
// "w14:srgbClr" or "w14:schemeClr" with its alpha and luminance modifiers);
// scheme slots index `drawing_colors`.
std::optional<ColorAlpha> color(const xml::El& effect, const std::vector<doc::Rgb>& drawing_colors);

// The fill that a "w14:textFill", "w14:solidFill" or "w14:gradFill" element is
// or holds.
std::optional<doc::TextFill> fill(const xml::El& el, const std::vector<doc::Rgb>& drawing_colors);

}  // namespace folimo::docx::read::wordart
