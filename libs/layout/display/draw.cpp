#include "layout/display/draw.h"

#include <algorithm>

namespace folimo::layout::display {

GlyphSource GlyphSource::subset(const std::vector<size_t>& indices) const {
  GlyphSource out;
  out.path = path;
  out.story = story;
  out.base_y = base_y;
  out.ranges.reserve(indices.size());
  out.marks.reserve(indices.size());
  out.extents.reserve(indices.size());
  for (size_t i : indices) {
    out.ranges.push_back(i < ranges.size() ? ranges[i] : ByteRange{0, 0});
    out.marks.push_back(i < marks.size() ? marks[i] : 0);
    out.extents.push_back(i < extents.size() ? extents[i] : std::pair<float, float>{0, 0});
  }
  return out;
}

GlyphSource GlyphSource::slice(size_t a, size_t b) const {
  size_t end = std::min(b, ranges.size());
  std::vector<size_t> idx;
  for (size_t i = a; i < end; ++i) idx.push_back(i);
  return subset(idx);
}

bool Draw::Group::operator==(const Group& o) const { return alt == o.alt && draws == o.draws && flag == o.flag; }
bool Draw::Turned::operator==(const Turned& o) const {
  return draws == o.draws && origin == o.origin && turn == o.turn;
}
bool Draw::Spun::operator==(const Spun& o) const { return draws == o.draws && spin == o.spin && centre == o.centre; }
bool Draw::Clip::operator==(const Clip& o) const { return draws == o.draws && rect == o.rect; }

const std::vector<Draw>* Draw::children() const {
  if (auto* g = as<Group>()) return &g->draws;
  if (auto* t = as<Turned>()) return &t->draws;
  if (auto* s = as<Spun>()) return &s->draws;
  if (auto* c = as<Clip>()) return &c->draws;
  return nullptr;
}

std::vector<Draw>* Draw::children() {
  return const_cast<std::vector<Draw>*>(static_cast<const Draw*>(this)->children());
}

Draw::Glyphs glyph_subset(const Draw::Glyphs& g, const std::vector<size_t>& indices, Rgb color) {
  Draw::Glyphs part{.face = g.face};
  part.text = g.text;
  part.link = g.link;
  part.backdrop = g.backdrop;
  part.size = g.size;
  part.alpha = g.alpha;
  part.synth_bold = g.synth_bold;
  part.synth_italic = g.synth_italic;
  part.color = color;
  for (size_t k : indices) {
    if (k >= g.glyphs.size()) continue;
    part.glyphs.push_back(g.glyphs[k]);
    if (k < g.glyph_text.size()) part.glyph_text.push_back(g.glyph_text[k]);
  }
  if (g.source) part.source = g.source->subset(indices);
  return part;
}

}  // namespace folimo::layout::display
