#pragma once
// Property writers of the Word writer: run, paragraph, table, row and cell
// properties, border lines and sets, cell margins and the start tag of a
// tracked-change wrapper. Only what a record sets is written, in the child
// order of WordprocessingML; numbers are clamped, never rejected.

#include <optional>
#include <string>

#include "doc/props.h"
#include "docx/xml.h"

namespace folimo::docx::write::props {

// clamp(v, lo, hi) × factor rounded half away from zero; NaN gives 0.
int64_t scaled(double v, double lo, double hi, double factor);
// Points as twentieths of a point, limited to ±14400 points, as text.
std::string twips(float points);
// Points as EMU, limited to ±14400 points, as text.
std::string emu(float points);
// The twips form of a value first limited to lo..hi points.
std::string twips_in(float points, float lo, float hi);

// One border line: w:val, w:sz, w:space, w:color.
void border_el(xml::W& w, std::string_view name, const doc::Border& b);
// A border set; the between slot under `fifth`, inside_v only after "w:insideH".
void borders(xml::W& w, std::string_view container, const doc::Borders& b, std::string_view fifth = {},
             const xml::Attrs& attrs = {});
// Four margins (top, left, bottom, right) in dxa.
void margins(xml::W& w, std::string_view container, const std::array<float, 4>& m);
// The start tag of a change wrapper; the caller writes content and end tag.
void open_change(xml::W& w, std::string_view name, const xml::Attrs& attrs);

// "w:shd" with a clear pattern and the fill.
void shading(xml::W& w, const doc::Rgb& fill);

// Whether the record holds no formatting (links and revision marks aside).
bool formatting_empty(const doc::CharProps& p);
// A whole w:rPr; nothing when the formatting view is empty.
void rpr(xml::W& w, const doc::CharProps& p);
// The children of w:rPr (never the change record).
void rpr_inner(xml::W& w, const doc::CharProps& p);

// The children of w:pPr; `drop_cap` allows the drop-cap frame; `num_change`
// (when given) becomes the attributes of w:numberingChange.
void ppr_inner(xml::W& w, const doc::ParaProps& p, bool drop_cap = false,
               const std::optional<xml::Attrs>& num_change = std::nullopt);

// w:tblPr with the change record when `change` is given and the record has one.
void tblpr(xml::W& w, const doc::TableProps& p, const std::optional<xml::Attrs>& change = std::nullopt);
void tblpr_inner(xml::W& w, const doc::TableProps& p);
// w:tblPrEx for the row's exceptions, then w:trPr when it has anything to hold.
void trpr(xml::W& w, const doc::RowProps& p, const std::optional<xml::Attrs>& change = std::nullopt);
void trpr_inner(xml::W& w, const doc::RowProps& p);
// The children of w:tcPr (the change record is the table writer's).
void tcpr_inner(xml::W& w, const doc::CellProps& p);

}  // namespace folimo::docx::write::props
