#pragma once
// Layout tests: fixed font files, copied into a folder of their own that the
// process-wide font database scans, and small paragraphs built in code.

#include <string>
#include <string_view>

#include "doc/document.h"
#include "doc/para.h"
#include "layout/para/layout.h"
#include "layout/para/records.h"

namespace layout_test {

inline constexpr std::string_view kLatin = "DejaVu Sans";
inline constexpr std::string_view kArabic = "Amiri";

// Character formatting in the fixed fonts at a size.
folimo::doc::CharProps fmt(float size = 10, bool rtl = false);
// A paragraph of one run in the fixed fonts.
folimo::doc::Paragraph para(std::string_view text, float size = 10, bool rtl = false);
// A blank document whose Normal style uses the fixed fonts.
const folimo::doc::Document& blank();
// An environment of the given width in the blank document.
folimo::layout::para::ParaEnv env(float width);
// The advance of a text in the fixed Latin font at a size, from a layout.
float width_of(std::string_view text, float size = 10);

}  // namespace layout_test
