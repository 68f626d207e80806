#pragma once
// Blocks of a story, and tables: a column grid, rows of cells, each cell
// holding its own shared blocks, with the structural edits on them.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "base/shared.h"
#include "doc/control.h"
#include "doc/para.h"
#include "doc/props.h"

namespace folimo::doc {

struct Block;
// Every list of blocks holds shared blocks, copied on first write.
using BlockRef = base::Shared<Block>;
using Blocks = std::vector<BlockRef>;

inline constexpr size_t kMaxGridCols = 63;
inline constexpr size_t kMaxRows = 32767;
inline constexpr float kMinColWidth = 6;
inline constexpr float kDefaultColWidth = 72;

struct Cell {
  CellProps props;
  Blocks blocks;
  ControlWrap controls;

  // One empty paragraph, span 1.
  static Cell empty();
  bool operator==(const Cell&) const;
};

struct Row {
  RowProps props;
  std::vector<Cell> cells;
  ControlWrap controls;
  bool operator==(const Row&) const = default;
};

struct Table {
  TableProps props;
  std::vector<float> grid;
  std::vector<Row> rows;
  ControlWrap controls;

  static Table make(size_t rows, size_t cols, float width);
  // The cell of row `r` covering grid column `c`.
  std::optional<size_t> cell_at_grid(size_t r, size_t c) const;
  // The grid column where cell `cell` of row `r` starts.
  size_t grid_col(size_t r, size_t cell) const;
  void insert_row(size_t at, size_t model);
  void insert_col(size_t col);
  void delete_col(size_t col);
  void merge_right(size_t r, size_t first, size_t last);
  void merge(size_t r0, size_t r1, size_t c0, size_t c1);
  void split_cell(size_t r, size_t cell, size_t parts);
  bool operator==(const Table&) const = default;
};

// A paragraph or a table.
struct Block {
  std::variant<Paragraph, Table> v;

  Paragraph* para() { return std::get_if<Paragraph>(&v); }
  const Paragraph* para() const { return std::get_if<Paragraph>(&v); }
  Table* table() { return std::get_if<Table>(&v); }
  const Table* table() const { return std::get_if<Table>(&v); }
  bool operator==(const Block&) const = default;
};

// A new shared block holding the paragraph.
BlockRef para_block(Paragraph p);
// The effective span of a cell: 0 read as 1, at most 63.
size_t effective_span(const CellProps& p);

}  // namespace folimo::doc
