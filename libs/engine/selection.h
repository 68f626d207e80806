#pragma once
// The selection of a session and the records kept beside it: column blocks,
// table cell ranges and selections widened to whole cells.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/document.h"

namespace folimo::engine {

using doc::Pos;

struct Selection {
  Pos anchor;
  Pos focus;

  // A caret at `p`.
  static Selection caret(const Pos& p) { return Selection{p, p}; }
  bool is_collapsed() const { return anchor == focus; }
  // (start, end) in document order; equal ends give (anchor, focus).
  std::pair<Pos, Pos> ordered() const {
    if (focus < anchor) return {focus, anchor};
    return {anchor, focus};
  }
  bool operator==(const Selection&) const = default;
};

// A rectangular range of table cells.
struct CellRange {
  doc::Path table;
  doc::StoryRef story;
  uint32_t first_row = 0, last_row = 0;
  uint32_t first_col = 0, last_col = 0;
  // The cells form one stretch of text (one row, or every grid column).
  bool continuous = false;

  // (row, cell) pairs whose grid columns overlap the range, row by row.
  std::vector<std::pair<size_t, size_t>> cells(const doc::Table& t) const;
  bool operator==(const CellRange&) const = default;
};

// A block selection across lines, or a selection of table cells; it counts
// only while its corners equal the selection's ends.
struct ColumnBlock {
  Pos anchor;
  Pos focus;
  // One row per displayed line, in reading order; both ends in one paragraph.
  std::vector<std::pair<Pos, Pos>> segments;
  std::optional<CellRange> cells;
  // Horizontal page coordinates of the anchor's and the focus's edge, points.
  float x_anchor = 0;
  float x_focus = 0;
  bool operator==(const ColumnBlock&) const = default;
};

// A selection widened to whole table cells, with the ends it was made from.
struct Widened {
  Selection sel;
  std::pair<Pos, Pos> ends;
  bool operator==(const Widened&) const = default;
};

}  // namespace folimo::engine
