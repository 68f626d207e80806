#include "layout/display/objects.h"

#include <algorithm>
#include <cmath>

#include "doc/connector.h"
#include "fonts/shape.h"
#include "fonts/word.h"
#include "layout/display/curve.h"
#include "layout/display/spin.h"

namespace folimo::layout::display {

namespace {

constexpr float kMaxPen = 200;
constexpr float kDefaultPen = 0.75f;
constexpr float kMinHead = 7;
constexpr float kMaxGraphicText = 400;

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }

bool line_like(doc::ShapeKind k) {
  return k == doc::ShapeKind::line || k == doc::ShapeKind::straightConnector || k == doc::ShapeKind::elbowConnector ||
         k == doc::ShapeKind::curvedConnector;
}

Rect clean(const Rect& r) {
  Rect o{std::isnan(r.x) ? 0 : r.x, std::isnan(r.y) ? 0 : r.y, r.w, r.h};
  if (!(o.w >= 0)) o.w = 0;
  if (!(o.h >= 0)) o.h = 0;
  return o;
}

doc::PathSeg moved(const doc::PathSeg& s, float dx, float dy) {
  return std::visit(
      [&](const auto& v) -> doc::PathSeg {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, doc::path_seg::Move>)
          return doc::path_seg::Move{v.x + dx, v.y + dy};
        else if constexpr (std::is_same_v<T, doc::path_seg::Line>)
          return doc::path_seg::Line{v.x + dx, v.y + dy};
        else if constexpr (std::is_same_v<T, doc::path_seg::Cubic>)
          return doc::path_seg::Cubic{v.x1 + dx, v.y1 + dy, v.x2 + dx, v.y2 + dy, v.x + dx, v.y + dy};
        else
          return v;
      },
      s);
}

// A Path through the points, closed when asked.
Draw polygon(const std::vector<doc::FPoint>& pts, bool closed, std::optional<Rgb> fill, std::optional<Rgb> stroke,
             float width) {
  Draw::Path p;
  p.segs.reserve(pts.size() + 1);
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i == 0)
      p.segs.push_back(doc::path_seg::Move{pts[i].first, pts[i].second});
    else
      p.segs.push_back(doc::path_seg::Line{pts[i].first, pts[i].second});
  }
  if (closed) p.segs.push_back(doc::path_seg::Close{});
  p.fill = fill;
  p.stroke = stroke;
  p.width = width;
  return p;
}

void freeform_draws(const Rect& rect, std::optional<Rgb> fill, std::optional<Rgb> stroke, const doc::Freeform& ff,
                    float stroke_width, const doc::ShapeExtra& extra, bool skip_ink, DrawList& out) {
  bool ink = ff.ink.has_value();
  if (skip_ink && ink) return;
  float pen = std::isfinite(stroke_width) ? std::clamp(stroke_width, 0.0f, kMaxPen) : kDefaultPen;
  for (auto& [pts, closed] : ff.placed(rect.x, rect.y, rect.w, rect.h)) {
    if (pts.empty()) continue;
    if (stroke) {
      if (!ink && (closed || fill)) {
        out.push_back(polygon(pts, closed, closed ? fill : std::nullopt, stroke, pen));
        if (!closed && extra.arrowEnd)
          if (auto head = path_arrowhead(pts, *stroke, pen)) out.push_back(std::move(*head));
        continue;
      }
      Draw::Polyline pl;
      pl.points = pts;
      if (closed) pl.points.push_back(pts.front());
      pl.width = std::max(pen, 0.25f);
      pl.alpha = ff.alpha;
      pl.color = *stroke;
      if (!closed && extra.arrowEnd)
        if (auto head = path_arrowhead(pts, *stroke, pen)) out.push_back(std::move(*head));
      out.push_back(std::move(pl));
      continue;
    }
    if (ink) continue;
    if (fill || closed) {
      out.push_back(polygon(pts, closed, closed ? fill : std::nullopt, stroke, pen));
    }
  }
}

}  // namespace

Draw arrowhead(float tx, float ty, float ux, float uy, Rgb color, float stroke_width) {
  float len =
      std::isfinite(stroke_width) ? std::max(3.5f * std::clamp(stroke_width, 0.25f, kMaxPen), kMinHead) : kMinHead;
  float bx = tx - len * ux, by = ty - len * uy;
  float hx = 0.45f * len * -uy, hy = 0.45f * len * ux;
  Draw::Path p;
  p.segs = {doc::path_seg::Move{tx, ty}, doc::path_seg::Line{bx + hx, by + hy}, doc::path_seg::Line{bx - hx, by - hy},
            doc::path_seg::Close{}};
  p.fill = color;
  p.width = 0;
  return p;
}

std::optional<Draw> path_arrowhead(const std::vector<std::pair<float, float>>& points, Rgb color, float stroke_width) {
  if (points.size() < 2) return std::nullopt;
  auto [tx, ty] = points.back();
  for (size_t i = points.size() - 1; i-- > 0;) {
    auto [px, py] = points[i];
    if (px == tx && py == ty) continue;
    float dx = tx - px, dy = ty - py;
    float d = std::hypot(dx, dy);
    if (!std::isfinite(d) || d <= 1.0f / 8388608.0f) return std::nullopt;
    return arrowhead(tx, ty, dx / d, dy / d, color, stroke_width);
  }
  return std::nullopt;
}

void line_draws(const Rect& rect, doc::ShapeKind kind, std::optional<Rgb> stroke, const doc::ShapeEffects& style,
                float stroke_width, const doc::ShapeExtra& extra, DrawList& out) {
  float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
  auto segs = doc::connector::connector_segs(kind, w, h);
  if (!segs) {
    Draw::Shape s;
    s.effects = style;
    s.stroke = stroke;
    s.rect = rect;
    s.stroke_width = stroke_width;
    s.kind = kind;
    out.push_back(std::move(s));
  } else {
    Draw::Path p;
    p.segs.reserve(segs->size());
    for (const doc::PathSeg& sg : *segs) p.segs.push_back(moved(sg, x, y));
    p.stroke = stroke;
    p.width = stroke_width;
    out.push_back(std::move(p));
  }
  if (!stroke || (!extra.arrowStart && !extra.arrowEnd)) return;
  // Every line-like kind runs from the frame's top-left corner to its
  // bottom-right corner, as the painters draw it, so its arrowheads sit on
  // that diagonal and point along it.
  float dx = 1, dy = 0;
  if (kind == doc::ShapeKind::elbowConnector || kind == doc::ShapeKind::curvedConnector) {
    if (std::abs(h) < 0.01f || std::abs(w) > 0.01f)
      dx = 1, dy = 0;
    else
      dx = 0, dy = 1;
  } else {
    float len = std::hypot(w, h);
    if (std::isfinite(len) && len > 0.000001f) dx = w / len, dy = h / len;
  }
  if (extra.arrowStart) out.push_back(arrowhead(x, y, -dx, -dy, *stroke, stroke_width));
  if (extra.arrowEnd) out.push_back(arrowhead(x + w, y + h, dx, dy, *stroke, stroke_width));
}

void shape_draws(const Rect& rect, doc::ShapeKind kind, std::optional<Rgb> fill, std::optional<Rgb> stroke,
                 const doc::ShapeEffects& style, const doc::Freeform* freeform, float stroke_width,
                 const doc::ShapeExtra& extra, bool skip_ink, DrawList& out) {
  if (line_like(kind)) {
    line_draws(rect, kind, stroke, style, stroke_width, extra, out);
    return;
  }
  if (kind == doc::ShapeKind::freeform && freeform) {
    freeform_draws(rect, fill, stroke, *freeform, stroke_width, extra, skip_ink, out);
    return;
  }
  Draw::Shape s;
  s.effects = style;
  s.corner = extra.corner;
  s.fill = fill;
  s.stroke = stroke;
  s.rect = rect;
  s.stroke_width = stroke_width;
  s.kind = kind;
  out.push_back(std::move(s));
}

void object_draws(const doc::InlineObject& obj, const Rect& rect, const Spin& parent, bool skip_ink, DrawList& out,
                  float alpha) {
  DrawList items;
  Spin own;
  if (auto* im = obj.as<doc::obj::Image>()) {
    own = own_spin(im->float_);
    items.push_back(Draw::Image{im->media, im->alt, rect, im->crop, alpha});
  } else if (auto* sh = obj.as<doc::obj::Shape>()) {
    own = own_spin(sh->float_);
    Spin acc = compose(parent, own);
    const doc::Freeform* ff = sh->freeform ? &sh->freeform->get() : nullptr;
    shape_draws(rect, sh->kind, sh->fill, sh->stroke, page_shadow(sh->effects, acc), ff, sh->stroke_width, sh->extra,
                skip_ink, items);
  } else if (auto* g = obj.as<doc::obj::Group>()) {
    own = own_spin(g->float_);
    Spin acc = compose(parent, own);
    DrawList kids;
    for (auto& [r, child] : obj.group_rects(rect.x, rect.y, rect.w, rect.h)) {
      const doc::Float* f = child->float_of();
      if (f && f->hidden) continue;
      Rect cr = clean(Rect{r[0], r[1], r[2], r[3]});
      object_draws(*child, cr, acc, skip_ink, kids, alpha);
    }
    if (!g->canvas) {
      items = std::move(kids);
    } else {
      Draw::Shape bg;
      bg.fill = g->canvas->fill;
      bg.stroke = g->canvas->stroke;
      bg.stroke_width = g->canvas->strokeWidth;
      bg.rect = rect;
      bg.kind = doc::ShapeKind::rectangle;
      items.push_back(std::move(bg));
      items.push_back(Draw::Clip{std::move(kids), rect});
    }
  } else {
    return;
  }
  spun(own, rect, std::move(items), out);
}

DrawList graphic_draws(std::string_view default_family, const doc::Graphic& graphic, const Rect& rect, float alpha) {
  DrawList out;
  auto scale = [](float frame, float own) {
    if (!(own > 0) || !std::isfinite(own) || !std::isfinite(frame)) return 1.0f;
    return std::max(frame / own, 0.0f);
  };
  float sx = scale(rect.w, graphic.w), sy = scale(rect.h, graphic.h);
  float mean = (sx + sy) / 2;
  auto pt = [&](float x, float y) { return std::pair<float, float>{rect.x + x * sx, rect.y + y * sy}; };
  auto map_rect = [&](const doc::Rect4& r) {
    return Rect{fin(rect.x + r[0] * sx), fin(rect.y + r[1] * sy), fin(std::max(r[2] * sx, 0.0f)),
                fin(std::max(r[3] * sy, 0.0f))};
  };
  auto finite = [](std::pair<float, float> p) { return std::isfinite(p.first) && std::isfinite(p.second); };
  for (const doc::GraphicItem& item : graphic.items) {
    if (auto* s = std::get_if<doc::graphic_item::Shape>(&item)) {
      Draw::Shape d;
      d.fill = s->fill;
      d.stroke = s->stroke;
      d.rect = map_rect(s->rect);
      d.stroke_width = s->stroke_width * mean;
      d.kind = s->kind;
      out.push_back(std::move(d));
    } else if (auto* im = std::get_if<doc::graphic_item::Image>(&item)) {
      out.push_back(Draw::Image{im->media, {}, map_rect(im->rect), {}, alpha});
    } else if (auto* p = std::get_if<doc::graphic_item::Path>(&item)) {
      Draw::Path d;
      bool open = false;
      for (const doc::PathSeg& sg : p->segs) {
        if (auto* m = std::get_if<doc::path_seg::Move>(&sg)) {
          auto q = pt(m->x, m->y);
          open = finite(q);
          if (open) d.segs.push_back(doc::path_seg::Move{q.first, q.second});
        } else if (auto* l = std::get_if<doc::path_seg::Line>(&sg)) {
          auto q = pt(l->x, l->y);
          if (open && finite(q)) d.segs.push_back(doc::path_seg::Line{q.first, q.second});
        } else if (auto* c = std::get_if<doc::path_seg::Cubic>(&sg)) {
          auto a = pt(c->x1, c->y1), b = pt(c->x2, c->y2), e = pt(c->x, c->y);
          if (open && finite(a) && finite(b) && finite(e))
            d.segs.push_back(doc::path_seg::Cubic{a.first, a.second, b.first, b.second, e.first, e.second});
        } else if (open) {
          d.segs.push_back(doc::path_seg::Close{});
          open = false;
        }
      }
      d.fill = p->fill;
      d.stroke = p->stroke;
      d.width = p->stroke_width * mean;
      out.push_back(std::move(d));
    } else if (auto* t = std::get_if<doc::graphic_item::Text>(&item)) {
      float size = t->size * mean;
      Rect r{rect.x + t->rect[0] * sx, rect.y + t->rect[1] * sy, std::max(t->rect[2] * sx, 0.0f),
             std::max(t->rect[3] * sy, 0.0f)};
      if (!std::isfinite(size) || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) ||
          !std::isfinite(r.h))
        continue;
      size = std::clamp(size, 1.0f, kMaxGraphicText);
      std::string_view family = t->font && !t->font->empty() ? std::string_view(*t->font) : default_family;
      auto res = fonts::word::resolve(family, t->bold, false);
      const fonts::FontFace& face = *res.face;
      auto shaped = fonts::shape(face, t->text, {}, fonts::identity_hook);
      if (shaped.empty()) continue;
      float gs = size / float(std::max(face.units_per_em, 1.0));
      float width = 0;
      for (const auto& g : shaped) width += float(g.x_advance) * gs;
      float pen = r.x;
      if (t->align == doc::TextAlign::center)
        pen = r.x + (r.w - width) / 2;
      else if (t->align == doc::TextAlign::right)
        pen = r.x + r.w - width;
      auto [asc, desc] = fonts::word::line_metrics(face);
      float base = r.y + r.h / 2 + float(asc - desc) * gs / 2;
      Draw::Glyphs run{.face = res.face};
      run.glyphs.reserve(shaped.size());
      for (const auto& g : shaped) {
        run.glyphs.push_back({g.glyph_id, pen + float(g.x_offset) * gs, base - float(g.y_offset) * gs});
        pen += float(g.x_advance) * gs;
      }
      run.text = t->text;
      run.size = size;
      run.alpha = alpha;
      run.synth_bold = res.synthetic_bold ? 1 : 0;
      run.color = t->color;
      out.push_back(std::move(run));
    }
  }
  return out;
}

CurvePath seg_path(const std::vector<doc::PathSeg>& segs) {
  CurvePath out;
  out.reserve(segs.size());
  for (const doc::PathSeg& s : segs) {
    if (auto* m = std::get_if<doc::path_seg::Move>(&s))
      out.push_back(curve::move_to(m->x, m->y));
    else if (auto* l = std::get_if<doc::path_seg::Line>(&s))
      out.push_back(curve::line_to(l->x, l->y));
    else if (auto* c = std::get_if<doc::path_seg::Cubic>(&s))
      out.push_back(curve::cubic_to({c->x1, c->y1}, {c->x2, c->y2}, {c->x, c->y}));
    else
      out.push_back(curve::close());
  }
  return out;
}

}  // namespace folimo::layout::display
