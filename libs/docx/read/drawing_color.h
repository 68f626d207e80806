#pragma once
// DrawingML colours for the Word reader.

#include "doc/props_color.h"

namespace folimo::docx::read::drawing_color {

// Hue, saturation and lightness in 0..1 to 8-bit channels; zero saturation
// gives the grey of the lightness.
doc::Rgb from_hsl(double h, double s, double l);

}  // namespace folimo::docx::read::drawing_color
