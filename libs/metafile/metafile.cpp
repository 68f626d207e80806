#include "metafile/metafile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "metafile/bytes.h"
#include "metafile/players.h"

namespace folimo::metafile {

Error error_of(Error::Kind kind) {
  switch (kind) {
    case Error::Kind::NotMetafile:
      return Error{kind, "not a metafile"};
    case Error::Kind::BadHeader:
      return Error{kind, "malformed metafile header"};
    case Error::Kind::NoRecords:
      return Error{kind, "no metafile records"};
  }
  return Error{kind, "not a metafile"};
}

namespace {

using fonts::PathEl;
using K = PathEl::Kind;

int npoints(geom::Op::Kind k) { return k == geom::Op::Kind::CubicTo ? 3 : k == geom::Op::Kind::Close ? 0 : 1; }

K el_kind(geom::Op::Kind k) {
  switch (k) {
    case geom::Op::Kind::MoveTo:
      return K::MoveTo;
    case geom::Op::Kind::LineTo:
      return K::LineTo;
    case geom::Op::Kind::CubicTo:
      return K::CubicTo;
    default:
      return K::Close;
  }
}

// The picture from what a player drew: device space moved and scaled into
// picture coordinates (points).
Picture normalise(Played& played) {
  Picture pic;
  auto& raws = played.canvas.raws;
  double ox = 0, oy = 0, ex = 0, ey = 0, w = 0, h = 0;
  const auto& f = played.frame;
  if (f && std::isfinite(f->ox) && std::isfinite(f->oy) && std::isfinite(f->ex) && std::isfinite(f->ey) && f->ex > 0 &&
      f->ey > 0) {
    ox = f->ox, oy = f->oy, ex = f->ex, ey = f->ey;
    w = f->size ? f->size->first : ex;
    h = f->size ? f->size->second : ey;
  } else {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto see = [&](double x, double y) {
      if (!std::isfinite(x) || !std::isfinite(y)) return;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    };
    for (const auto& r : raws) {
      if (auto* p = std::get_if<canvas::RawPath>(&r)) {
        for (const auto& op : p->ops)
          for (int i = 0; i < npoints(op.kind); ++i) see(op.p[i].first, op.p[i].second);
      } else {
        const auto& b = std::get<canvas::RawBitmap>(r);
        see(b.x, b.y);
        see(b.x + b.w, b.y + b.h);
      }
    }
    if (!std::isfinite(x0)) return pic;
    ox = x0, oy = y0, ex = x1 - x0, ey = y1 - y0, w = ex, h = ey;
  }
  double mx = ex > 0 ? w / ex : 1, my = ey > 0 ? h / ey : 1;
  double a = (mx + my) / 2, d = std::hypot(w, h);
  for (auto& r : raws) {
    if (auto* b = std::get_if<canvas::RawBitmap>(&r)) {
      float x = static_cast<float>((b->x - ox) * mx), y = static_cast<float>((b->y - oy) * my);
      float bw = static_cast<float>(b->w * mx), bh = static_cast<float>(b->h * my);
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(bw) || !std::isfinite(bh)) continue;
      pic.items.push_back(BitmapItem{b->width, b->height, std::move(b->rgba), x, y, bw, bh});
      continue;
    }
    auto& p = std::get<canvas::RawPath>(r);
    PathItem item;
    bool ok = true;
    for (const auto& op : p.ops) {
      PathEl el;
      el.kind = el_kind(op.kind);
      for (int i = 0; i < npoints(op.kind); ++i) {
        float x = static_cast<float>((op.p[i].first - ox) * mx), y = static_cast<float>((op.p[i].second - oy) * my);
        if (!std::isfinite(x) || !std::isfinite(y)) ok = false;
        el.p[i] = {x, y};
      }
      item.path.push_back(el);
    }
    if (!ok || item.path.size() < 2) continue;
    if (p.stroke) {
      double sw = std::isnan(d) ? p.stroke_width * a : std::min(p.stroke_width * a, d);
      float fw = static_cast<float>(sw);
      if (std::isfinite(fw)) item.stroke = Stroke{p.stroke->color, fw};
    }
    if (p.fill) item.fill = Fill{*p.fill, p.fill_rule == 1 ? FillRule::EvenOdd : FillRule::NonZero};
    pic.items.push_back(std::move(item));
  }
  float fw = static_cast<float>(w), fh = static_cast<float>(h);
  pic.width = std::isfinite(fw) ? fw : 0;
  pic.height = std::isfinite(fh) ? fh : 0;
  return pic;
}

}  // namespace

std::expected<Picture, Error> parse(std::span<const uint8_t> b) {
  if (b.size() < 4) return std::unexpected(error_of(Error::Kind::NotMetafile));
  std::expected<Played, Error> played = std::unexpected(error_of(Error::Kind::NotMetafile));
  uint32_t first = bytes::u32(b, 0);
  if (first == 1 && b.size() >= 44) {
    if (bytes::u32(b, 40) != 0x464d4520) return std::unexpected(error_of(Error::Kind::NotMetafile));
    played = emf::parse(b);
  } else if (first == 0x9ac6cdd7) {
    played = wmf::parse(b);
  } else if (b.size() >= 6 && (bytes::u16(b, 0) == 1 || bytes::u16(b, 0) == 2) && bytes::u16(b, 2) == 9 &&
             (bytes::u16(b, 4) == 0x0100 || bytes::u16(b, 4) == 0x0300)) {
    played = wmf::parse(b);
  } else {
    return std::unexpected(error_of(Error::Kind::NotMetafile));
  }
  if (!played) return std::unexpected(played.error());
  return normalise(*played);
}

std::vector<Placed> Picture::place(double x0, double y0, double x1, double y1, std::array<float, 4> crop) const {
  std::vector<Placed> out;
  for (float& c : crop) c = std::isfinite(c) ? std::clamp(c, 0.0f, 0.95f) : 0.0f;
  double vx = std::max(1.0 - crop[0] - crop[2], 0.05), vy = std::max(1.0 - crop[1] - crop[3], 0.05);
  double sx = (x1 - x0) / (vx * width), sy = (y1 - y0) / (vy * height);
  if (!std::isfinite(sx) || !std::isfinite(sy) || !(sx > 0) || !(sy > 0)) return out;
  double ox = x0 - crop[0] * width * sx, oy = y0 - crop[1] * height * sy;
  auto ok = [](double v) { return std::isfinite(v) && std::abs(v) < 1'000'000; };
  out.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (const auto* b = std::get_if<BitmapItem>(&items[i])) {
      double ax = b->x * sx + ox, ay = b->y * sy + oy, bx = (b->x + b->w) * sx + ox, by = (b->y + b->h) * sy + oy;
      PlacedBitmap p{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), i};
      if (ok(p.x0) && ok(p.y0) && ok(p.x1) && ok(p.y1) && p.x1 - p.x0 > 1e-6 && p.y1 - p.y0 > 1e-6) out.push_back(p);
      continue;
    }
    const auto& item = std::get<PathItem>(items[i]);
    PlacedPath p;
    bool open = false;
    fonts::Point start{0, 0};
    double bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
    auto map = [&](fonts::Point q) {
      fonts::Point m{q.x * sx + ox, q.y * sy + oy};
      bx0 = std::min(bx0, m.x), by0 = std::min(by0, m.y), bx1 = std::max(bx1, m.x), by1 = std::max(by1, m.y);
      return m;
    };
    for (const PathEl& el : item.path) {
      switch (el.kind) {
        case K::MoveTo:
          start = el.p[0];
          p.path.push_back(PathEl{K::MoveTo, {map(el.p[0])}});
          open = true;
          break;
        case K::Close:
          if (open) p.path.push_back(PathEl{K::Close, {}});
          open = false;
          break;
        default: {
          if (!open) p.path.push_back(PathEl{K::MoveTo, {map(start)}});
          PathEl m = el;
          int n = el.kind == K::CubicTo ? 3 : el.kind == K::QuadTo ? 2 : 1;
          for (int k = 0; k < n; ++k) m.p[k] = map(el.p[k]);
          p.path.push_back(m);
          open = true;
          break;
        }
      }
    }
    // The control points bound the curves, so their box covers the path.
    if (!(ok(bx0) && ok(by0) && ok(bx1) && ok(by1))) continue;
    p.fill = item.fill;
    if (item.stroke) p.stroke = Stroke{item.stroke->color, static_cast<float>(item.stroke->width * (sx + sy) / 2)};
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace folimo::metafile
