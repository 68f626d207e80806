#pragma once
// The small CSS subset the HTML reader understands, read only from "style"
// attributes: character formatting, alignment, page breaks, white space,
// lengths in points and whether a table or cell shows a border.

#include <optional>
#include <string_view>

#include "doc/props.h"
#include "formats/html/lexer.h"
#include "formats/model/flow.h"

namespace folimo::formats::html {

inline constexpr size_t kMaxDeclarations = 64;

// What an element passes on to its content that a style can change.
struct ElemStyle {
  model::Fmt fmt;
  std::optional<doc::Align> align;
  bool page_break = false;
  bool pre = false;  // white space is kept
};

// Applies the declarations of the first "style" attribute, in order.
void apply_style(const Attrs& attrs, ElemStyle& style);

// A CSS length in points ("12px", "1in", "150%", "x-large", a bare number as pixels).
std::optional<float> css_len_pt(std::string_view text);

// Whether the element declares a visible border (the "border" attribute only
// when `with_attr`, then border properties of its style).
bool declares_border(const Attrs& attrs, bool with_attr);

}  // namespace folimo::formats::html
