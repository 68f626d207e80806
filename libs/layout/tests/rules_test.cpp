#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "layout/contour.h"
#include "layout/kinsoku.h"
#include "layout/para/breaks.h"
#include "layout/table/cell.h"
#include "layout/table/split.h"
#include "layout/table/table.h"
#include "layout/table/widths.h"

using namespace folimo::layout;

TEST(Kinsoku, ProhibitedStartsAndEnds) {
  struct Case {
    std::string text;
    std::vector<size_t> in;
    bool kinsoku, word_wrap;
    std::vector<size_t> want;
  } cases[] = {
      // Breaks before "。" (offset 3) and after "「" (offset 12) go; others stay.
      {"漢。字「漢", {3, 6, 9, 12}, true, true, {6, 9}},
      {"、字", {0, 3}, true, true, {3}},
      {"字（", {3, 6}, true, true, {3}},
      // Without kinsoku, every pair of East Asian characters may break.
      {"漢字。", {}, false, true, {3, 6}},
      // Word wrap off: breaks inside Western words, none before an ideograph.
      {"hello", {}, true, false, {1, 2, 3, 4}},
      {"a漢", {}, true, false, {}},
      {"e\u0301x", {}, true, false, {3}},
      {"abc", {2, 2, 1}, true, true, {1, 2}},
  };
  for (auto& c : cases) {
    auto got = c.in;
    kinsoku::apply(c.text, got, c.kinsoku, c.word_wrap);
    EXPECT_EQ(got, c.want) << c.text;
  }
}

TEST(Breaks, UnicodeOpportunitiesWithOurRules) {
  std::vector<size_t> slashes;
  EXPECT_EQ(para::line_breaks("and/or a / b", &slashes), (std::vector<size_t>{7, 11, 12}));
  EXPECT_EQ(slashes, (std::vector<size_t>{4}));
  // A mandatory break at the very end is not recorded; one inside is.
  EXPECT_EQ(para::line_breaks("ab\n"), (std::vector<size_t>{}));
  EXPECT_EQ(para::line_breaks("ab\ncd"), (std::vector<size_t>{3, 5}));
}

TEST(Contour, TriangleOccupiesBands) {
  std::vector<contour::Point> tri{{100, 100}, {300, 100}, {200, 200}};
  auto made = contour::Contour::make(tri, false, 0, 0, 0);
  ASSERT_TRUE(made);
  auto& [origin, size, c] = *made;
  EXPECT_EQ(origin, (contour::Point{100, 100}));
  EXPECT_EQ(size, (contour::Point{200, 100}));
  EXPECT_EQ(c.occupied(0, 50), (std::vector<std::pair<float, float>>{{0, 200}}));
  EXPECT_TRUE(c.occupied(150, 160).empty());
  auto padded = contour::Contour::make(tri, false, 10, 0, 0);
  EXPECT_EQ(std::get<0>(*padded), (contour::Point{90, 100}));
  EXPECT_EQ(std::get<2>(*padded).occupied(0, 50), (std::vector<std::pair<float, float>>{{0, 220}}));
  auto below = contour::Contour::make(tri, false, 0, 0, 20);
  EXPECT_FALSE(std::get<2>(*below).occupied(110, 115).empty());
  // Same content, same id and text form.
  EXPECT_EQ(c.text(), std::get<2>(*contour::Contour::make(tri, false, 0, 0, 0)).text());
  // Non-finite points are dropped.
  EXPECT_FALSE(contour::Contour::make({{0, 0}, {1, 1}, {NAN, 2}}, false, 0, 0, 0));
}

TEST(Contour, ThroughKeepsGapsOfAU) {
  // A U: two arms 0..10 and 90..100 wide, joined at the bottom.
  std::vector<contour::Point> u{{0, 0}, {10, 0}, {10, 80}, {90, 80}, {90, 0}, {100, 0}, {100, 100}, {0, 100}};
  auto through = std::get<2>(*contour::Contour::make(u, true, 0, 0, 0));
  EXPECT_EQ(through.occupied(10, 20).size(), 2u);
  auto tight = std::get<2>(*contour::Contour::make(u, false, 0, 0, 0));
  EXPECT_EQ(tight.occupied(10, 20), (std::vector<std::pair<float, float>>{{0, 100}}));
}

TEST(CellFormatting, RegionSets) {
  folimo::doc::TableLook look;
  look.headerRow = true;
  look.bandedRows = true;
  look.totalRow = true;
  look.lastColumn = true;
  auto has = [](table::PartSet s, int bit) { return (s >> bit) & 1; };
  // Single row: never lastRow; single column: never lastCol.
  EXPECT_FALSE(has(table::region_set(look, 0, 1, 0, 1, 3, {}), 8));
  EXPECT_FALSE(has(table::region_set(look, 0, 3, 0, 1, 1, {}), 6));
  // With a header row the second row is band 0; band size 2 pairs rows.
  EXPECT_TRUE(has(table::region_set(look, 1, 5, 0, 1, 3, {}), 3));
  EXPECT_TRUE(has(table::region_set(look, 2, 5, 0, 1, 3, {}), 4));
  EXPECT_TRUE(has(table::region_set(look, 2, 5, 0, 1, 3, 2u), 3));
  // The corner of the header row and the last column.
  EXPECT_TRUE(has(table::region_set(look, 0, 5, 2, 1, 3, {}), 9));
}

TEST(ColumnWidths, GridPercentAndOversize) {
  Ctx ctx;
  ctx.doc = &layout_test::blank();
  auto t = folimo::doc::Table::make(1, 2, 200);
  t.grid = {2, NAN};
  for (auto& c : t.rows[0].cells) c.blocks.clear();
  t.props.fixed = true;
  auto [w, total] = table::table_widths(ctx, t, std::nullopt, 400, 1);
  EXPECT_EQ(w, (std::vector<float>{4, 72}));
  t.grid = {100, 100};
  t.props.widthPct = 50;
  EXPECT_FLOAT_EQ(table::table_widths(ctx, t, std::nullopt, 400, 1).second, 200);
  t.props.widthPct = 5000;
  EXPECT_FLOAT_EQ(table::table_widths(ctx, t, std::nullopt, 400, 1).second, 4000);
  t.props.widthPct.reset();
  t.props.fixed = false;
  t.grid = {320, 320};
  EXPECT_FLOAT_EQ(table::table_widths(ctx, t, std::nullopt, 400, 1).second, 400);
}

TEST(ColumnWidths, AutofitFollowsContent) {
  Ctx ctx;
  ctx.doc = &layout_test::blank();
  auto t = folimo::doc::Table::make(1, 2, 200);
  t.grid.clear();
  t.rows[0].cells[0].blocks = {folimo::doc::para_block(layout_test::para("short"))};
  t.rows[0].cells[1].blocks = {folimo::doc::para_block(layout_test::para("a somewhat longer cell text"))};
  for (auto& c : t.rows[0].cells) c.props.width.reset();
  auto content = table::column_content(ctx, t, std::nullopt, 1);
  ASSERT_TRUE(content);
  auto [w, total] = table::table_widths(ctx, t, std::nullopt, 1000, 1);
  EXPECT_NEAR(w[0], (*content)[0].second, 0.01);
  EXPECT_NEAR(w[1], (*content)[1].second, 0.01);
  EXPECT_LT(total, 1000);
}

// An automatic-width table never squeezes a column below its longest word
// while the minima fit: a header such as "Parent" stays whole, whether the
// widths come from contents alone, from cell widths Word wrote, or the
// document hyphenates.
TEST(ColumnWidths, AutofitKeepsLongestWordsWhole) {
  for (int variant = 0; variant < 3; ++variant) {
    Ctx ctx;
    folimo::doc::Document d = layout_test::blank();
    d.settings.autoHyphenation = variant == 2;
    ctx.doc = &d;
    auto t = folimo::doc::Table::make(2, 2, 200);
    t.grid = {20, 380};
    std::string long_text;
    for (int i = 0; i < 30; ++i) long_text += "several words of body text ";
    t.rows[0].cells[0].blocks = {folimo::doc::para_block(layout_test::para("Parent"))};
    t.rows[0].cells[1].blocks = {folimo::doc::para_block(layout_test::para("Description"))};
    t.rows[1].cells[0].blocks = {folimo::doc::para_block(layout_test::para("a"))};
    t.rows[1].cells[1].blocks = {folimo::doc::para_block(layout_test::para(long_text))};
    for (auto& row : t.rows)
      for (size_t c = 0; c < 2; ++c) {
        if (variant == 1)
          row.cells[c].props.width = t.grid[c];
        else
          row.cells[c].props.width.reset();
      }
    auto [w, total] = table::table_widths(ctx, t, std::nullopt, 400, 1);
    float need = layout_test::width_of("Parent") + 2 * 5.4f;
    EXPECT_GE(w[0], need - 0.01f) << "variant " << variant;
    EXPECT_LE(total, 400.01f) << "variant " << variant;
    // Laid out, the header is one line.
    auto tl = table::layout_table(ctx, folimo::doc::StoryRef::body(), t, {0}, 400, 1);
    ASSERT_FALSE(tl.rows.empty());
    for (const auto& it : tl.rows[0].items)
      if (const auto* l = std::get_if<Lines>(&it.v); l && l->para && l->para->text_len == 6) {
        EXPECT_EQ(l->para->lines.size(), 1u) << "variant " << variant;
      }
  }
}

// When the minima do not fit, the column of a long unbreakable word (a URL)
// gives way first; the short words of the others stay whole.
TEST(ColumnWidths, WidestMinimaGiveWayFirst) {
  Ctx ctx;
  ctx.doc = &layout_test::blank();
  auto t = folimo::doc::Table::make(1, 3, 100);
  t.grid.clear();
  std::string url = "https://example.org/" + std::string(120, 'x');
  const char* texts[] = {"Parent", url.c_str(), "Child"};
  for (size_t c = 0; c < 3; ++c) {
    t.rows[0].cells[c].blocks = {folimo::doc::para_block(layout_test::para(texts[c]))};
    t.rows[0].cells[c].props.width.reset();
  }
  auto [w, total] = table::table_widths(ctx, t, std::nullopt, 400, 1);
  EXPECT_GE(w[0], layout_test::width_of("Parent") + 2 * 5.4f - 0.01f);
  EXPECT_GE(w[2], layout_test::width_of("Child") + 2 * 5.4f - 0.01f);
  EXPECT_NEAR(total, 400, 0.01);
}

TEST(TableLayout, MergedCellsAndExactRows) {
  Ctx ctx;
  ctx.doc = &layout_test::blank();
  auto t = folimo::doc::Table::make(3, 2, 300);
  t.props.borders = folimo::doc::Borders{};
  folimo::doc::Border single;
  single.width = 1;
  t.props.borders->left = single;
  // A tall cell restarting a merge over two rows.
  auto tall = layout_test::para("one\ntwo\nthree\nfour\nfive\nsix");
  t.rows[0].cells[0].blocks = {folimo::doc::para_block(tall)};
  t.rows[0].cells[0].props.vmerge = folimo::doc::VMerge::restart;
  t.rows[1].cells[0].props.vmerge = folimo::doc::VMerge::continue_;
  t.rows[2].props.height = 5;
  t.rows[2].props.heightRule = folimo::doc::HeightRule::exact;
  t.rows[2].cells[1].blocks = {folimo::doc::para_block(layout_test::para("text"))};
  auto tl = table::layout_table(ctx, folimo::doc::StoryRef::body(), t, {0}, 400, 1);
  ASSERT_EQ(tl.rows.size(), 3u);
  EXPECT_NEAR(tl.x, 0.5, 0.001);
  float two = tl.rows[0].height + tl.rows[1].height;
  EXPECT_GT(two, 60);
  EXPECT_FLOAT_EQ(tl.rows[2].height, 5);
  const auto& marks = tl.rows[2].items;
  bool clipped = false;
  for (const auto& it : marks)
    if (const auto* m = std::get_if<Cell>(&it.v); m && m->cell == 1) clipped = m->clip;
  EXPECT_TRUE(clipped);
  // Right to left: the first cell sits at the right.
  t.props.bidiVisual = true;
  auto rt = table::layout_table(ctx, folimo::doc::StoryRef::body(), t, {0}, 400, 1);
  const auto* first = std::get_if<Cell>(&rt.rows[2].items[rt.rows[2].cells[0].end - 1].v);
  ASSERT_TRUE(first);
  EXPECT_GT(first->rect.x, 0);
}

// Table layout works in the pass context itself and must leave it as it
// found it (the document it fell back to, counters, equation numbers), but
// a page count shown in a cell must still reach the pass.
TEST(TableLayout, LeavesThePassContextAsItWas) {
  Ctx ctx;
  ctx.counts_watch = true;
  ctx.equations = 3;
  auto t = folimo::doc::Table::make(1, 2, 300);
  auto total = layout_test::para("of ");
  folimo::doc::obj::Field f;
  f.instr = "NUMPAGES";
  ASSERT_TRUE(
      total.insert_object(total.text.size(), folimo::doc::InlineObject{f}, folimo::doc::CharProps{}).has_value());
  t.rows[0].cells[0].blocks = {folimo::doc::para_block(total)};
  t.rows[0].cells[1].blocks = {folimo::doc::para_block(layout_test::para("text"))};
  auto tl = table::layout_table(ctx, folimo::doc::StoryRef::body(), t, {0}, 400, 1);
  ASSERT_EQ(tl.rows.size(), 1u);
  EXPECT_EQ(ctx.doc, nullptr);
  EXPECT_TRUE(ctx.counts_seen);
  EXPECT_EQ(ctx.equations, 3u);
  EXPECT_TRUE(ctx.counters.counts.empty());
}

TEST(SplitRow, LinesMoveWithWidowAndOrphanControl) {
  Ctx ctx;
  ctx.doc = &layout_test::blank();
  auto t = folimo::doc::Table::make(1, 1, 300);
  t.rows[0].cells[0].blocks = {folimo::doc::para_block(layout_test::para("one\ntwo\nthree"))};
  auto tl = table::layout_table(ctx, folimo::doc::StoryRef::body(), t, {0}, 400, 1);
  ASSERT_EQ(tl.rows.size(), 1u);
  const auto& row = tl.rows[0];
  const Lines* l = nullptr;
  for (const auto& it : row.items)
    if (const auto* x = std::get_if<Lines>(&it.v)) l = x;
  ASSERT_TRUE(l);
  ASSERT_EQ(l->para->lines.size(), 3u);
  float lh = l->para->lines[0].height;
  EXPECT_FALSE(table::split_row(row, 0));
  EXPECT_FALSE(table::split_row(row, row.height));
  // Room for two lines (the borders take 0.5 above and below): widow control keeps one and moves two.
  auto two = table::split_row(row, 2 * lh + 2);

  ASSERT_TRUE(two);
  size_t kept = 0, moved = 0;
  for (const auto& it : two->first.items)
    if (const auto* x = std::get_if<Lines>(&it.v)) kept += x->l1 - x->l0;
  for (const auto& it : two->second.items)
    if (const auto* x = std::get_if<Lines>(&it.v)) moved += x->l1 - x->l0;
  EXPECT_EQ(kept, 1u);
  EXPECT_EQ(moved, 2u);
  EXPECT_FLOAT_EQ(two->first.height, 2 * lh + 2);
  EXPECT_GE(two->second.height, 4);
  // Room for one line: orphan control moves all, so nothing fits and there is no split.
  EXPECT_FALSE(table::split_row(row, lh + 2));
}

TEST(Contour, WrapOutlineAndPlacement) {
  folimo::doc::obj::Image img;
  img.float_.wrap = folimo::doc::Wrap::square;
  img.float_.wrapPolygon = folimo::base::Shared<folimo::doc::WrapPolygon>(
      folimo::doc::WrapPolygon{false, {{0, 0}, {21600, 0}, {10800, 21600}}});
  folimo::doc::InlineObject obj{img};
  folimo::doc::Document doc;
  contour::OutlineCache cache;
  EXPECT_FALSE(contour::wrap_outline(obj, doc, cache));
  obj.as<folimo::doc::obj::Image>()->float_.wrap = folimo::doc::Wrap::tight;
  auto unit = contour::wrap_outline(obj, doc, cache);
  ASSERT_TRUE(unit);
  auto placed = contour::contour_area(100, 100, 200, 100, obj.as<folimo::doc::obj::Image>()->float_, **unit);
  ASSERT_TRUE(placed);
  EXPECT_EQ(std::get<0>(*placed), (contour::Point{100, 100}));
  EXPECT_EQ(std::get<2>(*placed).points[2], (contour::Point{100, 100}));
}
