#include "engine/selection.h"

#include <algorithm>

namespace folimo::engine {

namespace {
// A cell spans at most this many grid columns here.
constexpr uint32_t kMaxSpan = 63;
}  // namespace

std::vector<std::pair<size_t, size_t>> CellRange::cells(const doc::Table& t) const {
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t r = first_row; r <= last_row && r < t.rows.size(); ++r) {
    uint64_t g = 0;
    const auto& row = t.rows[r];
    for (size_t c = 0; c < row.cells.size(); ++c) {
      uint64_t span = std::clamp<uint64_t>(row.cells[c].props.span, 1, kMaxSpan);
      if (g <= last_col && first_col < g + span) out.emplace_back(r, c);
      g += span;
    }
  }
  return out;
}

}  // namespace folimo::engine
