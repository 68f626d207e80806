#include <gtest/gtest.h>

#include "doc/table.h"

using namespace folimo::doc;

namespace {
Cell cell_with(std::initializer_list<const char*> paras, uint32_t span = 1) {
  Cell c;
  c.props.span = span;
  for (auto* t : paras) c.blocks.push_back(para_block(Paragraph::with_text(t, {})));
  return c;
}
std::vector<std::string> texts(const Cell& c) {
  std::vector<std::string> out;
  for (auto& b : c.blocks) out.push_back(b->para() ? b->para()->text : "<table>");
  return out;
}
}  // namespace

TEST(Table, Make) {
  auto t = Table::make(0, 0, 100);
  EXPECT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].cells.size(), 1u);
  auto w = Table::make(1, 100, 100);
  EXPECT_EQ(w.grid.size(), 63u);
  EXPECT_EQ(w.grid[0], 6);
  EXPECT_EQ(t.props.style, "TableGrid");
  EXPECT_TRUE(t.props.look.headerRow && t.props.look.bandedRows && t.props.look.firstColumn);
}

TEST(Table, InsertColInsideSpan) {
  Table t = Table::make(2, 4, 400);
  t.rows[0].cells = {cell_with({""}), cell_with({""}, 3)};
  t.insert_col(2);
  EXPECT_EQ(t.rows[0].cells.size(), 2u);
  EXPECT_EQ(t.rows[0].cells[1].props.span, 4u);
  EXPECT_EQ(t.rows[1].cells.size(), 5u);
  EXPECT_EQ(t.grid.size(), 5u);
}

TEST(Table, DeleteCol) {
  Table one = Table::make(2, 1, 100);
  one.delete_col(0);
  EXPECT_EQ(one.grid.size(), 1u);
  Table two = Table::make(2, 2, 100);
  two.delete_col(1);
  EXPECT_EQ(two.grid.size(), 1u);
  EXPECT_EQ(two.rows[0].cells.size(), 1u);
  // A row holding only the deleted column's cell disappears.
  Table t = Table::make(2, 2, 100);
  t.rows[1].cells.pop_back();
  t.delete_col(0);
  EXPECT_EQ(t.rows.size(), 1u);
  // But a table never loses its last row: every row holds only that column.
  Table s = Table::make(2, 2, 100);
  s.rows[0].cells.pop_back();
  s.rows[1].cells.pop_back();
  s.delete_col(0);
  EXPECT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.grid.size(), 2u);
}

TEST(Table, Merges) {
  Table t = Table::make(1, 2, 100);
  t.rows[0].cells = {cell_with({""}), cell_with({"a", "b"})};
  t.merge_right(0, 0, 1);
  EXPECT_EQ(texts(t.rows[0].cells[0]), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(t.rows[0].cells[0].props.span, 2u);

  Table m = Table::make(2, 2, 100);
  m.rows[0].cells = {cell_with({"1"}), cell_with({"2"})};
  m.rows[1].cells = {cell_with({"3"}), cell_with({"", "4"})};
  m.merge(0, 1, 0, 1);
  EXPECT_EQ(texts(m.rows[0].cells[0]), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(m.rows[0].cells[0].props.vmerge, VMerge::restart);
  EXPECT_EQ(m.rows[1].cells[0].props.vmerge, VMerge::continue_);
  EXPECT_EQ(texts(m.rows[1].cells[0]), (std::vector<std::string>{""}));
  Table n = Table::make(1, 2, 100);
  n.merge(0, 0, 0, 1);
  EXPECT_EQ(n.rows[0].cells[0].props.vmerge, VMerge::none);
}

TEST(Table, SplitCell) {
  Table t = Table::make(1, 4, 400);
  t.rows[0].cells = {cell_with({""}, 4)};
  t.rows[0].cells[0].props.width = 400;
  t.split_cell(0, 0, 2);
  ASSERT_EQ(t.rows[0].cells.size(), 2u);
  EXPECT_EQ(t.rows[0].cells[0].props.span, 3u);
  EXPECT_EQ(t.rows[0].cells[1].props.span, 1u);
  EXPECT_EQ(t.rows[0].cells[0].props.width, 200);
  EXPECT_EQ(t.rows[0].cells[1].props.width, 200);

  Table u = Table::make(2, 1, 90);
  u.split_cell(0, 0, 3);
  ASSERT_EQ(u.rows[0].cells.size(), 3u);
  for (auto& c : u.rows[0].cells) {
    EXPECT_EQ(c.props.span, 1u);
    EXPECT_NEAR(*c.props.width, 30, 1e-3);
  }
  EXPECT_EQ(u.grid.size(), 3u);
  EXPECT_EQ(u.rows[1].cells[0].props.span, 3u);
}

TEST(Table, InsertRow) {
  Table t = Table::make(2, 1, 100);
  t.rows[0].cells[0].props.vmerge = VMerge::restart;
  t.rows[1].cells[0].props.vmerge = VMerge::continue_;
  t.rows[0].props.header = true;
  t.insert_row(1, 0);
  EXPECT_EQ(t.rows[1].cells[0].props.vmerge, VMerge::none);
  EXPECT_FALSE(t.rows[1].props.header);
  t.insert_row(99, 99);
  EXPECT_EQ(t.rows.back().cells[0].props.vmerge, VMerge::continue_);
  EXPECT_EQ(t.rows.size(), 4u);
}

TEST(Table, CopySharesBlocks) {
  Table t = Table::make(1, 1, 100);
  Table c = t;
  EXPECT_TRUE(t.rows[0].cells[0].blocks[0].ptr_eq(c.rows[0].cells[0].blocks[0]));
  c.rows[0].cells[0].blocks[0].make_mut().para()->text = "x";
  EXPECT_EQ(t.rows[0].cells[0].blocks[0]->para()->text, "");
}
