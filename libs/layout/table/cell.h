#pragma once
// Table cell formatting: the style regions of a cell, the text formatting,
// fill, vertical alignment and borders they give it, and cell margins.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/props.h"
#include "doc/styles.h"
#include "doc/table.h"

namespace folimo::layout::table {

inline constexpr std::array<float, 4> kDefaultMargins{0, 5.4f, 0, 5.4f};
inline constexpr uint32_t kMaxBandSize = 1000;

// A set of regions; bit order is the precedence order.
using PartSet = uint16_t;
// The region of each bit.
inline constexpr std::array<doc::TablePart, 13> kPartOrder{
    doc::TablePart::wholeTable, doc::TablePart::band1Vert, doc::TablePart::band2Vert, doc::TablePart::band1Horz,
    doc::TablePart::band2Horz,  doc::TablePart::firstCol,  doc::TablePart::lastCol,   doc::TablePart::firstRow,
    doc::TablePart::lastRow,    doc::TablePart::neCell,    doc::TablePart::nwCell,    doc::TablePart::seCell,
    doc::TablePart::swCell};

// The formatting a cell's paragraphs take from the table style.
struct CellText {
  doc::ParaProps para;
  doc::CharProps chr;
  bool operator==(const CellText&) const = default;
};

// Fill, vertical alignment and region borders of a region set.
struct RegionLook {
  std::optional<doc::Rgb> fill;
  std::optional<doc::VAlign> valign;
  std::vector<std::pair<doc::TablePart, doc::Borders>> borders;
};

PartSet region_set(const doc::TableLook& look, size_t row, size_t rows, size_t col, size_t span, size_t cols,
                   std::optional<uint32_t> band_size);
CellText region_text(const doc::TableStyleProps& style, PartSet set);
RegionLook region_look(const doc::TableStyleParts& parts, PartSet set);
// The style's borders with the table's own sides over them.
doc::Borders table_borders(const std::optional<doc::TableStyleProps>& style, const doc::TableProps& props);

struct CellBorders {
  std::optional<doc::Border> top, left, bottom, right;
};
// The four borders of a cell after every layer; left and right are logical.
CellBorders cell_borders(const doc::CellProps& cell, const doc::RowProps& row, const RegionLook& look,
                         const doc::Borders& table, size_t r, size_t rows, size_t col, size_t span, size_t cols);
bool is_drawn(const std::optional<doc::Border>& b);

std::array<float, 4> default_margins(const doc::Document& doc, const doc::Table& t);
std::array<float, 4> cell_margins(const doc::Document& doc, const doc::Table& t, size_t row, size_t cell);
float first_cell_left_margin(const doc::Document& doc, const doc::Table& t);

}  // namespace folimo::layout::table
