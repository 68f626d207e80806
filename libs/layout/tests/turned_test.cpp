#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "layout/box.h"
#include "layout/table/table.h"

using namespace folimo::layout;
namespace doc = folimo::doc;

TEST(PlacedTurn, PointsRulesAndBoxes) {
  Placed rule{Rule{0, 0, 10, 0, {}}};
  rule.turn(doc::TextDirection::down, 100, 50);
  const auto& r = std::get<Rule>(rule.v);
  EXPECT_EQ((std::array<float, 4>{r.x0, r.y0, r.x1, r.y1}), (std::array<float, 4>{100, 50, 100, 60}));
  // A box turned up keeps its size with width and height exchanged.
  Placed fill{Fill{{0, 0, 10, 5}, {}}};
  fill.turn(doc::TextDirection::up, 0, 20);
  EXPECT_EQ(std::get<Fill>(fill.v).rect, (Rect{0, 10, 5, 10}));
  Placed down{Fill{{2, 3, 10, 5}, {}}};
  down.turn(doc::TextDirection::down, 100, 0);
  EXPECT_EQ(std::get<Fill>(down.v).rect, (Rect{92, 2, 5, 10}));
  Placed lines{Lines{}};
  lines.turn(doc::TextDirection::up, 5, 7);
  EXPECT_EQ(std::get<Lines>(lines.v).turn, doc::TextDirection::up);
  EXPECT_EQ(std::get<Lines>(lines.v).x, 5);
  EXPECT_EQ(std::get<Lines>(lines.v).y, 7);
  Placed moved{Lines{}};
  moved.turn(doc::TextDirection::horizontal, 5, 7);
  EXPECT_EQ(std::get<Lines>(moved.v).turn, doc::TextDirection::horizontal);
  EXPECT_EQ(std::get<Lines>(moved.v).x, 5);
}

namespace {
const Lines* cell_lines(const table::RowLayout& row, size_t cell) {
  for (size_t i = row.cells[cell].start; i < row.cells[cell].end; ++i)
    if (const auto* l = std::get_if<Lines>(&row.items[i].v)) return l;
  return nullptr;
}
}  // namespace

TEST(TableLayout, TurnedCellsRunAlongTheRow) {
  Ctx ctx;
  ctx.doc = &layout_test::blank();
  auto t = doc::Table::make(1, 2, 200);
  t.props.style.reset();
  t.rows[0].cells[0].blocks = {doc::para_block(layout_test::para("turned text"))};
  t.rows[0].cells[0].props.textDirection = doc::TextDirection::up;
  t.rows[0].cells[1].blocks = {doc::para_block(layout_test::para("x"))};
  auto tl = table::layout_table(ctx, doc::StoryRef::body(), t, {0}, 400, 1);
  ASSERT_EQ(tl.rows.size(), 1u);
  const auto& row = tl.rows[0];
  float len = layout_test::width_of("turned text") + 0.5f;
  // The row is as tall as the turned line is long.
  EXPECT_NEAR(row.height, len, 0.05);
  EXPECT_FALSE(row.cells[0].flows);
  EXPECT_TRUE(row.cells[1].flows);
  const Lines* up = cell_lines(row, 0);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->turn, doc::TextDirection::up);
  EXPECT_NEAR(up->y, len, 0.05);
  EXPECT_NEAR(up->x, 5.4, 0.01);

  // Running down in an exact row: the line length follows the row, and the
  // lines start at the top right of the cell's content area.
  t.rows[0].cells[0].props.textDirection = doc::TextDirection::down;
  t.rows[0].props.height = 30;
  t.rows[0].props.heightRule = doc::HeightRule::exact;
  auto ex = table::layout_table(ctx, doc::StoryRef::body(), t, {0}, 400, 1);
  const auto& er = ex.rows[0];
  EXPECT_FLOAT_EQ(er.height, 30);
  const Lines* down = cell_lines(er, 0);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->turn, doc::TextDirection::down);
  EXPECT_NEAR(down->y, 0, 0.01);
  EXPECT_NEAR(down->x, 100 - 5.4, 0.05);
  // The text no longer fits on one line of 30 points: it wraps into more lines.
  EXPECT_GT(down->para->lines.size(), 1u);
}
