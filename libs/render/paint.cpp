#include "render/paint.h"

#include <cmath>

#include "render/paint_parts.h"

namespace folimo::render {

Color color_of(Rgb c, float opacity) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha_byte(opacity) / 255.0}; }

namespace {

// The children's transform and visible rectangle under the group matrix `m`.
void draw_children(paint::Ctx& c, const std::vector<Draw>& children, const Transform& t, const Transform& m,
                   const Box& visible) {
  auto inv = m.invert();
  if (!inv) return;
  Transform ct = t * m;
  Box cv = map_box(*inv, visible);
  for (const auto& child : children) draw(c.canvas, c.doc, child, ct, cv, c.options);
}

Transform turn_matrix(uint8_t code, float x, float y) {
  if (code == 1) return {0, 1, -1, 0, x, y};
  if (code == 2) return {0, -1, 1, 0, x, y};
  return {1, 0, 0, 1, x, y};
}

Transform spin_matrix(const geom::Spin& spin, float cx_in, float cy_in) {
  double theta = 0;
  if (std::isfinite(spin.deg)) {
    double r = std::fmod(double(spin.deg), 360.0);
    if (r < 0) r += 360;
    if (r >= 0 && r <= 360) theta = r * 0.017453292;
  }
  double sx = spin.flip_h ? -1 : 1, sy = spin.flip_v ? -1 : 1;
  double cx = std::isfinite(cx_in) ? cx_in : 0, cy = std::isfinite(cy_in) ? cy_in : 0;
  double a = std::cos(theta) * sx, b = std::sin(theta) * sx, c = -std::sin(theta) * sy, d = std::cos(theta) * sy;
  return {a, b, c, d, cx - (a * cx + c * cy), cy - (b * cx + d * cy)};
}

}  // namespace

void draw(Canvas& canvas, const doc::Document& doc, const Draw& item, const Transform& t, const Box& visible,
          const RenderOptions& options) {
  paint::Ctx c{canvas, doc, options};
  std::visit(
      [&](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, Draw::Glyphs>) {
          paint::glyphs(c, it, t, visible);
        } else if constexpr (std::is_same_v<T, Draw::Fill>) {
          paint::fill(c, it, t, visible);
        } else if constexpr (std::is_same_v<T, Draw::Line>) {
          paint::line(c, it, t);
        } else if constexpr (std::is_same_v<T, Draw::Image>) {
          paint::image(c, it, t, visible);
        } else if constexpr (std::is_same_v<T, Draw::Shape>) {
          paint::shape(c, it, t);
        } else if constexpr (std::is_same_v<T, Draw::Polyline>) {
          paint::polyline(c, it, t, visible);
        } else if constexpr (std::is_same_v<T, Draw::Path>) {
          paint::path(c, it, t);
        } else if constexpr (std::is_same_v<T, Draw::Group>) {
          for (const auto& child : it.draws) draw(canvas, doc, child, t, visible, options);
        } else if constexpr (std::is_same_v<T, Draw::Mark>) {
          paint::mark(c, it, t);
        } else if constexpr (std::is_same_v<T, Draw::Turned>) {
          draw_children(c, it.draws, t, turn_matrix(it.turn, it.origin.first, it.origin.second), visible);
        } else if constexpr (std::is_same_v<T, Draw::Spun>) {
          draw_children(c, it.draws, t, spin_matrix(it.spin, it.centre.first, it.centre.second), visible);
        } else if constexpr (std::is_same_v<T, Draw::Clip>) {
          double x0 = it.rect.x, y0 = it.rect.y, x1 = x0 + double(it.rect.w), y1 = y0 + double(it.rect.h);
          Box clip{x0, y0, x1, y1};
          if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) ||
              !clip.touches(visible))
            return;
          canvas.set_transform(t);
          canvas.set_fill_rule(FillRule::NonZero);
          canvas.push_layer(rect_path(x0, y0, x1, y1), 1);
          Box inner{std::max(visible.x0, x0), std::max(visible.y0, y0), std::min(visible.x1, x1),
                    std::min(visible.y1, y1)};
          for (const auto& child : it.draws) draw(canvas, doc, child, t, inner, options);
          canvas.pop_layer();
        } else if constexpr (std::is_same_v<T, Draw::ArtText>) {
          paint::art_text(c, it, t, visible);
        } else {
          paint::label(c, it, t);
        }
      },
      item.v);
}

}  // namespace folimo::render
