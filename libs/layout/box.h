#pragma once
// Block layout in a box: blocks laid out one under another at a width, with
// no pagination. Headers, footers, notes, note separators, text boxes,
// comment balloons and table cells are laid out through it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "doc/document.h"
#include "layout/floats.h"
#include "layout/model.h"
#include "layout/placed.h"
#include "layout/table/cell.h"

namespace folimo::layout {

// Tables nested deeper than this are left out.
inline constexpr size_t kMaxBoxDepth = 8;

struct BoxLayout {
  std::vector<Placed> items;
  float height = 0;        // the y below the last block, at least 0
  float float_bottom = 0;  // lowest bottom of floating content; 0 when none
  float last_top = 0;      // where the last block began, at least 0
};

// Lays blocks out one under another at `width`, starting at y = 0; the path
// of block i is `prefix` + [i]. `cell` is given for a table cell's blocks.
BoxLayout layout_box(Ctx& ctx, doc::StoryRef story, const doc::Blocks& blocks, const std::vector<uint32_t>& prefix,
                     float width, const table::CellText* cell, size_t depth, const FloatFrame& frame);

}  // namespace folimo::layout
