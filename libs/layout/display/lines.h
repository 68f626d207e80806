#pragma once
// Laid-out lines of one paragraph into display items: text runs with their
// colours, highlights and borders, tracked-change marks, underlines and
// strike-throughs, comment highlights, proofing marks, tab leaders, inline
// objects and equations, enclosed characters, ruby text, list labels,
// hyphens, formatting marks and section-break labels.

#include <cstddef>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "layout/display/draw.h"
#include "layout/math/math.h"
#include "layout/para/records.h"

namespace folimo::layout::display {

// The comments that are open where each paragraph of a story begins (they
// started in an earlier paragraph and end in this one or later), paired by
// comment id. Built per story on first use; lives for one display pass.
class CommentIndex {
 public:
  explicit CommentIndex(const doc::Document& doc) : doc_(doc) {}
  // Ids of the comments open at the start of the paragraph, ascending.
  const std::vector<uint32_t>& open_at(doc::StoryRef story, const doc::Path& path);

 private:
  const doc::Document& doc_;
  std::map<doc::StoryRef, std::map<doc::Path, std::vector<uint32_t>>> stories_;
};

// Appends the draws of lines [l0, l1) of a paragraph layout whose origin is
// at (x, y) (the top of line l0 is drawn at y). Nothing when l0 is no line.
// `comments` may carry a page's shared comment index.
void lines(const doc::Document& doc, doc::StoryRef story, const doc::Path& path, const para::ParaLayout& pl, size_t l0,
           size_t l1, float x, float y, float alpha, const DisplayOptions& options, DrawList& out,
           CommentIndex* comments = nullptr);

// A character border around the box [x0, x1] x [top, bottom]: top, bottom,
// left and right edges.
void char_box(const doc::Border& border, DrawList& out, float x0, float x1, float top, float bottom, float alpha);

// A border's line style, and its stroke width as drawn (at least 1.5 for a
// thick border, 0.25 otherwise).
uint8_t border_line_style(doc::BorderStyle style);
float border_line_width(const doc::Border& border);

// The advance of a text in the interface font at a size.
float mark_text_width(std::string_view text, float size);

// The draws of an equation with its baseline origin at (ox, oy); its
// screen-only items (placeholders, the prompt) only with `placeholders`.
void equation(const math::MathLayout& m, bool placeholders, DrawList& out, float ox, float oy, float alpha);

// The interface font of formatting marks and labels.
inline constexpr std::string_view kInterfaceFont = "Source Sans 3";

}  // namespace folimo::layout::display
