#include "fonts/colr.h"

#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "fonts/sfnt.h"

namespace folimo::fonts::colr {
namespace {

using sfnt::Bytes;
using sfnt::i16;
using sfnt::u16;
using sfnt::u32;

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxDepth = 64;

uint32_t u24(Bytes b, size_t at) {
  return at + 3 <= b.size() ? uint32_t(b[at]) << 16 | uint32_t(b[at + 1]) << 8 | b[at + 2] : 0;
}
double f2dot14(Bytes b, size_t at) { return double(i16(b, at)) / 16384.0; }
double fixed(Bytes b, size_t at) { return double(int32_t(u32(b, at))) / 65536.0; }

Affine around(const Affine& m, double cx, double cy) {
  Affine r = m;
  r.dx = cx - (m.xx * cx + m.xy * cy);
  r.dy = cy - (m.yx * cx + m.yy * cy);
  return r;
}

class Walker {
 public:
  Walker(Bytes t, color::Recorder& rec) : t_(t), rec_(rec) {}

  Walk glyph(uint32_t gid) {
    if (t_.size() < 14) return Walk::NotFound;
    if (u16(t_, 0) >= 1 && t_.size() >= 34) {
      if (auto paint = base_paint(gid)) {
        colr_glyph(gid, *paint);
        return failed_ ? Walk::Failed : Walk::Done;
      }
    }
    return layers_v0(gid);
  }

 private:
  bool in(size_t at, size_t n) const { return at <= t_.size() && n <= t_.size() - at; }

  // The paint of a version 1 base glyph (absolute offset).
  std::optional<size_t> base_paint(uint32_t gid) const {
    size_t list = u32(t_, 14);
    if (list == 0 || !in(list, 4)) return std::nullopt;
    size_t n = u32(t_, list);
    if (!in(list + 4, n * 6)) return std::nullopt;
    size_t lo = 0, hi = n;
    while (lo < hi) {
      size_t mid = lo + (hi - lo) / 2;
      size_t r = list + 4 + mid * 6;
      uint16_t g = u16(t_, r);
      if (g < gid) {
        lo = mid + 1;
      } else if (g > gid) {
        hi = mid;
      } else {
        size_t off = u32(t_, r + 2);
        if (off == 0 || !in(list + off, 1)) return std::nullopt;
        return list + off;
      }
    }
    return std::nullopt;
  }

  Walk layers_v0(uint32_t gid) {
    size_t n = u16(t_, 2), base = u32(t_, 4), layers = u32(t_, 8), nlayers = u16(t_, 12);
    if (!in(base, n * 6)) return Walk::NotFound;
    size_t lo = 0, hi = n;
    while (lo < hi) {
      size_t mid = lo + (hi - lo) / 2;
      size_t r = base + mid * 6;
      uint16_t g = u16(t_, r);
      if (g < gid) {
        lo = mid + 1;
      } else if (g > gid) {
        hi = mid;
      } else {
        size_t first = u16(t_, r + 2), count = u16(t_, r + 4);
        if (count == 0) return Walk::NotFound;
        if (first + count > nlayers || !in(layers + first * 4, count * 4)) return Walk::Failed;
        for (size_t i = 0; i < count; ++i) {
          size_t l = layers + (first + i) * 4;
          uint16_t palette = u16(t_, l + 2);
          rec_.fill_glyph(u16(t_, l), std::nullopt, [&] { rec_.fill_solid(palette, 1.0f); });
        }
        return Walk::Done;
      }
    }
    return Walk::NotFound;
  }

  // The clip box of a glyph from the clip list, pushed when there is one.
  bool push_clip_box(uint32_t gid) {
    size_t list = u32(t_, 22);
    if (list == 0 || !in(list, 5)) return false;
    size_t n = u32(t_, list + 1);
    if (!in(list + 5, n * 7)) return false;
    for (size_t i = 0; i < n; ++i) {
      size_t r = list + 5 + i * 7;
      if (gid < u16(t_, r) || gid > u16(t_, r + 2)) continue;
      size_t box = list + u24(t_, r + 4);
      if (!in(box, 9)) return false;
      rec_.push_clip_box(i16(t_, box + 1), i16(t_, box + 3), i16(t_, box + 5), i16(t_, box + 7));
      return true;
    }
    return false;
  }

  void colr_glyph(uint32_t gid, size_t paint) {
    if (!active_.insert(gid).second) {
      failed_ = true;  // a cycle
      return;
    }
    bool clipped = push_clip_box(gid);
    walk(paint);
    if (clipped) rec_.pop_clip();
    active_.erase(gid);
  }

  std::vector<color::Recorder::RawStop> stops(size_t line, bool var) {
    std::vector<color::Recorder::RawStop> out;
    if (!in(line, 3)) {
      failed_ = true;
      return out;
    }
    size_t n = u16(t_, line + 1), size = var ? 10 : 6;
    if (!in(line + 3, n * size)) {
      failed_ = true;
      return out;
    }
    for (size_t i = 0; i < n; ++i) {
      size_t s = line + 3 + i * size;
      out.push_back({float(f2dot14(t_, s)), u16(t_, s + 2), float(f2dot14(t_, s + 4))});
    }
    return out;
  }
  color::Extend extend(size_t line) const {
    uint8_t e = line < t_.size() ? t_[line] : 0;
    return e <= 2 ? color::Extend(e) : color::Extend::Pad;
  }

  void child(size_t at, size_t offset24_at) {
    uint32_t off = u24(t_, offset24_at);
    if (off == 0) {
      failed_ = true;
      return;
    }
    walk(at + off);
  }

  void transformed(const Affine& m, size_t at) {
    rec_.push_transform(m);
    child(at, at + 1);
    rec_.pop_transform();
  }

  void walk(size_t at) {
    if (failed_) return;
    if (!in(at, 1) || ++depth_ > kMaxDepth) {
      failed_ = true;
      return;
    }
    uint8_t format = t_[at];
    // Each format's fixed size, so that reads stay inside the table.
    static constexpr uint8_t kSize[33] = {0,  6,  5,  9, 16, 20, 16, 20, 12, 16, 6,  3, 7,  7,  8,  12, 8,
                                          12, 12, 16, 6, 10, 10, 14, 6,  10, 10, 14, 8, 12, 12, 16, 8};
    if (format == 0 || format > 32 || !in(at, kSize[format])) {
      failed_ = true;
      --depth_;
      return;
    }
    Bytes t = t_;
    switch (format) {
      case 1: {
        size_t n = t[at + 1], first = u32(t, at + 2);
        size_t list = u32(t, 18);
        if (list == 0 || !in(list, 4) || first + n > u32(t, list) || !in(list + 4 + first * 4, n * 4)) {
          failed_ = true;
          break;
        }
        for (size_t i = 0; i < n && !failed_; ++i) {
          size_t off = u32(t, list + 4 + (first + i) * 4);
          walk(list + off);
        }
        break;
      }
      case 2:
      case 3:
        rec_.fill_solid(u16(t, at + 1), float(f2dot14(t, at + 3)));
        break;
      case 4:
      case 5: {
        size_t line = at + u24(t, at + 1);
        auto s = stops(line, format == 5);
        if (!failed_)
          rec_.fill_linear({double(i16(t, at + 4)), double(i16(t, at + 6))},
                           {double(i16(t, at + 8)), double(i16(t, at + 10))}, std::move(s), extend(line));
        break;
      }
      case 6:
      case 7: {
        size_t line = at + u24(t, at + 1);
        auto s = stops(line, format == 7);
        if (!failed_)
          rec_.fill_radial({double(i16(t, at + 4)), double(i16(t, at + 6))}, double(u16(t, at + 8)),
                           {double(i16(t, at + 10)), double(i16(t, at + 12))}, double(u16(t, at + 14)), std::move(s),
                           extend(line));
        break;
      }
      case 8:
      case 9: {
        size_t line = at + u24(t, at + 1);
        auto s = stops(line, format == 9);
        // Angles are stored in half turns; recorded in degrees.
        if (!failed_)
          rec_.fill_sweep({double(i16(t, at + 4)), double(i16(t, at + 6))}, f2dot14(t, at + 8) * 180.0,
                          f2dot14(t, at + 10) * 180.0, std::move(s), extend(line));
        break;
      }
      case 10:
        rec_.push_clip_glyph(u16(t, at + 4));
        child(at, at + 1);
        rec_.pop_clip();
        break;
      case 11: {
        uint16_t gid = u16(t, at + 1);
        if (auto paint = base_paint(gid))
          colr_glyph(gid, *paint);
        else
          failed_ = true;
        break;
      }
      case 12:
      case 13: {
        size_t m = at + u24(t, at + 4);
        if (!in(m, 24)) {
          failed_ = true;
          break;
        }
        transformed(
            {fixed(t, m), fixed(t, m + 4), fixed(t, m + 8), fixed(t, m + 12), fixed(t, m + 16), fixed(t, m + 20)}, at);
        break;
      }
      case 14:
      case 15:
        transformed({1, 0, 0, 1, double(i16(t, at + 4)), double(i16(t, at + 6))}, at);
        break;
      case 16:
      case 17:
      case 18:
      case 19: {
        double sx = f2dot14(t, at + 4), sy = f2dot14(t, at + 6);
        bool centred = format >= 18;
        transformed(around({sx, 0, 0, sy, 0, 0}, centred ? i16(t, at + 8) : 0, centred ? i16(t, at + 10) : 0), at);
        break;
      }
      case 20:
      case 21:
      case 22:
      case 23: {
        double s = f2dot14(t, at + 4);
        bool centred = format >= 22;
        transformed(around({s, 0, 0, s, 0, 0}, centred ? i16(t, at + 6) : 0, centred ? i16(t, at + 8) : 0), at);
        break;
      }
      case 24:
      case 25:
      case 26:
      case 27: {
        double a = f2dot14(t, at + 4) * kPi;
        bool centred = format >= 26;
        transformed(around({std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0}, centred ? i16(t, at + 6) : 0,
                           centred ? i16(t, at + 8) : 0),
                    at);
        break;
      }
      case 28:
      case 29:
      case 30:
      case 31: {
        double ax = f2dot14(t, at + 4) * kPi, ay = f2dot14(t, at + 6) * kPi;
        bool centred = format >= 30;
        transformed(around({1, std::tan(ay), -std::tan(ax), 1, 0, 0}, centred ? i16(t, at + 8) : 0,
                           centred ? i16(t, at + 10) : 0),
                    at);
        break;
      }
      case 32:
        rec_.push_layer(3);  // source over
        child(at, at + 5);
        rec_.push_layer(t[at + 4]);
        child(at, at + 1);
        rec_.pop_layer();
        rec_.pop_layer();
        break;
      default:
        failed_ = true;
    }
    --depth_;
  }

  Bytes t_;
  color::Recorder& rec_;
  std::set<uint32_t> active_;
  int depth_ = 0;
  bool failed_ = false;
};

}  // namespace

Walk paint_glyph(std::span<const uint8_t> table, uint32_t glyph, color::Recorder& rec) {
  return Walker(table, rec).glyph(glyph);
}

}  // namespace folimo::fonts::colr
