#pragma once
// Small operations every placing step shares: a paragraph's lines with its
// shading and borders as items, the area a float takes out of the text flow,
// floating tables moved clear of each other, the vertical extent of an item,
// and page exclusions turned into the exclusions a paragraph avoids.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "doc/para.h"
#include "layout/contour.h"
#include "layout/placed.h"

namespace folimo::layout {

// An area floats take out of the text flow, in page (or box) coordinates.
struct PageExclusion {
  Rect rect;
  bool top_bottom = false;
  std::shared_ptr<const contour::Contour> contour;
  doc::WrapText side = doc::WrapText::bothSides;
};

// How a bordered paragraph meets neighbours with the same borders and
// indents: they share one box, with the `between` border where two meet.
struct BorderJoin {
  bool prev = false;  // joined to the paragraph above
  bool next = false;  // the paragraph below joins this one
  float above = 0;    // with `prev`: how far the side rules reach above the first line (to the box above)
};

// Appends the items of lines [l0, l1) of a paragraph placed with line l0's
// top at (x, y) in a box of `width`: shading, the lines, borders.
void push_para(std::vector<Placed>& out, doc::StoryRef story, const doc::Path& path,
               const std::shared_ptr<const para::ParaLayout>& layout, float x, float y, float width, size_t l0,
               size_t l1, const BorderJoin& join = {});
// Whether two paragraphs share one border box: the same visible borders and indents.
bool same_border_box(const doc::ResolvedPara& a, const doc::ResolvedPara& b);
// The room (above the first line, below the last) a paragraph's borders take
// so that no rule crosses neighbouring text: each drawn side's space and width.
std::pair<float, float> border_room(const doc::ResolvedPara& rp, const BorderJoin& join);
// The wrap area of a float; none for inline, behind and in-front objects.
std::optional<PageExclusion> wrap_area(const Rect& r, const doc::Float& f,
                                       const std::optional<contour::UnitOutline>& outline);
// A floating table's rectangle moved below the floating tables it overlaps.
Rect clear_of_float_tables(Rect r, const doc::TableFloat& f, const std::vector<Rect>& tables, float shift, float left);
// (top, bottom) of an item.
std::pair<float, float> v_span(const Placed& item);
// Page exclusions in a paragraph's frame, those reaching below its top.
std::vector<para::Exclusion> rel_exclusions(const std::vector<PageExclusion>& page, float ox, float oy);
// Old exclusions above a split, then the new ones below it in the band.
std::vector<para::Exclusion> continued_exclusions(const std::vector<para::Exclusion>& old,
                                                  const std::vector<para::Exclusion>& fresh, float split, float width);

}  // namespace folimo::layout
