// Display items as PDF content: paths with fills and strokes, transforms and
// clips, with glyph runs, pictures and shapes handed to their own drawing,
// and the hyperlink rectangles of glyph runs.

#include <algorithm>
#include <cmath>

#include "layout/display/wordart.h"
#include "pdf/exporter.h"

namespace folimo::pdf {

writer::Path rect_path(float x, float y, float w, float h) {
  for (float v : {x, y, w, h})
    if (!(std::fabs(v) < kMaxCoord)) return std::nullopt;
  if (!(w > 0) || !(h > 0)) return std::nullopt;
  writer::PathBuilder b;
  b.move_to(x, y);
  b.line_to(x + w, y);
  b.line_to(x + w, y + h);
  b.line_to(x, y + h);
  b.close();
  return b;
}

void append_path(writer::PathBuilder& b, const fonts::OutlinePath& els) {
  using K = fonts::PathEl::Kind;
  auto f = [](double v) { return static_cast<float>(v); };
  for (const auto& e : els) {
    switch (e.kind) {
      case K::MoveTo:
        b.move_to(f(e.p[0].x), f(e.p[0].y));
        break;
      case K::LineTo:
        b.line_to(f(e.p[0].x), f(e.p[0].y));
        break;
      case K::QuadTo:
        b.quad_to(f(e.p[0].x), f(e.p[0].y), f(e.p[1].x), f(e.p[1].y));
        break;
      case K::CubicTo:
        b.cubic_to(f(e.p[0].x), f(e.p[0].y), f(e.p[1].x), f(e.p[1].y), f(e.p[2].x), f(e.p[2].y));
        break;
      case K::Close:
        b.close();
        break;
    }
  }
}

void Exporter::add_link(float left, float top, float right, float bottom, std::string_view target, float size) {
  if (!usable(left) || !usable(top) || !usable(right) || !usable(bottom)) return;
  if (!links.empty()) {
    LinkEntry& last = links.back();
    if (last.target == target && std::fabs(last.top - top) < 0.5f && left - last.right < size) {
      last.left = std::min(last.left, left);
      last.right = std::max(last.right, right);
      return;
    }
  }
  if (links.size() >= kMaxLinksPerPage) return;
  links.push_back({left, top, right, bottom, std::string(target)});
}

}  // namespace folimo::pdf

namespace folimo::pdf {

namespace {

namespace display = layout::display;

float clamp_opacity(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

// A drawing path's segments as curve-geometry elements.
fonts::OutlinePath seg_elements(const std::vector<doc::PathSeg>& segs) {
  fonts::OutlinePath out;
  using K = fonts::PathEl::Kind;
  for (const auto& s : segs) {
    if (const auto* m = std::get_if<doc::path_seg::Move>(&s))
      out.push_back({K::MoveTo, {fonts::Point{m->x, m->y}, {}, {}}});
    else if (const auto* l = std::get_if<doc::path_seg::Line>(&s))
      out.push_back({K::LineTo, {fonts::Point{l->x, l->y}, {}, {}}});
    else if (const auto* c = std::get_if<doc::path_seg::Cubic>(&s))
      out.push_back({K::CubicTo, {fonts::Point{c->x1, c->y1}, fonts::Point{c->x2, c->y2}, fonts::Point{c->x, c->y}}});
    else
      out.push_back({K::Close, {}});
  }
  return out;
}

}  // namespace

void Exporter::draw(writer::Surface& s, const display::Draw& item) {
  using D = display::Draw;
  std::visit(
      [&](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, D::Glyphs>) {
          glyphs(s, *it.face, it.glyphs, it.color, it.size, it.alpha, it.synth_bold != 0, it.synth_italic != 0, it.text,
                 it.glyph_text);
          if (it.link && !it.glyphs.empty()) {
            const auto& first = it.glyphs.front();
            const auto& last = it.glyphs.back();
            float adv = static_cast<float>(it.face->advance(last.gid) * it.size / std::max(it.face->units_per_em, 1.0));
            add_link(std::min(first.x, last.x), first.y - 0.85f * it.size, std::max(first.x, last.x) + adv,
                     first.y + 0.25f * it.size, *it.link, it.size);
          }
        } else if constexpr (std::is_same_v<T, D::Fill>) {
          if (auto p = rect_path(it.rect.x, it.rect.y, it.rect.w, it.rect.h)) {
            s.set_stroke(std::nullopt);
            s.set_fill(writer::solid_fill(it.color, clamp_opacity(it.alpha)));
            s.draw_path(*p);
            s.set_fill(std::nullopt);
          }
        } else if constexpr (std::is_same_v<T, D::Line>) {
          line(s, it.x0, it.y0, it.x1, it.y1, it.color, it.style, it.width, it.alpha);
        } else if constexpr (std::is_same_v<T, D::Image>) {
          picture(s, it.rect.x, it.rect.y, it.rect.w, it.rect.h, it.media, it.crop, it.alpha);
        } else if constexpr (std::is_same_v<T, D::Shape>) {
          draw_shape(s, it.kind, it.rect.x, it.rect.y, it.rect.w, it.rect.h, it.corner.has_value(),
                     it.corner.value_or(0), it.fill.has_value(), it.fill.value_or(doc::Rgb{}), it.stroke.has_value(),
                     it.stroke.value_or(doc::Rgb{}), it.stroke_width, it.effects);
        } else if constexpr (std::is_same_v<T, D::Polyline>) {
          writer::PathBuilder b;
          size_t n = 0;
          float lx = 0, ly = 0;
          for (auto [x, y] : it.points) {
            if (!usable(x) || !usable(y)) continue;
            if (n++ == 0)
              b.move_to(x, y);
            else
              b.line_to(x, y);
            lx = x;
            ly = y;
          }
          if (n == 1) b.line_to(lx, ly);
          if (n == 0) return;
          float w = std::isfinite(it.width) ? std::clamp(it.width, 0.25f, 200.0f) : 1.0f;
          s.set_fill(std::nullopt);
          s.set_stroke(writer::solid_stroke(it.color, w, writer::LineCap::Round, writer::LineJoin::Round,
                                            clamp_opacity(it.alpha)));
          s.draw_path(b);
          s.set_stroke(std::nullopt);
        } else if constexpr (std::is_same_v<T, D::Path>) {
          if (!it.fill && !it.stroke) return;
          writer::PathBuilder b;
          append_path(b, seg_elements(it.segs));
          auto p = writer::finish(std::move(b));
          if (!p) return;
          if (it.fill)
            s.set_fill(writer::solid_fill(*it.fill));
          else
            s.set_fill(std::nullopt);
          if (it.stroke) {
            float w = std::isfinite(it.width) && it.width > 0 ? std::clamp(it.width, 0.25f, 200.0f) : 0.75f;
            s.set_stroke(writer::solid_stroke(*it.stroke, w, writer::LineCap::Butt, writer::LineJoin::Miter));
          } else {
            s.set_stroke(std::nullopt);
          }
          s.draw_path(*p);
          s.set_fill(std::nullopt);
          s.set_stroke(std::nullopt);
        } else if constexpr (std::is_same_v<T, D::Group>) {
          for (const auto& c : it.draws) draw(s, c);
        } else if constexpr (std::is_same_v<T, D::Turned>) {
          auto [x, y] = it.origin;
          if (!usable(x) || !usable(y)) return;
          writer::Transform t{1, 0, 0, 1, x, y};
          if (it.turn == display::turn::down) t = {0, 1, -1, 0, x, y};
          if (it.turn == display::turn::up) t = {0, -1, 1, 0, x, y};
          s.push_transform(t);
          for (const auto& c : it.draws) draw(s, c);
          s.pop();
        } else if constexpr (std::is_same_v<T, D::Spun>) {
          auto [cx, cy] = it.centre;
          if (!usable(cx) || !usable(cy)) return;
          geom::Affine m = it.spin.matrix(cx, cy);
          s.push_transform({m.a, m.b, m.c, m.d, m.e, m.f});
          for (const auto& c : it.draws) draw(s, c);
          s.pop();
        } else if constexpr (std::is_same_v<T, D::Clip>) {
          auto p = rect_path(it.rect.x, it.rect.y, it.rect.w, it.rect.h);
          if (!p) return;
          s.push_clip_path(*p, writer::FillRule::NonZero);
          for (const auto& c : it.draws) draw(s, c);
          s.pop();
        } else if constexpr (std::is_same_v<T, D::ArtText>) {
          draw_art(s, it);
        }
        // Formatting marks and their labels are shown on screen only.
      },
      item.v);
}

void Exporter::draw_art(writer::Surface& s, const display::Draw::ArtText& art) {
  namespace wa = display::wordart;
  auto unit = [](float v) { return std::isfinite(v) && v >= 0 && v <= 1 ? v : 1.0f; };
  for (const auto& layer : wa::art_layers(art.outline, *art.effects, art.color, art.alpha)) {
    writer::PathBuilder b;
    append_path(b, layer.path);
    if (b.empty()) continue;
    writer::Paint paint;
    float op = 1;
    if (const auto* solid = std::get_if<wa::Solid>(&layer.paint)) {
      paint = solid->color;
      op = clamp_opacity(solid->alpha);
    } else {
      const auto& g = std::get<wa::Gradient>(layer.paint);
      writer::LinearGradient lg{g.from.first, g.from.second, g.to.first, g.to.second, {}};
      for (const auto& st : g.stops) lg.stops.push_back({unit(st.pos), st.color, unit(st.alpha)});
      paint = std::move(lg);
    }
    if (layer.stroke) {
      float w = std::isfinite(*layer.stroke) ? std::clamp(*layer.stroke, 0.1f, 400.0f) : 0.1f;
      s.set_fill(std::nullopt);
      s.set_stroke(writer::paint_stroke(paint, w, writer::LineCap::Butt, writer::LineJoin::Round, op));
    } else {
      s.set_stroke(std::nullopt);
      s.set_fill(writer::paint_fill(paint, op));
    }
    s.draw_path(b);
    s.set_fill(std::nullopt);
    s.set_stroke(std::nullopt);
  }
}

void Exporter::line(writer::Surface& s, float x0, float y0, float x1, float y1, doc::Rgb color, uint8_t style,
                    float width, float opacity) {
  for (float v : {x0, y0, x1, y1})
    if (!usable(v)) return;
  float w = std::isfinite(width) ? std::clamp(width, 0.1f, 100.0f) : 0.5f;
  float op = clamp_opacity(opacity);
  auto stroke = [&](float sw, writer::LineCap cap, std::vector<float> dash) {
    writer::Stroke st = writer::solid_stroke(color, sw, cap, writer::LineJoin::Miter, op);
    st.dash = std::move(dash);
    s.set_fill(std::nullopt);
    s.set_stroke(st);
  };
  auto segment = [&](float ax, float ay, float bx, float by) {
    writer::PathBuilder b;
    b.move_to(ax, ay);
    b.line_to(bx, by);
    s.draw_path(b);
  };
  switch (style) {
    case display::line_style::dotted:
      stroke(w, writer::LineCap::Butt, {w, 2 * w});
      segment(x0, y0, x1, y1);
      break;
    case display::line_style::dashed:
      stroke(w, writer::LineCap::Butt, {4 * w, 2 * w});
      segment(x0, y0, x1, y1);
      break;
    case display::line_style::double_: {
      float dx = x1 - x0, dy = y1 - y0;
      float d = std::sqrt(dx * dx + dy * dy);
      if (!(d > 0.001f)) d = 0.001f;
      float nx = -dy / d * 0.9f * w, ny = dx / d * 0.9f * w;
      stroke(0.6f * w, writer::LineCap::Butt, {});
      segment(x0 + nx, y0 + ny, x1 + nx, y1 + ny);
      segment(x0 - nx, y0 - ny, x1 - nx, y1 - ny);
      break;
    }
    case display::line_style::wavy: {
      float lo = std::min(x0, x1), hi = std::max(x0, x1);
      if (!(lo < hi) || hi - lo >= 20000) break;
      float a = 1.2f * w;
      if (!(a > 0.8f)) a = 0.8f;
      writer::PathBuilder b;
      b.move_to(lo, y0);
      float x = lo, side = -1;
      while (true) {
        float nx = std::min(x + 2 * a, hi);
        b.quad_to((x + nx) / 2, y0 + side * a, nx, y0);
        side = -side;
        x = nx;
        if (nx >= hi || nx - lo >= 20000) break;
      }
      stroke(0.8f * w, writer::LineCap::Round, {});
      s.draw_path(b);
      break;
    }
    default:
      stroke(w, writer::LineCap::Butt, {});
      segment(x0, y0, x1, y1);
      break;
  }
  s.set_stroke(std::nullopt);
}

}  // namespace folimo::pdf
