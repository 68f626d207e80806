// WMF records (the 16-bit Windows Metafile format).
#include <cmath>

#include "base/num.h"
#include "metafile/bytes.h"
#include "metafile/players.h"
#include "metafile/text.h"

namespace folimo::metafile::wmf {

namespace {

using bytes::Span;
constexpr uint32_t kPlaceableKey = 0x9ac6cdd7;
constexpr uint64_t kMaxPoints = 2'000'000;

void dib_blit(canvas::Canvas& c, Span rec, uint64_t off, uint32_t rop, double dx, double dy, double dw, double dh,
              double sx, double sy, double sw, double sh) {
  if (off > rec.size()) return;
  Span d = rec.subspan(off);
  auto h = dib::Header::read(d);
  if (!h) return;
  uint64_t bits_at = uint64_t{h->table_offset} + 4ull * h->colours;
  if (bits_at > d.size()) return;
  auto img = dib::decode_clip(d.first(bits_at), d.subspan(bits_at), false, base::sat_cast<int64_t>(sx),
                              base::sat_cast<int64_t>(sy), base::sat_cast<int64_t>(sw), base::sat_cast<int64_t>(sh), dx,
                              dy, dw, dh);
  if (!img) return;
  dib::prepare(*img, uint64_t{rop} << 32);
  double x = img->x, y = img->y, w = img->w, hh = img->h;
  c.bitmap(x, y, w, hh, std::move(*img));
}

}  // namespace

std::expected<Played, Error> parse(std::span<const uint8_t> b) {
  Played out;
  canvas::Canvas& c = out.canvas;
  size_t header = 0;
  bool placeable = false;
  double left = 0, top = 0, right = 0, bottom = 0, pw = 0, ph = 0;
  if (bytes::u32(b, 0) == kPlaceableKey) {
    if (b.size() < 14) return std::unexpected(error_of(Error::Kind::BadHeader));
    left = bytes::i16(b, 6), top = bytes::i16(b, 8), right = bytes::i16(b, 10), bottom = bytes::i16(b, 12);
    double inch = b.size() >= 16 ? bytes::u16(b, 14) : 0;
    if (inch == 0) inch = 1440;
    header = 22;
    if (right - left > 0 && bottom - top > 0) {
      placeable = true;
      pw = (right - left) * 72 / inch;
      ph = (bottom - top) * 72 / inch;
      c.mapping.mode = 8;
      c.mapping.wox = left, c.mapping.woy = top;
      c.mapping.wex = right - left, c.mapping.wey = bottom - top;
      c.mapping.vox = 0, c.mapping.voy = 0;
      c.mapping.vex = pw, c.mapping.vey = ph;
    }
  }
  if (!bytes::fits(b, header, 4) || bytes::u16(b, header + 2) < 9)
    return std::unexpected(error_of(Error::Kind::BadHeader));
  uint64_t pos = header + 2ull * bytes::u16(b, header + 2);
  bool auto_viewport = false;
  size_t counted = 0;
  while (pos <= b.size() && b.size() - pos >= 6) {
    uint64_t words = bytes::u32(b, pos);
    uint16_t fn = bytes::u16(b, pos + 4);
    if (words < 3 || words * 2 > b.size() - pos || fn == 0) break;
    Span rec = b.subspan(pos, words * 2);
    Span p = rec.subspan(6);
    auto w = [&](size_t i) { return static_cast<double>(bytes::i16(p, 2 * i)); };
    auto uw = [&](size_t i) { return bytes::u16(p, 2 * i); };
    bool has_first = words >= 4;
    switch (fn) {
      case 0x001E:
        c.save_dc();
        break;
      case 0x0103:
        if (has_first) c.mapping.mode = uw(0);
        break;
      case 0x0104:
        if (has_first) c.suppressed = uw(0) == 11;
        break;
      case 0x0106:
        if (has_first) c.fill_rule = uw(0) == 2 ? 0 : 1;
        break;
      case 0x0127:
        if (has_first) c.restore_dc(bytes::i16(p, 0));
        break;
      case 0x012D:
        if (has_first) {
          uint16_t v = uw(0);
          c.select((v & 0x8000) ? (0x80000000u | (v & 0x7FFF)) : v);
        }
        break;
      case 0x01F0:
        if (has_first) c.delete_object(uw(0));
        break;
      case 0x020B:
        if (words >= 5) c.mapping.wox = w(1), c.mapping.woy = w(0);
        break;
      case 0x020C:
        if (words >= 5) c.mapping.wex = w(1), c.mapping.wey = w(0), c.window_ext_set = true;
        break;
      case 0x020D:
        if (words >= 5) c.mapping.vox = w(1), c.mapping.voy = w(0);
        break;
      case 0x020E:
        if (words >= 5) c.mapping.vex = w(1), c.mapping.vey = w(0), c.viewport_ext_set = true;
        break;
      case 0x0213:
        if (words >= 5) c.line_chain({{w(1), w(0)}}, false, true);
        break;
      case 0x0214:
        if (words >= 5) c.move_to(w(1), w(0));
        break;
      case 0x02FA:
        if (words >= 8) {
          uint32_t col = bytes::u32(p, 6);
          c.add_object(canvas::Pen{w(1), uw(0),
                                   Rgba{static_cast<uint8_t>(col), static_cast<uint8_t>(col >> 8),
                                        static_cast<uint8_t>(col >> 16), 255}},
                       std::nullopt);
        }
        break;
      case 0x02FC:
        if (words >= 6) {
          uint32_t col = bytes::u32(p, 2);
          c.add_object(canvas::Brush{uw(0), Rgba{static_cast<uint8_t>(col), static_cast<uint8_t>(col >> 8),
                                                 static_cast<uint8_t>(col >> 16), 255}},
                       std::nullopt);
        }
        break;
      case 0x02FB: {
        std::string face = p.size() > 18 ? text::from_8bit(p.subspan(18, std::min<size_t>(32, p.size() - 18)), 0) : "";
        canvas::Font f{w(0), w(2), uw(4), bytes::u8(p, 10) != 0, bytes::u8(p, 13), std::move(face)};
        c.add_object(std::move(f), std::nullopt);
        break;
      }
      case 0x0209:
        if (words >= 5) {
          uint32_t col = bytes::u32(p, 0);
          c.text_colour =
              Rgba{static_cast<uint8_t>(col), static_cast<uint8_t>(col >> 8), static_cast<uint8_t>(col >> 16), 255};
        }
        break;
      case 0x012E:
        if (has_first) c.text_align = uw(0);
        break;
      case 0x0521: {  // TEXTOUT: count, string (padded), y, x
        if (!has_first) break;
        uint64_t n = uw(0), at = 2 + ((n + 1) & ~uint64_t{1});
        if (!bytes::fits(p, at, 4)) break;
        c.text(bytes::i16(p, at + 2), bytes::i16(p, at), text::from_8bit(p.subspan(2, n), c.font.charset), {});
        break;
      }
      case 0x0A32: {  // EXTTEXTOUT: y, x, count, options, [rect], string, [dx]
        if (words < 7) break;
        uint64_t n = uw(2), at = 8 + ((uw(3) & 0x0006) ? 8 : 0);
        if (!bytes::fits(p, at, n)) break;
        std::vector<double> dx;
        uint64_t dx_at = at + ((n + 1) & ~uint64_t{1});
        if (bytes::fits(p, dx_at, 2 * n))
          for (uint64_t i = 0; i < n; ++i) dx.push_back(bytes::i16(p, dx_at + 2 * i));
        c.text(w(1), w(0), text::from_8bit(p.subspan(at, n), c.font.charset), dx);
        break;
      }
      case 0x00F7:
      case 0x01F9:
      case 0x0142:
      case 0x06FF:
        c.add_object(canvas::Other{}, std::nullopt);
        break;
      case 0x0324:
      case 0x0325:
        if (has_first)
          if (auto pts = bytes::points(p, 2, uw(0), false)) c.poly(*pts, fn == 0x0324, fn == 0x0324, true);
        break;
      case 0x0538: {
        if (!has_first) break;
        uint64_t n = uw(0);
        if (2 + 2 * n > p.size()) break;
        std::vector<uint64_t> counts;
        uint64_t total = 0;
        for (uint64_t i = 0; i < n; ++i) {
          counts.push_back(uw(1 + i));
          total += counts.back();
        }
        if (total > kMaxPoints) break;
        auto pts = bytes::points(p, 2 + 2 * n, total, false);
        if (!pts) break;
        c.shape(geom::subpaths(*pts, counts, true), true, true);
        break;
      }
      case 0x0418:
      case 0x041B:
        if (words >= 7) {
          double l = w(3), t = w(2), r = w(1), bt = w(0);
          if (fn == 0x0418)
            c.shape(geom::ellipse(l, t, r, bt), true, true);
          else
            c.poly({{l, t}, {r, t}, {r, bt}, {l, bt}}, true, true, true);
        }
        break;
      case 0x061C:
        if (words >= 9) c.shape(geom::round_rect(w(5), w(4), w(3), w(2), w(1), w(0)), true, true);
        break;
      case 0x0817:
      case 0x081A:
      case 0x0830:
        if (words >= 11) {
          int kind = fn == 0x0817 ? 0 : fn == 0x0830 ? 1 : 2;
          c.shape(geom::arc_shape(kind, w(7), w(6), w(5), w(4), w(3), w(2), w(1), w(0)), kind != 0, true);
        }
        break;
      case 0x0940: {
        uint32_t rop = bytes::u32(p, 0);
        if (words > 12) {
          if (canvas::is_fill_rop(rop))
            c.fill_rop(w(7), w(6), w(5), w(4), rop);
          else
            dib_blit(c, rec, 22, rop, w(7), w(6), w(5), w(4), w(3), w(2), w(5), w(4));
        } else {
          c.fill_rop(w(8), w(7), w(6), w(5), rop);
        }
        break;
      }
      case 0x0B41: {
        uint32_t rop = bytes::u32(p, 0);
        if (words > 14) {
          if (canvas::is_fill_rop(rop))
            c.fill_rop(w(9), w(8), w(7), w(6), rop);
          else
            dib_blit(c, rec, 26, rop, w(9), w(8), w(7), w(6), w(5), w(4), w(3), w(2));
        } else {
          c.fill_rop(w(10), w(9), w(8), w(7), rop);
        }
        break;
      }
      case 0x0F43:
        if (words > 4) dib_blit(c, rec, 28, bytes::u32(p, 0), w(10), w(9), w(8), w(7), w(6), w(5), w(4), w(3));
        break;
      default:
        break;
    }
    if (!placeable && !auto_viewport && !c.viewport_ext_set && fn == 0x020C && c.window_ext_set) {
      c.mapping.vex = std::abs(c.mapping.wex);
      c.mapping.vey = std::abs(c.mapping.wey);
      auto_viewport = true;
    }
    ++counted;
    if (c.truncated) break;
    pos += words * 2;
  }
  if (counted == 0) return std::unexpected(error_of(Error::Kind::NoRecords));
  const auto& m = c.mapping;
  auto corners = [&](double x0, double y0, double x1, double y1) -> std::optional<Frame> {
    auto a = m.device(x0, y0), d = m.device(x1, y1);
    Frame f{std::min(a.first, d.first), std::min(a.second, d.second), std::abs(d.first - a.first),
            std::abs(d.second - a.second), std::nullopt};
    if (!(f.ex != 0) || !(f.ey != 0)) return std::nullopt;
    return f;
  };
  if (placeable) {
    if ((m.mode == 7 || m.mode == 8) && !c.viewport_ext_set) {
      out.frame = Frame{0, 0, pw, ph, std::pair{pw, ph}};
    } else if (auto f = corners(left, top, right, bottom)) {
      f->size = std::pair{pw, ph};
      out.frame = f;
    }
  } else if (auto_viewport && !c.viewport_ext_set && (m.mode == 7 || m.mode == 8)) {
    out.frame = Frame{0, 0, m.vex, m.vey, std::nullopt};
  } else if (c.window_ext_set) {
    auto a = m.device(m.wox, m.woy), d = m.device(m.wox + m.wex, m.woy + m.wey);
    out.frame = Frame{std::min(a.first, d.first), std::min(a.second, d.second), std::abs(d.first - a.first),
                      std::abs(d.second - a.second), std::nullopt};
  }
  return out;
}

}  // namespace folimo::metafile::wmf
