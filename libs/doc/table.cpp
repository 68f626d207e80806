#include "doc/table.h"

#include <algorithm>
#include <cmath>

namespace folimo::doc {

namespace {
bool is_empty_para(const BlockRef& b) {
  const Paragraph* p = b->para();
  return p && p->text.empty();
}
}  // namespace

BlockRef para_block(Paragraph p) { return BlockRef::make(Block{std::move(p)}); }

size_t effective_span(const CellProps& p) { return std::clamp<size_t>(p.span == 0 ? 1 : p.span, 1, kMaxGridCols); }

bool Cell::operator==(const Cell&) const = default;

Cell Cell::empty() {
  Cell c;
  c.blocks.push_back(para_block(Paragraph()));
  return c;
}

Table Table::make(size_t rows, size_t cols, float width) {
  rows = std::clamp<size_t>(rows == 0 ? 1 : rows, 1, kMaxRows);
  cols = std::clamp<size_t>(cols == 0 ? 1 : cols, 1, kMaxGridCols);
  float w = width / float(cols);
  if (!(w >= kMinColWidth)) w = kMinColWidth;
  Table t;
  t.grid.assign(cols, w);
  t.props.style = "TableGrid";
  t.props.look.headerRow = true;
  t.props.look.bandedRows = true;
  t.props.look.firstColumn = true;
  t.rows.resize(rows);
  for (auto& r : t.rows) {
    r.cells.reserve(cols);
    for (size_t c = 0; c < cols; ++c) {
      Cell cell = Cell::empty();
      cell.props.width = w;
      r.cells.push_back(std::move(cell));
    }
  }
  return t;
}

std::optional<size_t> Table::cell_at_grid(size_t r, size_t c) const {
  if (r >= rows.size()) return std::nullopt;
  size_t start = 0;
  for (size_t i = 0; i < rows[r].cells.size(); ++i) {
    start += effective_span(rows[r].cells[i].props);
    if (start > c) return i;
  }
  return std::nullopt;
}

size_t Table::grid_col(size_t r, size_t cell) const {
  if (r >= rows.size()) return 0;
  size_t col = 0;
  for (size_t i = 0; i < rows[r].cells.size() && i < cell; ++i) col += effective_span(rows[r].cells[i].props);
  return col;
}

void Table::insert_row(size_t at, size_t model) {
  if (rows.empty() || rows.size() >= kMaxRows) return;
  const Row& m = rows[std::min(model, rows.size() - 1)];
  Row nr;
  nr.props = m.props;
  nr.props.header = false;
  for (const auto& mc : m.cells) {
    Cell c = Cell::empty();
    c.props = mc.props;
    if (c.props.vmerge == VMerge::restart) c.props.vmerge = VMerge::none;
    nr.cells.push_back(std::move(c));
  }
  rows.insert(rows.begin() + long(std::min(at, rows.size())), std::move(nr));
}

void Table::insert_col(size_t col) {
  if (grid.size() >= kMaxGridCols) return;
  size_t c = std::min(col, grid.size());
  float w = grid.empty() ? kDefaultColWidth : c < grid.size() ? grid[c] : grid.back();
  grid.insert(grid.begin() + long(c), w);
  for (auto& row : rows) {
    size_t start = 0;
    bool done = false;
    for (size_t i = 0; i < row.cells.size(); ++i) {
      size_t span = effective_span(row.cells[i].props);
      if (start >= c) {
        Cell nc = Cell::empty();
        nc.props.width = w;
        row.cells.insert(row.cells.begin() + long(i), std::move(nc));
        done = true;
        break;
      }
      if (start + span > c) {
        row.cells[i].props.span = uint32_t(span + 1);
        done = true;
        break;
      }
      start += span;
    }
    if (!done) {
      Cell nc = Cell::empty();
      nc.props.width = w;
      row.cells.push_back(std::move(nc));
    }
  }
}

void Table::delete_col(size_t col) {
  if (col >= grid.size() || grid.size() < 2) return;
  // A column whose removal would leave no row at all is kept: a table never
  // loses its last row this way.
  bool some_row_stays = false;
  for (size_t r = 0; r < rows.size() && !some_row_stays; ++r) {
    auto k = cell_at_grid(r, col);
    some_row_stays = !k || rows[r].cells.size() > 1 || rows[r].cells[*k].props.span > 1;
  }
  if (!some_row_stays) return;
  grid.erase(grid.begin() + long(col));
  for (size_t r = 0; r < rows.size(); ++r) {
    auto k = cell_at_grid(r, col);
    if (!k) continue;
    auto& cells = rows[r].cells;
    if (cells[*k].props.span > 1)
      cells[*k].props.span -= 1;
    else
      cells.erase(cells.begin() + long(*k));
  }
  std::erase_if(rows, [](const Row& r) { return r.cells.empty(); });
}

void Table::merge_right(size_t r, size_t first, size_t last) {
  if (r >= rows.size()) return;
  auto& cells = rows[r].cells;
  if (!(first < last && last < cells.size())) return;
  Cell& f = cells[first];
  for (size_t i = first + 1; i <= last; ++i) {
    f.props.span += cells[i].props.span == 0 ? 1 : cells[i].props.span;
    for (auto& b : cells[i].blocks)
      if (!is_empty_para(b)) f.blocks.push_back(std::move(b));
  }
  cells.erase(cells.begin() + long(first) + 1, cells.begin() + long(last) + 1);
  if (f.blocks.size() >= 2 && is_empty_para(f.blocks.front())) f.blocks.erase(f.blocks.begin());
}

void Table::merge(size_t r0, size_t r1, size_t c0, size_t c1) {
  if (rows.empty()) return;
  size_t r1c = std::min(r1, rows.size() - 1);
  for (size_t j = r0; j <= r1c; ++j) {
    auto k = cell_at_grid(j, c0);
    auto e = cell_at_grid(j, c1);
    if (!k || !e) continue;
    merge_right(j, *k, *e);
    rows[j].cells[*k].props.vmerge = r0 == r1 ? VMerge::none : j == r0 ? VMerge::restart : VMerge::continue_;
  }
  if (r0 < r1 && r0 < rows.size()) {
    auto top = cell_at_grid(r0, c0);
    if (!top) return;
    Blocks gathered;
    for (size_t j = r0 + 1; j <= r1c; ++j) {
      auto k = cell_at_grid(j, c0);
      if (!k) continue;
      Cell& c = rows[j].cells[*k];
      Blocks old = std::move(c.blocks);
      c.blocks.clear();
      c.blocks.push_back(para_block(Paragraph()));
      for (auto& b : old)
        if (!is_empty_para(b)) gathered.push_back(std::move(b));
    }
    auto& tb = rows[r0].cells[*top].blocks;
    for (auto& b : gathered) tb.push_back(std::move(b));
  }
}

void Table::split_cell(size_t r, size_t cell, size_t parts) {
  size_t n = std::clamp<size_t>(parts == 0 ? 1 : parts, 1, kMaxGridCols);
  if (n < 2 || r >= rows.size() || cell >= rows[r].cells.size()) return;
  size_t v = effective_span(rows[r].cells[cell].props);
  if (v >= n) {
    Cell& c = rows[r].cells[cell];
    c.props.span = uint32_t(v - n + 1);
    if (c.props.width) *c.props.width /= float(n);
    std::optional<float> w = c.props.width;
    std::vector<Cell> extra;
    for (size_t i = 1; i < n; ++i) {
      Cell nc = Cell::empty();
      nc.props.width = w;
      extra.push_back(std::move(nc));
    }
    auto& cells = rows[r].cells;
    cells.insert(cells.begin() + long(cell) + 1, std::make_move_iterator(extra.begin()),
                 std::make_move_iterator(extra.end()));
    return;
  }
  size_t s = grid_col(r, cell);
  size_t e = s + v;
  while (grid.size() < e && grid.size() < kMaxGridCols) grid.push_back(kDefaultColWidth);
  if (grid.size() < e) return;
  float T = 0;
  for (size_t j = s; j < e; ++j) {
    if (!(std::isfinite(grid[j]) && grid[j] > 0)) grid[j] = kDefaultColWidth;
    T += grid[j];
  }
  constexpr float eps = 0.01f;
  std::vector<size_t> cuts;
  for (size_t k = 1; k < n; ++k) {
    float t = float(k) * T / float(n);
    float acc = 0;
    size_t j = s;
    std::optional<size_t> cut;
    while (true) {
      if (j > s && std::fabs(t - acc) <= eps) {
        cut = j;
        break;
      }
      if (j < e && acc + grid[j] - eps <= t) {
        if (j + 1 >= e) break;  // reached the cell's right edge: skip this cut
        acc += grid[j];
        ++j;
        continue;
      }
      if (j < e && acc + eps < t && grid.size() < kMaxGridCols) {
        float rest = grid[j] - (t - acc);
        grid[j] = t - acc;
        grid.insert(grid.begin() + long(j) + 1, rest);
        for (size_t ri = 0; ri < rows.size(); ++ri) {
          auto ck = cell_at_grid(ri, j);
          if (!ck) continue;
          auto& sp = rows[ri].cells[*ck].props.span;
          sp = sp == 0 ? 2 : (sp == UINT32_MAX ? sp : sp + 1);
        }
        ++e;
        cut = j + 1;
      }
      break;
    }
    if (cut) cuts.push_back(*cut);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<std::pair<size_t, size_t>> segs;
  size_t from = s;
  for (size_t c : cuts)
    if (c > from && c < e) {
      segs.emplace_back(from, c);
      from = c;
    }
  segs.emplace_back(from, e);
  auto width_of = [&](std::pair<size_t, size_t> sg) {
    float w = 0;
    for (size_t j = sg.first; j < sg.second; ++j) w += grid[j];
    return w;
  };
  auto& cells = rows[r].cells;
  cells[cell].props.span = uint32_t(segs[0].second - segs[0].first);
  cells[cell].props.width = width_of(segs[0]);
  for (size_t i = 1; i < segs.size(); ++i) {
    Cell nc = Cell::empty();
    nc.props.span = uint32_t(segs[i].second - segs[i].first);
    nc.props.width = width_of(segs[i]);
    cells.insert(cells.begin() + long(cell + i), std::move(nc));
  }
}

}  // namespace folimo::doc
