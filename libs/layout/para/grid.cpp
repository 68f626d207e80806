#include <algorithm>
#include <cmath>

#include "layout/para/records.h"

namespace folimo::layout::para {

Grid Grid::of(const doc::Document& doc, const doc::SectionProps& section) {
  Grid g;
  if (!section.docGrid || section.docGrid->type == doc::DocGridType::default_) return g;
  const doc::DocGrid& dg = *section.docGrid;
  g.line_grid = 1;
  g.line_pitch = std::isfinite(dg.linePitch) ? std::clamp(dg.linePitch, 1.0f, 1584.0f) : 18.0f;
  float base = doc.styles.resolve_char_in(std::string(doc::kNormalStyle), nullptr, doc::CharProps{}).size;
  g.base_size = std::isfinite(base) ? std::clamp(base, 1.0f, 1584.0f) : 10.5f;
  if (dg.type == doc::DocGridType::linesAndChars || dg.type == doc::DocGridType::snapToChars) {
    g.char_grid = 1;
    float c = float(std::clamp<int64_t>(dg.charSpace, -6488064, 6488064));
    g.char_pitch = std::clamp(g.base_size + c / 4096.0f, 1.0f, 1584.0f);
  }
  g.snap_chars = dg.type == doc::DocGridType::snapToChars;
  return g;
}

}  // namespace folimo::layout::para
