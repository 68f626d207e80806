#include "layout/table/cell.h"

#include <algorithm>

namespace folimo::layout::table {

using doc::TablePart;

namespace {
constexpr PartSet bit(int b) { return PartSet(1u << b); }

doc::PartFormat part_of(const doc::TableStyleProps* style, const doc::TableStyleParts& parts, TablePart r) {
  doc::PartFormat f = parts.part(r);
  if (r == TablePart::wholeTable && style) {
    f.chr = style->chr;
    f.align = style->para.align;
  }
  return f;
}

template <class F>
void each_part(PartSet set, F&& f) {
  for (size_t b = 0; b < kPartOrder.size(); ++b)
    if (set & bit(int(b))) f(kPartOrder[b]);
}

bool column_region(TablePart r) {
  return r == TablePart::firstCol || r == TablePart::lastCol || r == TablePart::band1Vert || r == TablePart::band2Vert;
}

template <class... T>
std::optional<doc::Border> first_of(const T&... v) {
  std::optional<doc::Border> out;
  ((out = out ? out : v), ...);
  return out;
}
}  // namespace

PartSet region_set(const doc::TableLook& look, size_t r, size_t n, size_t c, size_t s, size_t k,
                   std::optional<uint32_t> band_size) {
  PartSet set = bit(0);
  size_t h = look.headerRow ? 1 : 0;
  bool first_row = r == 0 && look.headerRow;
  bool last_row = r + 1 == n && look.totalRow && n != 1;
  if (first_row) set |= bit(7);
  if (last_row) set |= bit(8);
  if (look.bandedRows && (r > 0 || !look.headerRow)) {
    uint32_t size = std::clamp<uint32_t>(band_size.value_or(1), 1, kMaxBandSize);
    size_t band = (r > h ? r - h : 0) / size;
    set |= band % 2 == 0 ? bit(3) : bit(4);
  }
  if (look.bandedColumns && !(c == 0 && look.firstColumn)) {
    size_t f = look.firstColumn ? 1 : 0;
    size_t idx = c > f ? c - f : 0;
    set |= idx % 2 == 0 ? bit(1) : bit(2);
  }
  bool first_col = c == 0 && look.firstColumn;
  bool last_col = c + s >= k && look.lastColumn && k > 1;
  if (first_col) set |= bit(5);
  if (last_col) set |= bit(6);
  if (first_row && last_col) set |= bit(9);
  if (first_row && first_col) set |= bit(10);
  if (last_row && last_col) set |= bit(11);
  if (last_row && first_col) set |= bit(12);
  return set;
}

CellText region_text(const doc::TableStyleProps& style, PartSet set) {
  CellText out{style.para, {}};
  std::optional<doc::Align> align = style.para.align;
  each_part(set, [&](TablePart r) {
    doc::PartFormat f = part_of(&style, style.parts, r);
    out.chr.overlay(f.chr);
    if (f.align) align = f.align;
  });
  out.para.align = align;
  return out;
}

RegionLook region_look(const doc::TableStyleParts& parts, PartSet set) {
  RegionLook out;
  each_part(set, [&](TablePart r) {
    doc::PartFormat f = parts.part(r);
    if (f.fill) out.fill = f.fill;
    if (f.vAlign) out.valign = f.vAlign;
    if (r != TablePart::wholeTable && f.borders) out.borders.emplace_back(r, *f.borders);
  });
  return out;
}

doc::Borders table_borders(const std::optional<doc::TableStyleProps>& style, const doc::TableProps& props) {
  doc::Borders b;
  if (style && style->parts.borders) b = *style->parts.borders;
  if (props.borders) b.merge_sides(*props.borders);
  return b;
}

bool is_drawn(const std::optional<doc::Border>& b) { return b && b->visible(); }

CellBorders cell_borders(const doc::CellProps& cell, const doc::RowProps& row, const RegionLook& look,
                         const doc::Borders& tb, size_t r, size_t n, size_t c, size_t s, size_t k) {
  doc::Borders cb = cell.borders.value_or(doc::Borders{});
  doc::Borders ex = row.exceptions && row.exceptions->borders ? *row.exceptions->borders : doc::Borders{};
  bool last_row = r + 1 == n, last_col = c + s >= k;
  doc::Borders region;
  for (const auto& [part, set] : look.borders) {
    doc::Borders b = set;
    if (column_region(part)) {
      if (r > 0) b.top = b.between;
      if (!last_row) b.bottom = b.between;
    }
    region.merge_sides(b);
  }
  CellBorders out;
  out.top = first_of(cb.top, r == 0 ? ex.top : ex.between, region.top, r == 0 ? tb.top : tb.between);
  out.bottom = first_of(cb.bottom, last_row ? ex.bottom : ex.between, region.bottom, last_row ? tb.bottom : tb.between);
  out.left = c == 0 ? first_of(cb.left, ex.left, region.left, tb.left) : first_of(cb.left, ex.inside_v, tb.inside_v);
  out.right =
      last_col ? first_of(cb.right, ex.right, region.right, tb.right) : first_of(cb.right, ex.inside_v, tb.inside_v);
  return out;
}

std::array<float, 4> default_margins(const doc::Document& doc, const doc::Table& t) {
  if (t.props.cellMargins) return *t.props.cellMargins;
  if (t.props.style)
    if (auto st = doc.styles.table_style(*t.props.style); st && st->parts.cellMargins) return *st->parts.cellMargins;
  return kDefaultMargins;
}

std::array<float, 4> cell_margins(const doc::Document& doc, const doc::Table& t, size_t row, size_t cell) {
  if (row < t.rows.size() && cell < t.rows[row].cells.size() && t.rows[row].cells[cell].props.margins)
    return *t.rows[row].cells[cell].props.margins;
  return default_margins(doc, t);
}

float first_cell_left_margin(const doc::Document& doc, const doc::Table& t) {
  if (!t.rows.empty() && !t.rows[0].cells.empty() && t.rows[0].cells[0].props.margins)
    return (*t.rows[0].cells[0].props.margins)[1];
  return default_margins(doc, t)[1];
}

}  // namespace folimo::layout::table
