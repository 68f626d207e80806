#include "render/render.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/text.h"
#include "fonts/shape.h"
#include "fonts/word.h"
#include "image/probe.h"
#include "layout/display/page.h"
#include "render/media.h"
#include "render/paint.h"

namespace folimo::render {

PageGeometry page_geometry(const layout::Page& page) { return {page.w, page.h, page.balloon_width}; }

float usable_scale(float scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0f; }

uint32_t pixel_count(float v, float scale) {
  double p = std::ceil(double(v) * double(scale));
  if (!(p > 0)) return 0;
  if (p >= double(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
  return uint32_t(p);
}

namespace {
uint32_t clamp_side(uint32_t v) { return std::clamp(v, 1u, kMaxImageSide); }
}  // namespace

Box visible_rect(const Transform& t, uint32_t width, uint32_t height) {
  auto inv = t.invert();
  if (!inv) {
    double inf = std::numeric_limits<double>::infinity();
    return {-inf, -inf, inf, inf};
  }
  Box b = map_box(*inv, Box{0, 0, double(width), double(height)});
  return {b.x0 - 40, b.y0 - 40, b.x1 + 40, b.y1 + 40};
}

namespace {

void page_picture(Canvas& canvas, const doc::Document& doc, const PageGeometry& page, const Transform& t) {
  const auto& pic = doc.settings.pagePicture;
  if (!pic) return;
  auto it = doc.media.find(pic->media);
  if (it == doc.media.end() || !it->second) return;
  auto dims = image::dimensions(*it->second);
  if (!dims || dims->first == 0 || dims->second == 0 || uint64_t(dims->first) * dims->second > kMaxPagePicturePixels)
    return;
  SharedPixmap pm = pixmap_for(doc.media, pic->media);
  if (!pm) return;
  double W = page.width, H = std::min(page.height, kMaxPageHeight);
  if (!(W > 0) || !(H > 0) || !std::isfinite(W) || !std::isfinite(H)) return;
  canvas.set_transform(t);
  bool tile = base::eq_ignore_ascii_case(pic->fill_type, "tile");
  Transform paint = tile ? Transform::scale(0.75, 0.75) : Transform::scale(W / pm->width(), H / pm->height());
  canvas.set_paint(ImagePaint{pm, paint, tile, 1});
  canvas.set_fill_rule(FillRule::NonZero);
  canvas.fill_rect(0, 0, W, H);
}

}  // namespace

void draw_watermark(Canvas& canvas, const doc::Document& doc, const PageGeometry& page, const Transform& t,
                    const RenderOptions& options) {
  const auto& wm = doc.settings.watermark;
  if (!wm || wm->text.empty()) return;
  const fonts::FontFace& face = *fonts::word::resolve(wm->font, false, false).face;
  auto runs = fonts::direction_runs(wm->text);
  bool rtl = !runs.empty() && runs.front().rtl;
  auto glyphs = fonts::shape_dir(face, wm->text, {}, fonts::identity_hook, rtl);
  double u = std::max(face.units_per_em, 1.0);
  double total = 0;
  for (const auto& g : glyphs) total += g.x_advance;
  double A = total / u;
  if (!(A > 0)) return;
  double P = std::max(double(page.width) - std::max(double(page.markup_pane), 0.0), 1.0);
  double Hc = std::min(double(page.height), 2000.0);
  double s, angle;
  if (!wm->diagonal) {
    s = std::min(P / 2 / A, 200.0);
    angle = 0;
  } else {
    s = std::min(std::sqrt(Hc * Hc + P * P) / 2 / A, 200.0);
    angle = -std::atan(Hc / P);
  }
  if (!std::isfinite(s)) return;
  Rgb colour = options.ink(wm->color);
  canvas.set_paint(
      Color{colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, (wm->semitransparent ? 89.0 : 204.0) / 255.0});
  canvas.set_fill_rule(FillRule::NonZero);
  double ca = std::cos(angle), sa = std::sin(angle);
  double lx = -A * s / 2, ly = 0.35 * s;
  double px = P / 2 + lx * ca - ly * sa, py = Hc / 2 + lx * sa + ly * ca;
  double k = s / u;
  auto& db = fonts::FontDb::global();
  for (const auto& g : glyphs) {
    auto outline = db.outline(face, g.glyph_id);
    if (outline && !outline->empty()) {
      canvas.set_transform(t * Transform{k * ca, k * sa, -k * sa, k * ca, px, py});
      canvas.fill_path(std::move(outline));
    }
    double adv = g.x_advance * k;
    px += adv * ca;
    py += adv * sa;
  }
}

Rendered render_list(const doc::Document& doc, const PageGeometry& page, const layout::display::DrawList& list,
                     uint32_t width, uint32_t height, const Transform& t, const RenderOptions& options,
                     std::optional<unsigned> workers) {
  width = clamp_side(width);
  height = clamp_side(height);
  Canvas canvas(width, height, workers.value_or(default_workers()));
  Rgb paper = doc.settings.pageColor.value_or(options.paper);
  if (options.dark) paper = options.ink(paper);
  canvas.set_paint(color_of(paper));
  canvas.fill_rect(0, 0, width, height);
  page_picture(canvas, doc, page, t);
  Box visible = visible_rect(t, width, height);
  draw_watermark(canvas, doc, page, t, options);
  for (const auto& item : list) draw(canvas, doc, item, t, visible, options);
  return canvas.finish();
}

Rendered render_list_page(const doc::Document& doc, const PageGeometry& page, const layout::display::DrawList& list,
                          const RenderOptions& options, float scale, std::optional<unsigned> workers) {
  scale = usable_scale(scale);
  uint32_t w = pixel_count(page.width, scale), h = pixel_count(std::min(page.height, kMaxPageHeight), scale);
  return render_list(doc, page, list, w, h, Transform::scale(scale, scale), options, workers);
}

Rendered render_region(const doc::Document& doc, const layout::Page& page, uint32_t width, uint32_t height,
                       const Transform& t, const RenderOptions& options) {
  auto list = layout::display::page_display(doc, page, options.display);
  return render_list(doc, page_geometry(page), list, width, height, t, options);
}

Rendered render_page(const doc::Document& doc, const layout::Page& page, const RenderOptions& options, float scale) {
  auto list = layout::display::page_display(doc, page, options.display);
  return render_list_page(doc, page_geometry(page), list, options, scale);
}

Rendered render_items(const doc::Document& doc, std::span<const layout::display::Draw> items,
                      const RenderOptions& options, float x, float y, float width, float height, float scale) {
  scale = usable_scale(scale);
  uint32_t w = clamp_side(pixel_count(width, scale)), h = clamp_side(pixel_count(height, scale));
  Canvas canvas(w, h, 0);
  Transform t{scale, 0, 0, scale, -double(x) * scale, -double(y) * scale};
  Box visible = visible_rect(t, w, h);
  for (const auto& item : items) draw(canvas, doc, item, t, visible, options);
  return canvas.finish();
}

}  // namespace folimo::render
