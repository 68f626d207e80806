#pragma once
// Table column widths: the grid, the cells' widths and the table's preferred
// width reconciled with what the cells' contents need.

#include <optional>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/numbering.h"
#include "doc/styles.h"
#include "layout/box.h"
#include "layout/table/cell.h"

namespace folimo::layout::table {

inline constexpr float kMinColumn = 4;
inline constexpr float kDefaultGridWidth = 72;
inline constexpr float kMeasureWidth = 100000;
inline constexpr size_t kMaxMeasureDepth = 7;

using MinPref = std::pair<float, float>;

// The list level that applies to a paragraph, if any.
std::optional<doc::Level> list_level(const doc::Document& doc, const doc::Paragraph& p);
// (min, pref) of one paragraph laid out in a cell.
MinPref para_content(Ctx& ctx, const doc::Paragraph& p, const CellText* cell, const std::optional<doc::Level>& level,
                     float width);
// Column count: the grid length or the widest row, at least 1.
size_t column_count(const doc::Table& t);
// Per-column (min, pref) of the contents, or none when nothing has width.
std::optional<std::vector<MinPref>> column_content(Ctx& ctx, const doc::Table& t,
                                                   const std::optional<doc::TableStyleProps>& style, size_t depth);
// The column widths and the table width.
std::pair<std::vector<float>, float> table_widths(Ctx& ctx, const doc::Table& t,
                                                  const std::optional<doc::TableStyleProps>& style, float avail,
                                                  size_t depth);

}  // namespace folimo::layout::table
