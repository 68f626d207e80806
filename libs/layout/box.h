#pragma once
// Block layout in a box: blocks laid out one under another at a width, with
// no pagination. Table cells lay their blocks out through it. Page layout
// owns the full version (floats, frames, list numbering, placed objects);
// this one places paragraph lines, which is what table cells need, and the
// callers stay the same when page layout fills it in.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "doc/document.h"
#include "layout/para/records.h"
#include "layout/table/cell.h"

namespace folimo::layout {

inline constexpr size_t kMaxBoxDepth = 8;

// Lines l0..l1 of a laid-out paragraph, placed at (x, y).
struct Lines {
  doc::StoryRef story;
  doc::Path path;
  std::shared_ptr<const para::ParaLayout> para;
  size_t l0 = 0, l1 = 0;
  float x = 0, y = 0;
  uint8_t turn = 0;
};

// A filled rectangle (x, y, w, h).
struct Fill {
  std::array<float, 4> rect{};
  doc::Rgb color;
};

// A border line.
struct Rule {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  doc::Border border;
};

// The marker of one table cell.
struct CellMark {
  std::array<float, 4> rect{};
  bool covered = false;
  std::vector<uint32_t> table;
  size_t row = 0, cell = 0;
  doc::StoryRef story;
  bool clip = false;
};

// One placed item.
struct Placed {
  std::variant<Lines, Fill, Rule, CellMark> v;
  // Moves the item by an offset.
  void translate(float dx, float dy);
  // A quarter turn about an origin: 0 only moves by the origin; 1 ("down")
  // maps (x, y) to (ox - y, oy + x); 2 ("up") maps it to (ox + y, oy - x).
  void turn(uint8_t dir, float ox, float oy);
};

// The context of one layout pass.
struct Ctx {
  const doc::Document* doc = nullptr;
  bool plain_view = false;          // the "plain" view mode
  std::optional<float> base_width;  // base of percentage table widths
};

struct BoxLayout {
  std::vector<Placed> items;
  float height = 0;        // the y below the last block, at least 0
  float float_bottom = 0;  // lowest bottom of floating content; 0 when none
  float last_top = 0;      // where the last block began, at least 0
};

// Lays blocks out one under another at `width`, starting at y = 0.
BoxLayout layout_box(Ctx& ctx, doc::StoryRef story, const doc::Blocks& blocks, const std::vector<uint32_t>& prefix,
                     float width, bool in_cell, const table::CellText* cell, size_t depth);

}  // namespace folimo::layout
