#include "toolkit/render.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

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

void paint_shadow(QPainter& p, const Rect& r, float rounding, const Shadow& s) {
  if (s.color.a == 0) return;
  // A few widening translucent rings stand in for a blur.
  const int steps = 4;
  QColor c = to_qcolor(s.color);
  p.setPen(Qt::NoPen);
  for (int i = steps; i >= 1; --i) {
    float grow = s.spread + s.blur * static_cast<float>(i) / steps * 0.5f;
    QColor ci = c;
    ci.setAlphaF(c.alphaF() / steps);
    p.setBrush(ci);
    p.drawRoundedRect(qrect(r.translate(s.offset).expand(grow)), rounding + grow, rounding + grow);
  }
}

struct Drawer {
  QPainter& p;
  const Context& ctx;
  void operator()(const shape::RectShape& s) const {
    if (s.shadow) paint_shadow(p, s.rect, s.rounding, *s.shadow);
    if (s.rounding <= 0 && s.stroke.is_none()) {
      // Plain fills (panels, backgrounds) take the painter's fast path.
      if (s.fill.a) p.fillRect(qrect(s.rect), to_qcolor(s.fill));
      return;
    }
    p.setPen(qpen(s.stroke));
    p.setBrush(s.fill.a ? QBrush(to_qcolor(s.fill)) : Qt::NoBrush);
    Rect r = s.rect;
    if (!s.stroke.is_none()) r = r.shrink(s.stroke.width * 0.5f);
    if (s.rounding > 0)
      p.drawRoundedRect(qrect(r), s.rounding, s.rounding);
    else
      p.drawRect(qrect(r));
  }
  void operator()(const shape::LineSegment& s) const {
    p.setPen(qpen(s.stroke));
    p.drawLine(QPointF(s.a.x, s.a.y), QPointF(s.b.x, s.b.y));
  }
  void operator()(const shape::Path& s) const {
    if (s.points.size() < 2) return;
    QPolygonF poly;
    for (const auto& pt : s.points) poly << QPointF(pt.x, pt.y);
    p.setPen(qpen(s.stroke));
    if (s.closed) {
      p.setBrush(s.fill.a ? QBrush(to_qcolor(s.fill)) : Qt::NoBrush);
      p.drawPolygon(poly);
    } else {
      p.drawPolyline(poly);
    }
  }
  void operator()(const shape::Circle& s) const {
    p.setPen(qpen(s.stroke));
    p.setBrush(s.fill.a ? QBrush(to_qcolor(s.fill)) : Qt::NoBrush);
    p.drawEllipse(QPointF(s.center.x, s.center.y), s.radius, s.radius);
  }
  void operator()(const shape::Text& s) const {
    if (!s.galley) return;
    p.setPen(to_qcolor(s.color));
    if (s.opacity < 1) p.setOpacity(s.opacity);
    QList<QTextLayout::FormatRange> sel;
    if (s.selection && s.selection->first < s.selection->second) {
      QTextLayout::FormatRange r;
      r.start = s.galley->u16_of_byte(s.selection->first);
      r.length = s.galley->u16_of_byte(s.selection->second) - r.start;
      r.format.setBackground(to_qcolor(s.selection_bg));
      sel.push_back(r);
    }
    if (sel.isEmpty())
      s.galley->draw(p, s.pos);
    else
      s.galley->qt_layout().draw(&p, QPointF(s.pos.x, s.pos.y), sel);
    if (s.opacity < 1) p.setOpacity(1);
  }
  void operator()(const shape::Image& s) const {
    QImage img = ctx.texture(s.texture);
    if (img.isNull()) return;
    QRectF src(s.uv.min.x * img.width(), s.uv.min.y * img.height(), s.uv.width() * img.width(),
               s.uv.height() * img.height());
    if (s.tint.a < 255) p.setOpacity(s.tint.a / 255.0);
    p.drawImage(qrect(s.rect), img, src);
    if (s.tint.a < 255) p.setOpacity(1);
  }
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
    if (!(cs.clip == last_clip)) {
      last_clip = cs.clip;
      if (std::isfinite(cs.clip.min.x) && std::isfinite(cs.clip.max.x) && std::isfinite(cs.clip.min.y) &&
          std::isfinite(cs.clip.max.y))
        painter.setClipRect(qrect(cs.clip));
      else
        painter.setClipping(false);
    }
    if (!cs.clip.is_positive()) continue;
    std::visit(d, cs.shape);
  }
  painter.restore();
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
