#pragma once
// Table layout: the column grid and, per row, its height and the placed
// items of its cells, in row coordinates.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "doc/document.h"
#include "layout/box.h"

namespace folimo::layout::table {

inline constexpr float kMinRowHeight = 4;
inline constexpr float kMaxBorderSpace = 12;
inline constexpr float kMinContentWidth = 4;

struct CellPart {
  bool flows = false;
  float content_bottom = 0;
  size_t start = 0, end = 0;
};

struct RowLayout {
  std::vector<Placed> items;
  std::vector<CellPart> cells;
  float height = 0;
  float bottom = 0;
  // Borders of vertically merged cells that a page break between rows
  // brings out: drawn at this row's foot when the page ends after it, and
  // at its head when it starts a page (row coordinates).
  std::vector<Rule> foot;
  std::vector<Rule> head;
};

struct TableLayout {
  std::vector<RowLayout> rows;
  float x = 0;
  float width = 0;
};

TableLayout layout_table(Ctx& ctx, doc::StoryRef story, const doc::Table& t, const std::vector<uint32_t>& path,
                         float avail, size_t depth);

}  // namespace folimo::layout::table
