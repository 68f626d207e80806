// Glyph runs, formatting-mark glyphs and formatting-mark labels.
#include <cmath>

#include "base/utf8.h"
#include "fonts/word.h"
#include "render/color_glyph.h"
#include "render/glyph_cache.h"
#include "render/paint_parts.h"

namespace folimo::render::paint {

namespace {

constexpr float kMarkAlpha = 229.0f / 255.0f;
constexpr const char* kInterfaceFamily = "Source Sans 3";

double units_per_em(const fonts::FontFace& f) { return std::max(f.units_per_em, 1.0); }

// The face and glyph that draw `ch` in the interface font, with per-character
// fallback; none when the primary face lacks it and nothing else covers it.
std::optional<std::pair<const fonts::FontFace*, uint32_t>> interface_glyph(char32_t ch, bool keep_primary) {
  const fonts::FontFace& primary = *fonts::word::resolve(kInterfaceFamily, false, false).face;
  if (uint32_t g = primary.glyph_for(ch)) return std::pair{&primary, g};
  auto fallback = fonts::FontDb::global().fallback_styled(ch, primary.id, primary.weight >= 600, primary.italic);
  if (fallback) {
    const fonts::FontFace& f = *fonts::FaceRef::of(fallback);
    return std::pair{&f, f.glyph_for(ch)};
  }
  if (keep_primary) return std::pair{&primary, 0u};
  return std::nullopt;
}

void fill_outline(Canvas& canvas, const fonts::FontFace& face, uint32_t glyph, const Transform& t) {
  auto outline = fonts::FontDb::global().outline(face, glyph);
  if (!outline || outline->empty()) return;
  canvas.set_transform(t);
  canvas.fill_path(std::move(outline));
}

}  // namespace

void glyphs(Ctx& c, const Draw::Glyphs& run, const Transform& t, const Box& visible) {
  if (!(run.alpha > 0) || !run.face.get()) return;
  const fonts::FontFace& face = *run.face;
  const RenderOptions& o = c.options;
  Color paint = color_of(o.ink_text(run.color, run.backdrop), run.alpha);
  double u = units_per_em(face);
  double s = run.size / u;
  double k = run.synth_italic ? -0.21 : 0;
  double D = std::sqrt(std::abs(t.det()));
  double E = run.size * D;
  double darken = 0;
  if (o.screen && run.alpha >= 1 && std::isfinite(E) && E > 0 && E <= 72) {
    double r = (std::min(0.0121 * E, 0.3) + std::min(0.015125 * E, 0.3)) / 2;
    if (r > 0 && s * D > 0) darken = 2 * r / (s * D);
  }
  double width = darken + (run.synth_bold ? u * 0.03 : 0);
  Join join = darken > 0 ? Join::Round : Join::Miter;
  if (width > 0) c.canvas.set_stroke(Stroke{width, join, Cap::Round, 4, {}, 0});
  // Text of ordinary sizes is blended through cached glyph masks.
  bool masks = t.finite() && std::isfinite(E) && E <= glyph_cache::kMaxSide;
  bool colour = face.has_color_glyphs();
  Color fg = color_of(o.ink(run.color), run.alpha);
  c.canvas.set_paint(paint);
  c.canvas.set_fill_rule(FillRule::NonZero);
  auto& db = fonts::FontDb::global();
  for (const auto& g : run.glyphs) {
    if (!(visible.x0 - 100 <= g.x && g.x <= visible.x1 && visible.y0 <= g.y && g.y <= visible.y1 + 200)) continue;
    Transform m = t * Transform{s, 0, k * s, s, g.x, g.y};
    if (colour) {
      if (auto d = color_glyph::drawable(face, g.gid, true, E)) {
        color_glyph::draw(c.canvas, *d, m, fg, u, run.alpha);
        c.canvas.set_paint(paint);
        c.canvas.set_fill_rule(FillRule::NonZero);
        continue;
      }
    }
    if (masks) {
      auto at = glyph_cache::place(m.e, m.f);
      if (auto mask = glyph_cache::mask(face, g.gid, m, at, width, join)) {
        c.canvas.draw_mask(std::move(mask), at.x, at.y);
        continue;
      }
    }
    auto outline = db.outline(face, g.gid);
    if (!outline || outline->empty()) continue;
    c.canvas.set_transform(m);
    c.canvas.fill_path(outline);
    if (width > 0) c.canvas.stroke_path(std::move(outline));
  }
}

void mark(Ctx& c, const Draw::Mark& item, const Transform& t) {
  auto found = interface_glyph(item.ch, false);
  if (!found) return;
  const RenderOptions& o = c.options;
  c.canvas.set_paint(color_of(o.ink(item.color.value_or(o.mark_color)), kMarkAlpha));
  c.canvas.set_fill_rule(FillRule::NonZero);
  double s = item.size / units_per_em(*found->first);
  fill_outline(c.canvas, *found->first, found->second, t * Transform{s, 0, 0, s, item.x, item.y});
}

void label(Ctx& c, const Draw::Label& item, const Transform& t) {
  const RenderOptions& o = c.options;
  c.canvas.set_paint(color_of(o.ink(o.mark_color), kMarkAlpha));
  c.canvas.set_fill_rule(FillRule::NonZero);
  double pen = item.x;
  for (size_t i = 0; i < item.text.size();) {
    auto d = base::utf8::decode(item.text, i);
    char32_t ch = d ? d->cp : U'\uFFFD';
    i += d ? d->len : 1;
    auto found = interface_glyph(ch, true);
    const fonts::FontFace& face = *found->first;
    double s = item.size / units_per_em(face);
    fill_outline(c.canvas, face, found->second, t * Transform{s, 0, 0, s, pen, item.y});
    pen += face.advance(found->second) * s;
  }
}

}  // namespace folimo::render::paint
