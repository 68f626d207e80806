#pragma once
// Autofit measuring for table commands that fit columns to their contents:
// how narrow each grid column may become and how wide it would like to be,
// measured apart from any page layout, and a way to share a width among them.

#include <vector>

#include "doc/document.h"
#include "doc/table.h"
#include "layout/table/widths.h"

namespace folimo::layout::table {

inline constexpr size_t kAutofitMaxColumns = 63;
inline constexpr float kAutofitLayoutWidth = 15840;  // 220 inches
inline constexpr size_t kAutofitParaBudget = 4000;
inline constexpr float kAutofitContentFloor = 12;
inline constexpr float kAutofitCellCap = 1584;

// Per grid column (min, pref), min <= pref, of a table's contents with its
// cell margins; at most 63 columns.
std::vector<MinPref> measure_table_columns(const doc::Document& doc, const doc::Table& t);
// Column widths sharing `avail` among (min, pref) pairs, one per pair.
std::vector<float> autofit_widths(const std::vector<MinPref>& pairs, float avail);

}  // namespace folimo::layout::table
