#pragma once
// Word 2010 text-effect colours and fills (the "w14" namespace).

#include <string>

#include "doc/props_color.h"
#include "doc/wordart.h"
#include "docx/xml.h"

namespace folimo::docx::write::wordart {

// w14:srgbClr, with w14:alpha when the transparency (percent) is above 0.
void color(xml::W& w, const doc::Rgb& c, float transparency);
// The fill's body: w14:noFill, w14:solidFill or w14:gradFill.
void fill_body(xml::W& w, const doc::TextFill& f);
// Degrees as 60000ths, reduced into 0..360.
std::string angle(float degrees);

}  // namespace folimo::docx::write::wordart
