#include "toolkit/render.h"

#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>
#include <QTextLayout>
#include <cmath>
#include <optional>

namespace folimo::toolkit {

QColor to_qcolor(Color32 c) {
  if (c.a == 0) return QColor(0, 0, 0, 0);
  auto un = [&](uint8_t v) { return std::min(255, (v * 255 + c.a / 2) / c.a); };
  return QColor(un(c.r), un(c.g), un(c.b), c.a);
}

namespace {

QRectF qrect(const Rect& r) { return QRectF(r.min.x, r.min.y, r.width(), r.height()); }

QPen qpen(const Stroke& s) {
  if (s.is_none()) return Qt::NoPen;
  QPen p(to_qcolor(s.color));
  p.setWidthF(s.width);
  return p;
}

bool finite(const Rect& r) {
  return std::isfinite(r.min.x) && std::isfinite(r.max.x) && std::isfinite(r.min.y) && std::isfinite(r.max.y);
}

// Where a shape may put ink, for skipping shapes outside their clip. Shapes
// whose extent is not cheap to bound give an infinite rectangle.
struct Bounds {
  Rect operator()(const shape::RectShape& s) const {
    if (s.shadow) return Rect::everything();
    return s.rect.expand(s.stroke.width + 1);
  }
  Rect operator()(const shape::LineSegment& s) const {
    return Rect{s.a.min(s.b), s.a.max(s.b)}.expand(s.stroke.width + 1);
  }
  Rect operator()(const shape::Path& s) const {
    if (s.points.empty()) return Rect::nothing();
    Rect r{s.points.front(), s.points.front()};
    for (const auto& pt : s.points) r = Rect{r.min.min(pt), r.max.max(pt)};
    // Miter joins can reach well past the points.
    return r.expand(s.stroke.width * 4 + 1);
  }
  Rect operator()(const shape::Circle& s) const {
    return Rect{s.center, s.center}.expand(s.radius + s.stroke.width + 1);
  }
  Rect operator()(const shape::Text& s) const {
    if (!s.galley) return Rect::nothing();
    // Glyphs may reach past the layout box (marks, italic overhang), but not by
    // more than a row.
    Vec2 size = s.galley->size();
    float row = s.galley->num_rows() ? size.y / static_cast<float>(s.galley->num_rows()) : size.y;
    return Rect::from_min_size(s.pos, size).expand(row + 2);
  }
  Rect operator()(const shape::Image& s) const { return s.rect.expand(1); }
};

// Draws shapes in order, setting the painter's pen and brush only when they
// change, and drawing runs of plain texts of one colour with one glyph run per
// font: Qt's cost is mostly per call, not per glyph.
class Drawer {
 public:
  Drawer(QPainter& p, const Context& ctx) : p_(p), ctx_(ctx) {}

  void operator()(const shape::RectShape& s) {
    if (s.shadow) paint_shadow(s.rect, s.rounding, *s.shadow);
    if (s.rounding <= 0 && s.stroke.is_none()) {
      // Plain fills (panels, backgrounds) take the painter's fast path.
      if (s.fill.a) p_.fillRect(qrect(s.rect), to_qcolor(s.fill));
      return;
    }
    set_pen(s.stroke);
    set_brush(s.fill);
    Rect r = s.rect;
    if (!s.stroke.is_none()) r = r.shrink(s.stroke.width * 0.5f);
    if (s.rounding > 0)
      p_.drawRoundedRect(qrect(r), s.rounding, s.rounding);
    else
      p_.drawRect(qrect(r));
  }
  void operator()(const shape::LineSegment& s) {
    set_pen(s.stroke);
    p_.drawLine(QPointF(s.a.x, s.a.y), QPointF(s.b.x, s.b.y));
  }
  void operator()(const shape::Path& s) {
    if (s.points.size() < 2) return;
    QPolygonF poly;
    for (const auto& pt : s.points) poly << QPointF(pt.x, pt.y);
    set_pen(s.stroke);
    if (s.closed) {
      set_brush(s.fill);
      p_.drawPolygon(poly);
    } else {
      p_.drawPolyline(poly);
    }
  }
  void operator()(const shape::Circle& s) {
    set_pen(s.stroke);
    set_brush(s.fill);
    p_.drawEllipse(QPointF(s.center.x, s.center.y), s.radius, s.radius);
  }
  void operator()(const shape::Text& s) {
    if (!s.galley) return;
    bool selected = s.selection && s.selection->first < s.selection->second;
    const QList<QGlyphRun>* runs = s.galley->plain_glyph_runs();
    if (runs && !selected && s.opacity >= 1) {
      if (!(pending_color_ == s.color)) flush_text();
      pending_color_ = s.color;
      for (const QGlyphRun& r : *runs) add_glyphs(r, s.pos);
      return;
    }
    flush_text();
    set_text_pen(s.color);
    if (s.opacity < 1) p_.setOpacity(s.opacity);
    if (selected) {
      QTextLayout::FormatRange r;
      r.start = s.galley->u16_of_byte(s.selection->first);
      r.length = s.galley->u16_of_byte(s.selection->second) - r.start;
      r.format.setBackground(to_qcolor(s.selection_bg));
      s.galley->qt_layout().draw(&p_, QPointF(s.pos.x, s.pos.y), {r});
    } else {
      s.galley->draw(p_, s.pos);
    }
    if (s.opacity < 1) p_.setOpacity(1);
    forget_state();  // the layout may have set its own pen and brush
  }
  void operator()(const shape::Image& s) {
    QImage img = ctx_.texture(s.texture);
    if (img.isNull()) return;
    QRectF src(s.uv.min.x * img.width(), s.uv.min.y * img.height(), s.uv.width() * img.width(),
               s.uv.height() * img.height());
    if (s.tint.a < 255) p_.setOpacity(s.tint.a / 255.0);
    p_.drawImage(qrect(s.rect), img, src);
    if (s.tint.a < 255) p_.setOpacity(1);
  }

  // Draws the texts gathered so far; call before any other drawing and before
  // the clip changes.
  void flush_text() {
    if (batches_.empty()) return;
    set_text_pen(*pending_color_);
    for (Batch& b : batches_) {
      if (b.glyphs.isEmpty()) continue;
      QGlyphRun run;
      run.setRawFont(b.font);
      run.setGlyphIndexes(b.glyphs);
      run.setPositions(b.positions);
      p_.drawGlyphRun(QPointF(0, 0), run);
      b.glyphs.clear();
      b.positions.clear();
    }
    pending_color_.reset();
  }
  bool has_pending_text() const { return pending_color_.has_value(); }

 private:
  struct Batch {
    QRawFont font;
    QList<quint32> glyphs;
    QList<QPointF> positions;
  };

  void add_glyphs(const QGlyphRun& r, Pos2 at) {
    QRawFont font = r.rawFont();
    Batch* b = nullptr;
    for (Batch& x : batches_)
      if (x.font == font) b = &x;
    if (!b) b = &batches_.emplace_back(Batch{font, {}, {}});
    QList<quint32> g = r.glyphIndexes();
    QList<QPointF> pos = r.positions();
    b->glyphs.append(g);
    QPointF d(at.x, at.y);
    for (const QPointF& p : pos) b->positions.push_back(p + d);
  }

  void set_pen(const Stroke& s) {
    if (pen_ == s) return;
    pen_ = s;
    p_.setPen(qpen(s));
  }
  // Text takes its colour from a plain pen, which is set even when invisible.
  void set_text_pen(Color32 c) {
    Stroke key{-1, c};
    if (pen_ == key) return;
    pen_ = key;
    p_.setPen(to_qcolor(c));
  }
  void set_brush(Color32 c) {
    if (brush_ == c) return;
    brush_ = c;
    p_.setBrush(c.a ? QBrush(to_qcolor(c)) : QBrush(Qt::NoBrush));
  }
  void forget_state() {
    pen_.reset();
    brush_.reset();
  }

  void paint_shadow(const Rect& r, float rounding, const Shadow& s) {
    if (s.color.a == 0) return;
    // A few widening translucent rings stand in for a blur.
    const int steps = 4;
    QColor c = to_qcolor(s.color);
    set_pen(Stroke{});
    for (int i = steps; i >= 1; --i) {
      float grow = s.spread + s.blur * static_cast<float>(i) / steps * 0.5f;
      QColor ci = c;
      ci.setAlphaF(c.alphaF() / steps);
      p_.setBrush(ci);
      p_.drawRoundedRect(qrect(r.translate(s.offset).expand(grow)), rounding + grow, rounding + grow);
    }
    brush_.reset();
  }

  QPainter& p_;
  const Context& ctx_;
  std::optional<Stroke> pen_;
  std::optional<Color32> brush_;
  std::optional<Color32> pending_color_;  // colour of the texts gathered in batches_
  std::vector<Batch> batches_;
};

}  // namespace

void paint_shapes(QPainter& painter, const Context& ctx, const std::vector<ClippedShape>& shapes, float ppp) {
  painter.save();
  painter.scale(ppp, ppp);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  Rect last_clip = Rect::nothing();
  Drawer d{painter, ctx};
  for (const auto& cs : shapes) {
    if (!cs.clip.is_positive()) continue;
    // Shapes outside their clip (rows scrolled away) cost a rectangle test.
    if (!std::visit(Bounds{}, cs.shape).intersects(cs.clip)) continue;
    if (!(cs.clip == last_clip)) {
      d.flush_text();
      last_clip = cs.clip;
      if (finite(cs.clip))
        painter.setClipRect(qrect(cs.clip));
      else
        painter.setClipping(false);
    }
    if (d.has_pending_text() && !std::holds_alternative<shape::Text>(cs.shape)) d.flush_text();
    std::visit(d, cs.shape);
  }
  d.flush_text();
  painter.restore();
}

void paint_frame(QPainter& painter, const Context& ctx, const std::vector<ClippedShape>& shapes, float ppp,
                 const QRect& area, Color32 background) {
  // Panels usually cover the whole window with opaque fills; the background
  // goes only where they leave whole pixels bare, rather than under them.
  // Worked out in device pixels, so only where points are device pixels.
  QRegion bare(area);
  const QTransform& t = painter.deviceTransform();
  bool whole =
      ppp == 1 && t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
  if (whole) {
    for (const auto& cs : shapes) {
      const auto* r = std::get_if<shape::RectShape>(&cs.shape);
      if (!r || r->fill.a != 255 || r->rounding > 0 || !r->stroke.is_none()) continue;
      Rect c = r->rect.intersect(cs.clip);
      if (!finite(c)) continue;
      // Edge pixels are antialiased and let the background through.
      int x0 = static_cast<int>(std::ceil(c.min.x)), y0 = static_cast<int>(std::ceil(c.min.y));
      int x1 = static_cast<int>(std::floor(c.max.x)), y1 = static_cast<int>(std::floor(c.max.y));
      if (x0 < x1 && y0 < y1) bare -= QRect(x0, y0, x1 - x0, y1 - y0);
    }
  }
  QColor bg = to_qcolor(background);
  for (const QRect& r : bare) painter.fillRect(r, bg);
  paint_shapes(painter, ctx, shapes, ppp);
}

QImage render_to_image(const Context& ctx, const FullOutput& out, Vec2 size, Color32 background) {
  int w = std::max(1, static_cast<int>(std::lround(size.x * out.pixels_per_point)));
  int h = std::max(1, static_cast<int>(std::lround(size.y * out.pixels_per_point)));
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(to_qcolor(background));
  QPainter p(&img);
  paint_shapes(p, ctx, out.shapes, out.pixels_per_point);
  p.end();
  return img;
}

}  // namespace folimo::toolkit
