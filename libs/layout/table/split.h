#pragma once
// Splitting a table row at a page break: what fits stays, the rest of every
// cell continues in a new row.

#include <optional>
#include <utility>

#include "layout/table/table.h"

namespace folimo::layout::table {

inline constexpr float kContinuationGap = 2;

// (first part, continuation), or none when the row is not split.
std::optional<std::pair<RowLayout, RowLayout>> split_row(const RowLayout& row, float avail);

}  // namespace folimo::layout::table
