#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixture.h"
#include "layout/table/autofit.h"

using namespace folimo::layout::table;
namespace doc = folimo::doc;

namespace {
constexpr float kFloor = 5.4f + 5.4f + 12;

doc::Table plain(size_t rows, size_t cols) {
  auto t = doc::Table::make(rows, cols, 100 * float(cols));
  t.props.style.reset();
  return t;
}

void put(doc::Table& t, size_t r, size_t c, std::string_view text, float size = 10) {
  t.rows[r].cells[c].blocks = {doc::para_block(layout_test::para(text, size))};
}
}  // namespace

TEST(AutofitWidths, SharesAvailableWidth) {
  struct Case {
    float avail;
    std::vector<float> want;
  } cases[] = {{1000, {100, 200}}, {150, {50, 100}}, {20, {10, 20}}, {NAN, {10, 20}}, {INFINITY, {10, 20}}};
  for (const auto& c : cases) {
    auto w = autofit_widths({{10, 100}, {20, 200}}, c.avail);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(w[0], c.want[0], 1e-3) << c.avail;
    EXPECT_NEAR(w[1], c.want[1], 1e-3) << c.avail;
  }
  // Bad pairs are cleaned (non-finite counts 0, values capped, pref at least
  // min) and avail is capped too, so only the minima fit.
  auto w = autofit_widths({{NAN, INFINITY}, {5000, 3}, {-4, 8}}, 10000);
  EXPECT_EQ(w, (std::vector<float>{0, 1584, 0}));
  EXPECT_EQ(autofit_widths({{NAN, INFINITY}, {-4, 8}}, 10000), (std::vector<float>{0, 8}));
  EXPECT_TRUE(autofit_widths({}, 100).empty());
}

TEST(AutofitMeasure, EmptyWordsLinesAndCap) {
  auto t = plain(1, 3);
  put(t, 0, 1, "a somewhat longer cell text");
  put(t, 0, 2, std::string(40, 'W'), 100);
  auto cols = measure_table_columns(layout_test::blank(), t);
  ASSERT_EQ(cols.size(), 3u);
  // An empty cell needs the content floor plus its margins.
  EXPECT_NEAR(cols[0].first, kFloor, 1e-3);
  EXPECT_NEAR(cols[0].second, kFloor, 1e-3);
  // The widest word and the widest line, with the margins.
  EXPECT_NEAR(cols[1].first, layout_test::width_of("somewhat") + 10.8f, 0.05);
  EXPECT_NEAR(cols[1].second, layout_test::width_of("a somewhat longer cell text") + 10.8f, 0.05);
  // A word far wider than the cap.
  EXPECT_FLOAT_EQ(cols[2].first, 1584);
  EXPECT_FLOAT_EQ(cols[2].second, 1584);
}

TEST(AutofitMeasure, TurnedMergedAndSpanningCells) {
  auto t = plain(2, 3);
  put(t, 0, 0, "unmeasured text here");
  t.rows[0].cells[0].props.textDirection = doc::TextDirection::up;
  put(t, 1, 0, "also unmeasured");
  t.rows[1].cells[0].props.vmerge = doc::VMerge::continue_;
  // A cell spanning the last two columns shares its need between them.
  put(t, 1, 1, "spanning cell content");
  t.rows[1].cells[1].props.span = 2;
  t.rows[1].cells.pop_back();
  put(t, 0, 2, "x");
  auto cols = measure_table_columns(layout_test::blank(), t);
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_NEAR(cols[0].first, kFloor, 1e-3);
  EXPECT_NEAR(cols[0].second, kFloor, 1e-3);
  float need = layout_test::width_of("spanning cell content") + 10.8f;
  EXPECT_NEAR(cols[1].second + cols[2].second, need, 0.05);
  float word = layout_test::width_of("spanning") + 10.8f;
  EXPECT_NEAR(cols[1].first + cols[2].first, std::max(word, 2 * kFloor), 0.05);
  for (auto [mn, pf] : cols) EXPECT_LE(mn, pf);
}

TEST(AutofitMeasure, ColumnLimitAndParagraphBudget) {
  // Eighty cells in a row: 63 pairs; cells from column 63 on do not count.
  auto t = plain(1, 1);
  auto& row = t.rows[0].cells;
  while (row.size() < 80) row.push_back(row[0]);
  t.grid.assign(80, 10);
  row[70].blocks = {doc::para_block(layout_test::para("ignored words"))};
  auto cols = measure_table_columns(layout_test::blank(), t);
  ASSERT_EQ(cols.size(), 63u);
  for (auto [mn, pf] : cols) {
    EXPECT_NEAR(mn, kFloor, 1e-3);
    EXPECT_NEAR(pf, kFloor, 1e-3);
  }
  // Past the paragraph budget, the rest of the table is left unmeasured.
  auto big = plain(2, 1);
  doc::Blocks many;
  for (size_t i = 0; i < kAutofitParaBudget; ++i) many.push_back(doc::para_block(layout_test::para("")));
  big.rows[0].cells[0].blocks = many;
  put(big, 1, 0, "wide words beyond the budget");
  auto partial = measure_table_columns(layout_test::blank(), big);
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_NEAR(partial[0].second, kFloor, 1e-3);
}
