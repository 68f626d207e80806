// Pictures: raster pictures from the picture cache, metafile drawings from
// the drawing cache, and a grey box for anything that cannot be shown.
#include <cmath>

#include "render/media.h"
#include "render/paint_parts.h"

namespace folimo::render::paint {

namespace {

constexpr Rgb kPlaceholder{0xD0, 0xD0, 0xD0};

// A layer of the item's opacity when it is below 1 (negative counts as 0).
bool push_opacity(Canvas& canvas, float opacity) {
  if (!std::isfinite(opacity) || std::max(opacity, 0.0f) >= 1) return false;
  canvas.push_layer(std::nullopt, std::max(opacity, 0.0f));
  return true;
}

void metafile_drawing(Ctx& c, const Vector& v, const Draw::Image& item, const Transform& t, const Box& frame) {
  Canvas& canvas = c.canvas;
  canvas.set_transform(t);
  bool layer = push_opacity(canvas, item.alpha);
  canvas.set_fill_rule(FillRule::NonZero);
  canvas.push_layer(rect_path(frame.x0, frame.y0, frame.x1, frame.y1), 1);
  double s = (std::hypot(t.a, t.b) + std::hypot(t.c, t.d)) / 2;
  double min_width = std::isfinite(s) && s > 1e-9 ? 1 / s : 1;
  for (const auto& placed : v.picture.place(frame.x0, frame.y0, frame.x1, frame.y1, item.crop)) {
    if (const auto* bm = std::get_if<metafile::PlacedBitmap>(&placed)) {
      if (bm->index >= v.pixmaps.size() || !v.pixmaps[bm->index]) continue;
      const SharedPixmap& pm = v.pixmaps[bm->index];
      Transform place =
          Transform::translate(bm->x0, bm->y0) * Transform::scale((bm->x1 - bm->x0) / std::max(pm->width(), 1u),
                                                                  (bm->y1 - bm->y0) / std::max(pm->height(), 1u));
      canvas.set_paint(ImagePaint{pm, place, false, 1});
      canvas.fill_rect(bm->x0, bm->y0, bm->x1, bm->y1);
      continue;
    }
    const auto& p = std::get<metafile::PlacedPath>(placed);
    auto shared = std::make_shared<const Path>(p.path);
    if (p.fill) {
      const auto& f = p.fill->color;
      canvas.set_paint(Color{f.r / 255.0, f.g / 255.0, f.b / 255.0, f.a / 255.0});
      canvas.set_fill_rule(p.fill->rule == metafile::FillRule::EvenOdd ? FillRule::EvenOdd : FillRule::NonZero);
      canvas.fill_path(shared);
    }
    if (p.stroke) {
      const auto& k = p.stroke->color;
      double w = std::isnan(p.stroke->width) ? min_width : std::max(double(p.stroke->width), min_width);
      canvas.set_paint(Color{k.r / 255.0, k.g / 255.0, k.b / 255.0, k.a / 255.0});
      canvas.set_stroke(Stroke{w, Join::Round, Cap::Round, 4, {}, 0});
      canvas.stroke_path(shared);
    }
  }
  canvas.set_fill_rule(FillRule::NonZero);
  canvas.pop_layer();
  if (layer) canvas.pop_layer();
}

void raster_picture(Ctx& c, const SharedPixmap& pm, const Draw::Image& item, const Transform& t, const Box& frame) {
  Canvas& canvas = c.canvas;
  canvas.set_transform(t);
  bool layer = push_opacity(canvas, item.alpha);
  double W = std::max(pm->width(), 1u), H = std::max(pm->height(), 1u);
  auto [left, top, right, bottom] = item.crop;
  double fw = std::max(1.0 - left - right, 0.05), fh = std::max(1.0 - top - bottom, 0.05);
  double sx = double(item.rect.w) / (W * fw), sy = double(item.rect.h) / (H * fh);
  canvas.set_paint(
      ImagePaint{pm, Transform{sx, 0, 0, sy, item.rect.x - left * W * sx, item.rect.y - top * H * sy}, false, 1});
  canvas.set_fill_rule(FillRule::NonZero);
  canvas.fill_rect(frame.x0, frame.y0, frame.x1, frame.y1);
  if (layer) canvas.pop_layer();
}

}  // namespace

void image(Ctx& c, const Draw::Image& item, const Transform& t, const Box& visible) {
  double x0 = item.rect.x, y0 = item.rect.y;
  Box frame{x0, y0, x0 + double(item.rect.w), y0 + double(item.rect.h)};
  if (!frame.touches(visible)) return;
  auto it = c.doc.media.find(item.media);
  if (it != c.doc.media.end() && it->second && is_metafile(*it->second)) {
    if (auto v = vector_for(item.media, it->second)) {
      metafile_drawing(c, *v, item, t, frame);
      return;
    }
  }
  if (auto pm = pixmap_for(c.doc.media, item.media)) {
    raster_picture(c, pm, item, t, frame);
    return;
  }
  c.canvas.set_transform(t);
  c.canvas.set_paint(color_of(c.options.ink(kPlaceholder)));
  c.canvas.set_fill_rule(FillRule::NonZero);
  c.canvas.fill_rect(frame.x0, frame.y0, frame.x1, frame.y1);
}

}  // namespace folimo::render::paint
