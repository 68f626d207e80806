#pragma once
// Metafiles written record by record for the tests, and a tiny rasteriser
// that turns a placed picture into a character grid to compare with goldens.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "metafile/metafile.h"

namespace folimo::metafile::test {

struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u16(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  Bytes& u32(uint32_t v) {
    u16(v & 0xFFFF);
    return u16(v >> 16);
  }
  Bytes& i16(int v) { return u16(static_cast<uint16_t>(static_cast<int16_t>(v))); }
  Bytes& i32(int v) { return u32(static_cast<uint32_t>(v)); }
  Bytes& f32(float v) {
    uint32_t u;
    __builtin_memcpy(&u, &v, 4);
    return u32(u);
  }
  Bytes& raw(const std::vector<uint8_t>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
};

// A WMF: optional placeable header, the standard header, records, end.
struct Wmf {
  Bytes out;
  explicit Wmf(bool placeable = false, int l = 0, int t = 0, int r = 0, int bt = 0, int inch = 1440) {
    if (placeable) out.u32(0x9ac6cdd7).u16(0).i16(l).i16(t).i16(r).i16(bt).u16(inch).u32(0).u16(0);
    out.u16(1).u16(9).u16(0x0300).u32(0).u16(0).u32(0).u16(0);
  }
  Wmf& rec(uint16_t fn, std::vector<int> words) {
    out.u32(static_cast<uint32_t>(3 + words.size())).u16(fn);
    for (int w : words) out.i16(w);
    return *this;
  }
  Wmf& rec_bytes(uint16_t fn, const std::vector<uint8_t>& params) {
    out.u32(static_cast<uint32_t>(3 + (params.size() + 1) / 2)).u16(fn).raw(params);
    if (params.size() % 2) out.b.push_back(0);
    return *this;
  }
  std::vector<uint8_t> done() {
    rec(0, {});
    return out.b;
  }
};

// An EMF: header with frame (0.01 mm) and reference device, records, EOF.
struct Emf {
  Bytes out;
  Emf(int fl, int ft, int fr, int fb, int px = 1024, int py = 768, int mmx = 320, int mmy = 240, int bl = 0, int bt = 0,
      int br = 0, int bb = 0) {
    out.u32(1).u32(88).i32(bl).i32(bt).i32(br).i32(bb).i32(fl).i32(ft).i32(fr).i32(fb).u32(0x464d4520);
    out.u32(0x10000).u32(0).u32(0).u16(0).u16(0).u32(0).u32(0).u32(0).i32(px).i32(py).i32(mmx).i32(mmy);
  }
  Emf& rec(uint32_t type, const Bytes& params) {
    out.u32(type).u32(static_cast<uint32_t>(8 + params.b.size())).raw(params.b);
    return *this;
  }
  std::vector<uint8_t> done() {
    rec(14, Bytes{}.u32(0).u32(0).u32(0));
    return out.b;
  }
};

// Rasterises placed items over a w x h grid of unit cells (cell centres
// sampled): '#' filled, 'o' stroked only, '.' empty, letters for bitmaps'
// first colour channel ('W' white, 'K' black, 'R' red, ' ' transparent).
inline std::string raster(const Picture& pic, int w, int h) {
  std::string grid(static_cast<size_t>(w * h), '.');
  auto placed = pic.place(0, 0, w, h, {0, 0, 0, 0});
  for (const auto& pl : placed) {
    if (const auto* b = std::get_if<PlacedBitmap>(&pl)) {
      const auto& item = std::get<BitmapItem>(pic.items[b->index]);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          double cx = x + 0.5, cy = y + 0.5;
          if (cx < b->x0 || cx >= b->x1 || cy < b->y0 || cy >= b->y1) continue;
          size_t px = static_cast<size_t>((cx - b->x0) / (b->x1 - b->x0) * item.width);
          size_t py = static_cast<size_t>((cy - b->y0) / (b->y1 - b->y0) * item.height);
          const uint8_t* p = &item.rgba[4 * (py * item.width + px)];
          char c = p[3] == 0                                     ? ' '
                   : (p[0] == 255 && p[1] == 255 && p[2] == 255) ? 'W'
                   : (p[0] == 0 && p[1] == 0 && p[2] == 0)       ? 'K'
                   : p[0] > 128                                  ? 'R'
                                                                 : 'B';
          if (c != ' ') grid[static_cast<size_t>(y * w + x)] = c;
        }
      continue;
    }
    const auto& p = std::get<PlacedPath>(pl);
    // Flatten into polygons.
    std::vector<std::vector<fonts::Point>> polys;
    fonts::Point cur{};
    for (const auto& el : p.path) {
      switch (el.kind) {
        case fonts::PathEl::Kind::MoveTo:
          polys.push_back({el.p[0]});
          cur = el.p[0];
          break;
        case fonts::PathEl::Kind::LineTo:
          polys.back().push_back(el.p[0]);
          cur = el.p[0];
          break;
        case fonts::PathEl::Kind::CubicTo:
          for (int i = 1; i <= 16; ++i) {
            double t = i / 16.0, u = 1 - t;
            polys.back().push_back(
                {u * u * u * cur.x + 3 * u * u * t * el.p[0].x + 3 * u * t * t * el.p[1].x + t * t * t * el.p[2].x,
                 u * u * u * cur.y + 3 * u * u * t * el.p[0].y + 3 * u * t * t * el.p[1].y + t * t * t * el.p[2].y});
          }
          cur = el.p[2];
          break;
        default:
          break;
      }
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double cx = x + 0.5, cy = y + 0.5;
        int wind = 0, cross = 0;
        double near = 1e9;
        for (const auto& poly : polys)
          for (size_t i = 0; i < poly.size(); ++i) {
            auto a = poly[i], b = poly[(i + 1) % poly.size()];
            if ((a.y <= cy) != (b.y <= cy)) {
              double ix = a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x);
              if (ix > cx) {
                ++cross;
                wind += b.y > a.y ? 1 : -1;
              }
            }
            double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
            double t = l > 0 ? std::clamp(((cx - a.x) * dx + (cy - a.y) * dy) / l, 0.0, 1.0) : 0;
            near = std::min(near, std::hypot(cx - a.x - t * dx, cy - a.y - t * dy));
          }
        bool inside = p.fill && (p.fill->rule == FillRule::EvenOdd ? cross % 2 == 1 : wind != 0);
        char& g = grid[static_cast<size_t>(y * w + x)];
        if (inside)
          g = '#';
        else if (p.stroke && near <= std::max(0.5, p.stroke->width / 2.0))
          g = g == '.' ? 'o' : g;
      }
  }
  std::string rows;
  for (int y = 0; y < h; ++y) rows += grid.substr(static_cast<size_t>(y * w), static_cast<size_t>(w)) + "\n";
  return rows;
}

// Cells that differ between two grids of the same shape.
inline size_t diff(const std::string& a, const std::string& b) {
  size_t n = std::max(a.size(), b.size()) - std::min(a.size(), b.size());
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
  return n;
}

}  // namespace folimo::metafile::test
