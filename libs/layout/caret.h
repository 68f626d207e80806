#pragma once
// Caret, line and selection geometry: positions of the document turned into
// caret bars, line ranges, visual caret steps and selection rectangles over
// a finished layout. The paragraph-frame part works on one laid-out
// paragraph; the page part finds the pieces of a paragraph on the pages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "doc/document.h"
#include "doc/props.h"
#include "layout/para/records.h"
#include "layout/placed.h"

namespace folimo::layout::hit {

// The shortest caret bar.
inline constexpr float kMinCaret = 4;
// Width of the block that shows a selected paragraph end.
inline constexpr float kParaEndMark = 5;
// How far a visual step must move the caret to count as a move.
inline constexpr float kStepSlack = 0.01f;
// The column-selection command's limit on segments.
inline constexpr size_t kColumnLimit = 100000;

// A caret bar on a page: (x, y) is its top end; horizontal text has a
// vertical extent only, turned text a horizontal one.
struct CaretRect {
  size_t page = 0;
  float x = 0, y = 0;
  float v_ext = 0, h_ext = 0;
  bool operator==(const CaretRect&) const = default;
};

// A line's range with a flag for the paragraph's last line.
struct LineSpan {
  doc::Pos start, end;
  bool last = false;
};

// The edge of a line reached by a visual step; the caller goes on to the
// neighbouring line in logical order.
struct LineEdge {
  size_t start = 0, stop = 0;
  bool last = false;
  bool rtl = false;
  bool operator==(const LineEdge&) const = default;
};

// Nothing, a new offset, or the edge of the line.
using Step = std::variant<std::monostate, size_t, LineEdge>;
// The same on a page: the new offset as a position.
using VisualStep = std::variant<std::monostate, doc::Pos, LineEdge>;

// One selection rectangle on a page.
struct SelRect {
  size_t page = 0;
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const SelRect&) const = default;
};

// The target of a move up or down and the goal column kept for the next one.
struct VerticalMove {
  doc::Pos pos;
  float goal = 0;
};

// A rectangle (x, y, w, h) in a paragraph frame or on a page.
using Box = std::array<float, 4>;

// ---- Paragraph frame ----

// The line whose caret shows an offset; nothing for a paragraph without lines.
std::optional<size_t> caret_line(const para::ParaLayout& pl, size_t off);
// Whether a line ends with a line, page or column break.
bool forced_end(const para::Line& l);
// The length of a line's caret bar: its height, at least kMinCaret; 0 when infinite.
float bar_length(const para::Line& l);
// (start, end of the text) of a line: a forced break and the trailing caret
// stop of a wrapped line are left out.
std::pair<size_t, size_t> line_text_range(const para::ParaLayout& pl, size_t line);
// (start, start of the next line or the line's stop) of a line.
std::pair<size_t, size_t> line_range(const para::ParaLayout& pl, size_t line);
// One caret step left (`left` set) or right on the screen from an offset.
Step step_on_line(const para::ParaLayout& pl, size_t line, size_t off, bool left);
// The selection rectangles of [lo, hi) on a line, in the paragraph frame
// (y is the line's top); `para_end` adds the block that shows the selected
// paragraph end.
std::vector<Box> line_selection(const para::ParaLayout& pl, size_t line, size_t lo, size_t hi, bool para_end);

// ---- Turning ----

// A rectangle of a piece's frame (x along the line, y below the piece's
// first line) placed on the page by the piece's origin and turn; sizes below
// 0 and values that are not finite become 0.
Box place_box(doc::TextDirection turn, float px, float py, const Box& r);

// ---- Pages ----

// A piece of a paragraph: a page index and a `Lines` item on it.
using Piece = std::pair<size_t, const Lines*>;

// The `Lines` items that show a paragraph, body paragraphs through the index,
// other stories searched from the hinted page.
std::vector<Piece> pieces(const DocLayout& dl, doc::StoryRef story, const doc::Path& path, size_t hint);
std::optional<CaretRect> caret_on(const DocLayout& dl, const doc::Pos& pos, size_t hint);
// (start of the caret's line, end of its text).
std::optional<std::pair<doc::Pos, doc::Pos>> line_bounds(const DocLayout& dl, const doc::Pos& pos, size_t hint);
std::optional<LineSpan> line_span(const DocLayout& dl, const doc::Pos& pos, size_t hint);
VisualStep visual_step(const DocLayout& dl, const doc::Pos& pos, bool left, size_t hint);
// One line up (`dir` < 0) or down from a position, at the goal column.
std::optional<VerticalMove> vertical(const DocLayout& dl, const doc::Pos& pos, bool keep_goal, int dir, size_t hint,
                                     float goal);
// The start of the body line nearest to y.
std::optional<doc::Pos> body_line_at(const DocLayout& dl, size_t page, float y);
// The start of the body line beside a point in the left margin.
std::optional<doc::Pos> selection_bar_at(const DocLayout& dl, size_t page, float x, float y);
std::vector<SelRect> selection_rects(const DocLayout& dl, const doc::Document& doc, const doc::Pos& a,
                                     const doc::Pos& b, size_t hint);
// Per line between two positions, the offsets under two x values.
std::vector<std::pair<doc::Pos, doc::Pos>> column_segments(const DocLayout& dl, const doc::Document& doc,
                                                           const doc::Pos& a, const doc::Pos& b, size_t hint, float x0,
                                                           float x1, size_t limit);

}  // namespace folimo::layout::hit
