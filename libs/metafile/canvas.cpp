#include "metafile/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fonts/fontdb.h"
#include "fonts/shape.h"

namespace folimo::metafile::canvas {

std::pair<double, double> Mapping::scale() const {
  auto aniso = [&] { return std::pair{wex != 0 ? vex / wex : 1.0, wey != 0 ? vey / wey : 1.0}; };
  constexpr double twip = 0.017638888888888888;
  switch (mode) {
    case 1:
      return {1, 1};
    case 2:
      return {0.1 * pxmm_x, -0.1 * pxmm_y};
    case 3:
      return {0.01 * pxmm_x, -0.01 * pxmm_y};
    case 4:
      return {0.254 * pxmm_x, -0.254 * pxmm_y};
    case 5:
      return {0.0254 * pxmm_x, -0.0254 * pxmm_y};
    case 6:
      return {twip * pxmm_x, -twip * pxmm_y};
    case 7: {
      auto [sx, sy] = aniso();
      double m = std::isnan(std::abs(sy)) ? std::abs(sx) : std::min(std::abs(sx), std::abs(sy));
      return {std::copysign(m, sx), std::copysign(m, sy)};
    }
    default:
      return aniso();
  }
}

std::pair<double, double> Mapping::device(double x, double y) const {
  double wx = x * m11 + y * m21 + dx, wy = x * m12 + y * m22 + dy;
  auto [sx, sy] = scale();
  return {vox + (wx - wox) * sx, voy + (wy - woy) * sy};
}

geom::Op Canvas::map_op(geom::Op op) const {
  int n = op.kind == geom::Op::Kind::CubicTo ? 3 : op.kind == geom::Op::Kind::Close ? 0 : 1;
  for (int i = 0; i < n; ++i) op.p[i] = mapping.device(op.p[i].first, op.p[i].second);
  return op;
}

void Canvas::add_object(Obj o, std::optional<uint32_t> index) {
  if (index) {
    if (*index >= kMaxObjects) return;
    for (size_t i = objects.size(); i < *index; ++i) free.insert(i);
    if (*index >= objects.size()) objects.resize(*index + 1);
    free.erase(*index);
    objects[*index] = std::move(o);
    return;
  }
  if (!free.empty()) {
    size_t i = *free.begin();
    free.erase(free.begin());
    objects[i] = std::move(o);
  } else if (objects.size() < kMaxObjects) {
    objects.push_back(std::move(o));
  }
}

void Canvas::delete_object(uint32_t index) {
  if (index >= objects.size()) return;
  objects[index].reset();
  free.insert(index);
}

void Canvas::select(uint32_t index) {
  if (index & 0x80000000u) {
    uint32_t s = index & 0x7FFFFFFFu;
    auto solid = [&](uint8_t v) { brush = Brush{0, Rgba{v, v, v, 255}}; };
    switch (s) {
      case 0:
      case 18:
        solid(255);
        break;
      case 1:
        solid(192);
        break;
      case 2:
        solid(128);
        break;
      case 3:
        solid(64);
        break;
      case 4:
        solid(0);
        break;
      case 5:
        brush = Brush{1, Rgba{0, 0, 0, 255}};
        break;
      case 6:
        pen = Pen{0, 0, Rgba{255, 255, 255, 255}};
        break;
      case 7:
      case 19:
        pen = Pen{0, 0, Rgba{0, 0, 0, 255}};
        break;
      case 8:
        pen = Pen{0, 5, Rgba{0, 0, 0, 255}};
        break;
      default:
        break;
    }
    return;
  }
  if (index >= objects.size() || !objects[index]) return;
  if (auto* p = std::get_if<Pen>(&*objects[index]))
    pen = *p;
  else if (auto* b = std::get_if<Brush>(&*objects[index]))
    brush = *b;
  else if (auto* f = std::get_if<Font>(&*objects[index]))
    font = *f;
}

void Canvas::save_dc() {
  if (saved.size() >= kMaxSaved) {
    truncated = true;
    return;
  }
  saved.push_back(Saved{mapping, pen, brush, fill_rule, suppressed});
}

void Canvas::restore_dc(int32_t n) {
  int64_t index;
  if (n < 0) {
    if (-static_cast<int64_t>(n) > static_cast<int64_t>(saved.size())) return;
    index = static_cast<int64_t>(saved.size()) + n;
  } else if (n == 0) {
    return;
  } else {
    index = n - 1;
  }
  if (index >= static_cast<int64_t>(saved.size())) return;
  const Saved s = saved[static_cast<size_t>(index)];
  mapping = s.mapping;
  pen = s.pen;
  brush = s.brush;
  fill_rule = s.fill_rule;
  suppressed = s.suppressed;
  saved.resize(static_cast<size_t>(index));
}

void Canvas::modify_world(const Xform& x, uint32_t mode) {
  Mapping& m = mapping;
  Xform cur{m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
  auto mul = [](const Xform& a, const Xform& b) {  // a then b
    return Xform{a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22,      a.m21 * b.m11 + a.m22 * b.m21,
                 a.m21 * b.m12 + a.m22 * b.m22, a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
  };
  Xform r;
  switch (mode) {
    case 1:
      r = Xform{};
      break;
    case 2:
      r = mul(x, cur);
      break;
    case 3:
      r = mul(cur, x);
      break;
    case 4:
      r = x;
      break;
    default:
      return;
  }
  m.m11 = r.m11, m.m12 = r.m12, m.m21 = r.m21, m.m22 = r.m22, m.dx = r.dx, m.dy = r.dy;
}

void Canvas::move_to(double x, double y) {
  if (in_path) path.push_back(map_op(geom::move(x, y)));
  position = {x, y};
}

void Canvas::line_chain(const geom::Pts& pts, bool fill, bool stroke) {
  geom::Ops ops;
  if (!(in_path && !path.empty())) ops.push_back(geom::move(position.first, position.second));
  for (auto [x, y] : pts) ops.push_back(geom::line(x, y));
  if (!pts.empty()) position = pts.back();
  shape(std::move(ops), fill, stroke);
}

void Canvas::poly(const geom::Pts& pts, bool close, bool fill, bool stroke) {
  if (pts.empty()) return;
  geom::Ops ops{geom::move(pts[0].first, pts[0].second)};
  for (size_t i = 1; i < pts.size(); ++i) ops.push_back(geom::line(pts[i].first, pts[i].second));
  if (close) ops.push_back(geom::close());
  shape(std::move(ops), fill, stroke);
}

void cubics(geom::Ops& out, const geom::Pts& pts, size_t from) {
  for (size_t i = from; i + 2 < pts.size() + 0 && i + 3 <= pts.size(); i += 3)
    out.push_back(geom::Op{geom::Op::Kind::CubicTo, {pts[i], pts[i + 1], pts[i + 2]}});
}

void Canvas::bezier(std::pair<double, double> start, const geom::Pts& pts) {
  geom::Ops ops{geom::move(start.first, start.second)};
  cubics(ops, pts);
  shape(std::move(ops), false, true);
}

void Canvas::bezier_to(const geom::Pts& pts) {
  geom::Ops ops;
  if (!(in_path && !path.empty())) ops.push_back(geom::move(position.first, position.second));
  cubics(ops, pts);
  if (!pts.empty()) position = pts.back();
  shape(std::move(ops), false, true);
}

void Canvas::shape(geom::Ops ops, bool fill, bool stroke) {
  for (auto& op : ops) op = map_op(op);
  if (in_path) {
    for (auto& op : ops) {
      if (path.size() >= kMaxPathOps) break;
      path.push_back(op);
    }
    return;
  }
  draw(std::move(ops), fill, stroke);
}

bool Canvas::charge(uint64_t bytes) {
  if (raws.size() >= kMaxRaws || bytes > kBudget - budget) {
    truncated = true;
    return false;
  }
  budget += bytes;
  return true;
}

void Canvas::draw(geom::Ops ops, bool fill, bool stroke) {
  if (suppressed) return;
  std::optional<Rgba> f;
  if (fill && brush.style == 0) f = brush.colour;
  std::optional<Stroke> s = stroke ? stroke_pen() : std::nullopt;
  if ((!f && !s) || ops.size() < 2) return;
  if (!charge(56 * ops.size())) return;
  raws.push_back(RawPath{s, s ? s->width : 0, std::move(ops), f, fill_rule});
}

void Canvas::close_figure() {
  if (in_path) path.push_back(geom::close());
}

void Canvas::begin_path() {
  in_path = true;
  path.clear();
}

void Canvas::paint_path(bool fill, bool stroke) {
  geom::Ops ops = std::move(path);
  path.clear();
  draw(std::move(ops), fill, stroke);
}

std::optional<Stroke> Canvas::stroke_pen() const {
  if ((pen.style & 0xF) == 5) return std::nullopt;
  auto [sx, sy] = mapping.scale();
  double det = std::sqrt(std::abs(mapping.m11 * mapping.m22 - mapping.m12 * mapping.m21));
  double w = std::abs(pen.width) * det * (std::abs(sx) + std::abs(sy)) / 2;
  if (pen.width == 0) w = 0;
  return Stroke{pen.colour, static_cast<float>(w)};
}

void Canvas::fill_rop(double x, double y, double w, double h, uint32_t rop) {
  if (rop == 0xff0062)
    fill_rect_with(x, y, x + w, y + h, Rgba{255, 255, 255, 255});
  else if (rop == 0xf00021 && brush.style == 0)
    fill_rect_with(x, y, x + w, y + h, brush.colour);
  else if (rop == 0x42)
    fill_rect_with(x, y, x + w, y + h, Rgba{0, 0, 0, 255});
}

void Canvas::fill_device(geom::Ops ops, Rgba colour) {
  if (ops.size() < 2 || !charge(56 * ops.size())) return;
  raws.push_back(RawPath{std::nullopt, 0, std::move(ops), colour, 0});
}

void Canvas::text(double x, double y, std::string_view utf8, const std::vector<double>& dx) {
  if (utf8.empty()) return;
  bool bold = font.weight >= 600;
  std::string style = bold && font.italic ? "Bold Italic" : bold ? "Bold" : font.italic ? "Italic" : "Regular";
  fonts::Face face = fonts::FontDb::global().face(font.face.empty() ? "Arial" : font.face, style);
  if (!face || face->units_per_em <= 0) return;
  auto [sx, sy] = mapping.scale();
  double det = std::sqrt(std::abs(mapping.m11 * mapping.m22 - mapping.m12 * mapping.m21));
  double upm = face->units_per_em;
  double cell = face->ascent + face->descent;  // descent is positive below the baseline
  // The em in logical units: a negative height is the em itself, a positive one the cell.
  double em = font.height < 0 ? -font.height : font.height > 0 ? font.height * upm / (cell > 0 ? cell : upm) : 12;
  double k = em * std::abs(sy) * det / upm;  // device units per font unit
  double kx = std::abs(sx) * det;            // device units per logical advance
  if (!std::isfinite(k) || k <= 0) return;
  // Glyphs in visual order, runs laid out left to right.
  std::vector<fonts::ShapedGlyph> glyphs;
  for (const auto& run : fonts::direction_runs(utf8)) {
    auto g = fonts::shape_dir(*face, utf8.substr(run.start, run.end - run.start), {}, fonts::identity_hook, run.rtl);
    glyphs.insert(glyphs.end(), g.begin(), g.end());
  }
  std::vector<double> adv;
  double total = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    double a = i < dx.size() && dx.size() == glyphs.size() ? dx[i] * kx : glyphs[i].x_advance * k;
    adv.push_back(a);
    total += a;
  }
  bool update = (text_align & 1) != 0;
  auto ref = mapping.device(update ? position.first : x, update ? position.second : y);
  double start = 0;
  if ((text_align & 6) == 6)
    start = -total / 2;
  else if ((text_align & 6) == 2)
    start = -total;
  double base = 0;
  if ((text_align & 24) == 0)
    base = face->ascent * k;  // TA_TOP
  else if ((text_align & 24) == 8)
    base = -face->descent * k;  // TA_BOTTOM
  double angle = -font.escapement / 10 * std::numbers::pi / 180;
  double ca = std::cos(angle), sa = std::sin(angle);
  auto at = [&](double u, double v) {  // u along the baseline, v downward from it
    return std::pair{ref.first + u * ca - v * sa, ref.second + u * sa + v * ca};
  };
  double pen_x = start;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    auto outline = fonts::FontDb::global().outline(*face, glyphs[i].glyph_id);
    if (outline && !outline->empty()) {
      geom::Ops ops;
      double ox = pen_x + glyphs[i].x_offset * k, oy = base - glyphs[i].y_offset * k;
      // Outlines come with y pointing down already.
      auto pt = [&](const fonts::Point& p) { return at(ox + p.x * k, oy + p.y * k); };
      fonts::Point last{};
      for (const auto& el : *outline) {
        using PK = fonts::PathEl::Kind;
        switch (el.kind) {
          case PK::MoveTo:
            ops.push_back(geom::Op{geom::Op::Kind::MoveTo, {pt(el.p[0])}});
            break;
          case PK::LineTo:
            ops.push_back(geom::Op{geom::Op::Kind::LineTo, {pt(el.p[0])}});
            break;
          case PK::QuadTo: {  // raised to a cubic
            fonts::Point c1{last.x + 2.0 / 3 * (el.p[0].x - last.x), last.y + 2.0 / 3 * (el.p[0].y - last.y)};
            fonts::Point c2{el.p[1].x + 2.0 / 3 * (el.p[0].x - el.p[1].x),
                            el.p[1].y + 2.0 / 3 * (el.p[0].y - el.p[1].y)};
            ops.push_back(geom::Op{geom::Op::Kind::CubicTo, {pt(c1), pt(c2), pt(el.p[1])}});
            break;
          }
          case PK::CubicTo:
            ops.push_back(geom::Op{geom::Op::Kind::CubicTo, {pt(el.p[0]), pt(el.p[1]), pt(el.p[2])}});
            break;
          case PK::Close:
            ops.push_back(geom::close());
            break;
        }
        if (el.kind == PK::MoveTo || el.kind == PK::LineTo)
          last = el.p[0];
        else if (el.kind == PK::QuadTo)
          last = el.p[1];
        else if (el.kind == PK::CubicTo)
          last = el.p[2];
      }
      fill_device(std::move(ops), text_colour);
      if (truncated) return;
    }
    pen_x += adv[i];
  }
  if (update && kx > 0) {
    auto end = at(pen_x, 0);
    // Back to logical units along x only: the current position moves with the text.
    position.first += (end.first - ref.first) / (sx != 0 ? sx : 1);
  }
}

void Canvas::fill_rect_with(double x0, double y0, double x1, double y1, Rgba colour) {
  geom::Ops ops{geom::move(x0, y0), geom::line(x1, y0), geom::line(x1, y1), geom::line(x0, y1), geom::close()};
  for (auto& op : ops) op = map_op(op);
  if (!charge(280)) return;
  raws.push_back(RawPath{std::nullopt, 0, std::move(ops), colour, 1});
}

void Canvas::bitmap(double x, double y, double w, double h, dib::Decoded img) {
  auto p0 = mapping.device(x, y), p1 = mapping.device(x + w, y + h);
  dib::flip(img, p0.first > p1.first, p0.second > p1.second);
  if (!charge(img.rgba.size())) return;
  raws.push_back(RawBitmap{std::move(img.rgba), img.width, img.height, std::min(p0.first, p1.first),
                           std::min(p0.second, p1.second), std::abs(p1.first - p0.first),
                           std::abs(p1.second - p0.second)});
}

}  // namespace folimo::metafile::canvas
