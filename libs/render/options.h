#pragma once
// The options of every raster render call and the dark-page colour rules
// that every painter applies.

#include <cstdint>
#include <optional>

#include "doc/props_color.h"
#include "layout/display/draw.h"

namespace folimo::render {

using doc::Rgb;

struct RenderOptions {
  layout::display::DisplayOptions display;  // read by the display-list builder only
  bool screen = false;                      // for the screen: darkens small glyphs
  bool dark = false;                        // paint the page in dark colours
  Rgb paper{0xFF, 0xFF, 0xFF};              // the page colour when the document sets none
  Rgb mark_color{0x2B, 0x57, 0x9A};         // formatting marks and their labels
  uint8_t dark_floor = 51;                  // the darkest channel of a dark page

  // A foreground colour as painted.
  Rgb ink(Rgb c) const;
  // A background colour (shading, highlighting) as painted.
  Rgb ink_bg(Rgb c) const;
  // A text colour as painted over an optional background.
  Rgb ink_text(Rgb c, std::optional<Rgb> background) const;
};

// The dark-page mapping of a foreground colour with the given floor.
Rgb dark_ink(Rgb c, uint8_t floor);

// The alpha byte of an opacity: floor(clamp(opacity, 0, 1) * 255), NaN 0.
uint8_t alpha_byte(float opacity);

}  // namespace folimo::render
