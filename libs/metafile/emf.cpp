// EMF records (the 32-bit Enhanced Metafile format).
#include <cmath>

#include "base/num.h"
#include "metafile/bytes.h"
#include "metafile/players.h"
#include "metafile/text.h"

namespace folimo::metafile::emf {

namespace {

using bytes::Span;
constexpr uint32_t kSignature = 0x464d4520;
constexpr uint64_t kMaxPoints = 2'000'000;

Rgba colour(uint32_t v) {
  return Rgba{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), 255};
}

void blit(canvas::Canvas& c, Span r, double dx, double dy, double dw, double dh, double sx, double sy, double sw,
          double sh, size_t pairs_a, size_t pairs_b, uint64_t mode) {
  if (!bytes::fits(r, pairs_a, 8) || !bytes::fits(r, pairs_b, 8)) return;
  uint64_t ho = bytes::u32(r, pairs_a), hs = bytes::u32(r, pairs_a + 4);
  uint64_t bo = bytes::u32(r, pairs_b), bs = bytes::u32(r, pairs_b + 4);
  if (bs == 0 || !bytes::fits(r, ho, hs) || !bytes::fits(r, bo, bs)) return;
  bool alpha = (mode & 1) && (mode & 0x10000);
  auto img = dib::decode_clip(r.subspan(ho, hs), r.subspan(bo, bs), alpha, base::sat_cast<int64_t>(sx),
                              base::sat_cast<int64_t>(sy), base::sat_cast<int64_t>(sw), base::sat_cast<int64_t>(sh), dx,
                              dy, dw, dh);
  if (!img) return;
  dib::prepare(*img, mode);
  double x = img->x, y = img->y, w = img->w, h = img->h;
  c.bitmap(x, y, w, h, std::move(*img));
}

}  // namespace

std::expected<Played, Error> parse(std::span<const uint8_t> b) {
  if (b.size() < 44 || bytes::u32(b, 0) != 1 || bytes::u32(b, 40) != kSignature)
    return std::unexpected(error_of(Error::Kind::BadHeader));
  Played out;
  canvas::Canvas& c = out.canvas;
  double dpx = bytes::i32(b, 72), dpy = bytes::i32(b, 76), mmx = bytes::i32(b, 80), mmy = bytes::i32(b, 84);
  bool refs = b.size() >= 88 && dpx > 0 && dpy > 0 && mmx > 0 && mmy > 0;
  if (refs && std::isfinite(dpx / mmx) && std::isfinite(dpy / mmy) && dpx / mmx > 0 && dpy / mmy > 0) {
    c.mapping.pxmm_x = dpx / mmx;
    c.mapping.pxmm_y = dpy / mmy;
  }
  double fl = bytes::i32(b, 24), ft = bytes::i32(b, 28), fr = bytes::i32(b, 32), fb = bytes::i32(b, 36);
  double bl = bytes::i32(b, 8), bt = bytes::i32(b, 12), br = bytes::i32(b, 16), bb = bytes::i32(b, 20);
  if (refs && fr > fl && fb > ft) {
    double kx = dpx / mmx / 100, ky = dpy / mmy / 100;
    constexpr double kPt = 0.028346456692913385;
    out.frame = Frame{kx * fl, ky * ft, kx * (fr - fl), ky * (fb - ft), std::pair{(fr - fl) * kPt, (fb - ft) * kPt}};
  } else if (br > bl && bb > bt) {
    out.frame = Frame{bl, bt, br - bl, bb - bt, std::nullopt};
  }
  uint64_t hs = bytes::u32(b, 4);
  uint64_t pos = hs < 89 ? 88 : hs;
  size_t counted = 0;
  while (pos <= b.size() && b.size() - pos >= 8) {
    uint32_t type = bytes::u32(b, pos);
    uint64_t size = bytes::u32(b, pos + 4);
    if (size < 8 || size % 4 != 0 || size > b.size() - pos || type == 14) break;
    Span r = b.subspan(pos, size);
    auto i32 = [&](size_t off) { return static_cast<double>(bytes::i32(r, off)); };
    auto u32 = [&](size_t off) { return bytes::u32(r, off); };
    auto pts = [&](bool wide) -> std::optional<geom::Pts> {
      if (size < 28) return std::nullopt;
      uint64_t n = u32(24);
      if (n > kMaxPoints) return std::nullopt;
      return bytes::points(r, 28, n, wide);
    };
    switch (type) {
      case 2:
      case 85:
        if (auto p = pts(type == 2); p && !p->empty()) c.bezier((*p)[0], geom::Pts(p->begin() + 1, p->end()));
        break;
      case 3:
      case 86:
        if (auto p = pts(type == 3)) c.poly(*p, true, true, true);
        break;
      case 4:
      case 87:
        if (auto p = pts(type == 4)) c.poly(*p, false, false, true);
        break;
      case 5:
      case 88:
        if (auto p = pts(type == 5)) c.bezier_to(*p);
        break;
      case 6:
      case 89:
        if (auto p = pts(type == 6)) c.line_chain(*p, false, true);
        break;
      case 7:
      case 8:
      case 90:
      case 91: {
        if (size < 28) break;
        uint64_t n = u32(24);
        if (n > kMaxPoints || size < 32 + 4 * n) break;
        std::vector<uint64_t> counts;
        uint64_t total = 0;
        for (uint64_t i = 0; i < n; ++i) {
          counts.push_back(u32(32 + 4 * i));
          total += counts.back();
        }
        if (total > kMaxPoints) break;
        auto p = bytes::points(r, 32 + 4 * n, total, type == 7 || type == 8);
        if (!p) break;
        bool closed = type == 8 || type == 91;
        c.shape(geom::subpaths(*p, counts, closed), closed, true);
        break;
      }
      case 9:
        if (size >= 16) c.mapping.wex = i32(8), c.mapping.wey = i32(12), c.window_ext_set = true;
        break;
      case 10:
        if (size >= 16) c.mapping.wox = i32(8), c.mapping.woy = i32(12);
        break;
      case 11:
        if (size >= 16) c.mapping.vex = i32(8), c.mapping.vey = i32(12), c.viewport_ext_set = true;
        break;
      case 12:
        if (size >= 16) c.mapping.vox = i32(8), c.mapping.voy = i32(12);
        break;
      case 17:
        if (size >= 12) c.mapping.mode = bytes::i32(r, 8);
        break;
      case 19:
        if (size >= 12) c.fill_rule = u32(8) == 2 ? 0 : 1;
        break;
      case 20:
        if (size >= 12) c.suppressed = u32(8) == 11;
        break;
      case 27:
        if (size >= 16) c.move_to(i32(8), i32(12));
        break;
      case 33:
        c.save_dc();
        break;
      case 34:
        if (size >= 12) c.restore_dc(bytes::i32(r, 8));
        break;
      case 35:
      case 36: {
        if (size < 32 || (type == 36 && size < 36)) break;
        canvas::Xform x{bytes::f32(r, 8),  bytes::f32(r, 12), bytes::f32(r, 16),
                        bytes::f32(r, 20), bytes::f32(r, 24), bytes::f32(r, 28)};
        c.modify_world(x, type == 35 ? 4 : u32(32));
        break;
      }
      case 37:
        if (size >= 12) c.select(u32(8));
        break;
      case 38:
        if (size >= 28) c.add_object(canvas::Pen{i32(16), u32(12), colour(u32(24))}, u32(8));
        break;
      case 39:
        if (size >= 20) c.add_object(canvas::Brush{u32(12), colour(u32(16))}, u32(8));
        break;
      case 40:
        if (size >= 12) c.delete_object(u32(8));
        break;
      case 42:
        if (size >= 24) c.shape(geom::ellipse(i32(8), i32(12), i32(16), i32(20)), true, true);
        break;
      case 43:
        if (size >= 24) {
          double l = i32(8), t = i32(12), rr = i32(16), bt2 = i32(20);
          c.poly({{l, t}, {rr, t}, {rr, bt2}, {l, bt2}}, true, true, true);
        }
        break;
      case 44:
        if (size >= 32) c.shape(geom::round_rect(i32(8), i32(12), i32(16), i32(20), i32(24), i32(28)), true, true);
        break;
      case 45:
      case 46:
      case 47:
        if (size >= 40) {
          int kind = type == 45 ? 0 : type == 46 ? 1 : 2;
          c.shape(geom::arc_shape(kind, i32(8), i32(12), i32(16), i32(20), i32(24), i32(28), i32(32), i32(36)),
                  kind != 0, true);
        }
        break;
      case 54:
        if (size >= 16) c.line_chain({{i32(8), i32(12)}}, false, true);
        break;
      case 59:
        c.begin_path();
        break;
      case 60:
        c.end_path();
        break;
      case 61:
        c.close_figure();
        break;
      case 62:
        c.paint_path(true, false);
        break;
      case 63:
        c.paint_path(true, true);
        break;
      case 64:
        c.paint_path(false, true);
        break;
      case 76:
      case 77: {
        if (size < 44) break;
        double dx = i32(24), dy = i32(28), dw = i32(32), dh = i32(36);
        uint32_t rop = u32(40);
        if (canvas::is_fill_rop(rop)) {
          c.fill_rop(dx, dy, dw, dh, rop);
          break;
        }
        double sw = dw, sh = dh;
        if (type == 77) {
          sw = size >= 104 ? i32(100) : 0;
          sh = size >= 108 ? i32(104) : 0;
        }
        blit(c, r, dx, dy, dw, dh, i32(44), i32(48), sw, sh, 84, 92, uint64_t{rop} << 32);
        break;
      }
      case 80: {
        if (size < 72) break;
        double w = i32(40), h = i32(44);
        if (!(w > 0 && h > 0)) break;
        blit(c, r, i32(24), i32(28), w, h, i32(32), i32(36) - i32(68), w, h, 48, 56, uint64_t{0xcc0020} << 32);
        break;
      }
      case 81:
        if (size >= 72)
          blit(c, r, i32(24), i32(28), i32(72), i32(76), i32(32), i32(36), i32(40), i32(44), 48, 56,
               uint64_t{u32(68)} << 32);
        break;
      case 95:
        if (size >= 44) {
          uint32_t style = u32(28);
          double width = (style & 0xf0000) ? static_cast<double>(u32(32)) : 0;
          c.add_object(canvas::Pen{width, u32(36) == 1 ? 5u : (style & 0xF), colour(u32(40))}, u32(8));
        }
        break;
      case 82:  // EXTCREATEFONTINDIRECTW
        if (size >= 104) {
          canvas::Font f{i32(12),          i32(20),
                         u32(28),          bytes::u8(r, 32) != 0,
                         bytes::u8(r, 35), text::from_utf16(r.subspan(40, 64), 32)};
          if (auto z = f.face.find('\0'); z != std::string::npos) f.face.resize(z);
          c.add_object(std::move(f), u32(8));
        }
        break;
      case 22:
        if (size >= 12) c.text_align = u32(8);
        break;
      case 24:
        if (size >= 12) c.text_colour = colour(u32(8));
        break;
      case 83:
      case 84: {  // EXTTEXTOUTA, EXTTEXTOUTW
        if (size < 76) break;
        uint64_t n = u32(44), off = u32(48), dx_off = u32(72);
        bool wide = type == 84;
        if (n > kMaxPoints || !bytes::fits(r, off, wide ? 2 * n : n)) break;
        std::string s =
            wide ? text::from_utf16(r.subspan(off, 2 * n), n) : text::from_8bit(r.subspan(off, n), c.font.charset);
        std::vector<double> dx;
        bool pdy = (u32(52) & 0x2000) != 0;
        if (dx_off != 0 && bytes::fits(r, dx_off, (pdy ? 8 : 4) * n))
          for (uint64_t i = 0; i < n; ++i) dx.push_back(bytes::i32(r, dx_off + (pdy ? 8 : 4) * i));
        c.text(i32(36), i32(40), s, dx);
        break;
      }
      case 114:
        if (size >= 44) {
          uint64_t mode = 1 + uint64_t{bytes::u8(r, 42)} * 256 + ((bytes::u8(r, 43) & 1) ? 65536 : 0);
          blit(c, r, i32(24), i32(28), i32(32), i32(36), i32(44), i32(48), i32(100), i32(104), 84, 92, mode);
        }
        break;
      default:
        break;
    }
    ++counted;
    if (c.truncated) break;
    pos += size;
  }
  if (counted == 0) return std::unexpected(error_of(Error::Kind::NoRecords));
  return out;
}

}  // namespace folimo::metafile::emf
