#include "layout/display/nu_irab.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"

namespace folimo::layout::display::nu_irab {

namespace {

constexpr float kTouch = 0.01f;
const Rgb kUncertain{0x80, 0x80, 0x80};

// Whether the run's per-glyph data lines up and its text ranges are sound.
bool paintable(const Draw::Glyphs& g) {
  size_t n = g.glyphs.size();
  if (n == 0 || !g.source) return false;
  const GlyphSource& s = *g.source;
  if (g.glyph_text.size() != n || s.ranges.size() != n || s.marks.size() != n || s.extents.size() != n) return false;
  for (auto [a, b] : g.glyph_text) {
    if (a >= b || b > g.text.size()) return false;
    if (!base::utf8::is_char_boundary(g.text, a) || !base::utf8::is_char_boundary(g.text, b)) return false;
  }
  return true;
}

const ParagraphPaint* match(const GlyphSource& s, const RolePaint& paint) {
  const ParagraphPaint* found = nullptr;
  for (const ParagraphPaint& p : paint.paras) {
    if (p.story != s.story || p.path != s.path) continue;
    if (found) return nullptr;  // listed twice: ambiguous
    found = &p;
  }
  return found;
}

// The piece that holds the whole range, when exactly one piece touches it.
std::optional<size_t> piece_of(const ParagraphPaint& pp, ByteRange r) {
  if (r.first >= r.second) return std::nullopt;
  std::optional<size_t> hit;
  for (size_t i = 0; i < pp.pieces.size(); ++i) {
    const PaintPiece& p = pp.pieces[i];
    if (p.start < r.second && r.first < p.end) {
      if (hit) return std::nullopt;
      hit = i;
    }
  }
  if (hit && !(pp.pieces[*hit].start <= r.first && r.second <= pp.pieces[*hit].end)) return std::nullopt;
  return hit;
}

struct Segment {
  size_t piece;
  float y, x0, x1;
};

}  // namespace

void paint_run(Draw item, const RolePaint& paint, DrawList& out) {
  auto* g = item.as<Draw::Glyphs>();
  if (!g || !paintable(*g)) {
    out.push_back(std::move(item));
    return;
  }
  const ParagraphPaint* pp = match(*g->source, paint);
  if (!pp) {
    out.push_back(std::move(item));
    return;
  }
  const GlyphSource& src = *g->source;
  size_t n = g->glyphs.size();
  std::vector<std::optional<size_t>> piece(n);
  std::vector<Rgb> color(n, g->color);
  for (size_t k = 0; k < n; ++k) {
    piece[k] = piece_of(*pp, src.ranges[k]);
    if (src.marks[k] || !piece[k]) continue;
    const PaintPiece& p = pp->pieces[*piece[k]];
    if (paint.layer == Layer::roles)
      color[k] = (!p.uncertain && p.role_colour) ? *p.role_colour : g->color;
    else
      color[k] = p.part_colour;
  }
  // Colour runs: one colour and one piece (or none) each.
  std::vector<std::vector<size_t>> runs;
  std::vector<Rgb> run_color;
  for (size_t k = 0; k < n; ++k) {
    bool join = k > 0 && color[k] == run_color.back() && piece[k] == piece[k - 1];
    if (!join) {
      runs.emplace_back();
      run_color.push_back(color[k]);
    }
    runs.back().push_back(k);
  }
  // Underline segments.
  std::vector<Segment> segs;
  if (paint.layer != Layer::parts) {
    bool chain = false;
    float y = src.base_y + 0.12f * g->size;
    for (size_t k = 0; k < n; ++k) {
      bool wants = false;
      if (!src.marks[k] && piece[k]) {
        const PaintPiece& p = pp->pieces[*piece[k]];
        wants = paint.layer == Layer::roles ? p.uncertain : (p.uncertain || p.role_colour.has_value());
      }
      auto [e0, e1] = src.extents[k];
      float x0 = std::min(e0, e1), x1 = std::max(e0, e1);
      if (wants && (!(x1 > x0) || !std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y))) wants = false;
      if (!wants) {
        // A marked glyph inside its piece does not break the underline.
        if (!(src.marks[k] && piece[k])) chain = false;
        continue;
      }
      if (chain && !segs.empty() && segs.back().piece == *piece[k] && segs.back().y == y &&
          x0 <= segs.back().x1 + kTouch && segs.back().x0 <= x1 + kTouch) {
        segs.back().x0 = std::min(segs.back().x0, x0);
        segs.back().x1 = std::max(segs.back().x1, x1);
      } else {
        segs.push_back({*piece[k], y, x0, x1});
      }
      chain = true;
    }
  }
  for (size_t r = 0; r < runs.size(); ++r) out.push_back(glyph_subset(*g, runs[r], run_color[r]));
  for (const Segment& s : segs) {
    const PaintPiece& p = pp->pieces[s.piece];
    Draw::Line l;
    l.backdrop = g->backdrop;
    l.x0 = s.x0;
    l.x1 = s.x1;
    l.y0 = l.y1 = s.y;
    l.alpha = g->alpha;
    if (p.uncertain) {
      l.style = line_style::dotted;
      l.color = kUncertain;
      l.width = 1.5f;
    } else {
      l.style = line_style::solid;
      l.color = p.role_colour.value_or(g->color);
      l.width = 2.25f;
    }
    out.push_back(std::move(l));
  }
}

DrawList apply(DrawList list, const RolePaint& paint) {
  return map_glyph_runs(std::move(list), [&](Draw&& d, DrawList& out) { paint_run(std::move(d), paint, out); });
}

}  // namespace folimo::layout::display::nu_irab
