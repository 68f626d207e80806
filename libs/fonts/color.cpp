// Colour glyphs: COLR paint graphs and layers walked through FreeType and
// recorded as operations; bitmap strikes placed in font units.
#include "fonts/color.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include "fonts/fontdb.h"
#include "fonts/text.h"

namespace folimo::fonts {
namespace color {

Color resolve_palette(const std::vector<Rgba>& palette, uint16_t index, float alpha) {
  alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
  if (index == 0xFFFF) return Foreground{alpha};
  if (index < palette.size()) {
    Rgba c = palette[index];
    double a = std::round(double(alpha) * c.a);
    c.a = uint8_t(std::clamp(a, 0.0, 255.0));
    return c;
  }
  return Rgba{0, 0, 0, 0};
}

std::vector<Rgba> palette0(std::span<const uint8_t> t) {
  using sfnt::u16;
  using sfnt::u32;
  if (t.size() < 12) return {};
  uint16_t entries = u16(t, 2), palettes = u16(t, 4), records = u16(t, 6);
  if (palettes == 0 || t.size() < 12 + 2 * size_t(palettes)) return {};
  uint32_t at = u32(t, 8);
  if (at == 0 || at > t.size() || t.size() - at < size_t(records) * 4) return {};
  uint16_t first = u16(t, 12);
  if (entries == 0 || size_t(first) + entries > records) return {};
  std::vector<Rgba> out;
  for (size_t i = 0; i < entries; ++i) {
    size_t r = at + (size_t(first) + i) * 4;
    out.push_back({t[r + 2], t[r + 1], t[r], t[r + 3]});
  }
  return out;
}

template <typename T>
void Recorder::push(T&& op) {
  if (ops_.size() >= kMaxOps) {
    overflow_ = true;
    return;
  }
  ops_.push_back(ColorOp{std::forward<T>(op)});
}

void Recorder::push_transform(const Affine& t) { push(ColorOp::PushTransform{t}); }
void Recorder::pop_transform() { push(ColorOp::PopTransform{}); }
void Recorder::push_clip_glyph(uint32_t glyph) {
  if (ops_.size() >= kMaxOps) {
    overflow_ = true;
    return;
  }
  push(ColorOp::PushClip{transformed(face_.glyph_outline(glyph), Affine{1, 0, 0, -1, 0, 0})});
}
void Recorder::push_clip_box(double x0, double y0, double x1, double y1) {
  OutlinePath p = {{PathEl::Kind::MoveTo, {{x0, y0}}},
                   {PathEl::Kind::LineTo, {{x1, y0}}},
                   {PathEl::Kind::LineTo, {{x1, y1}}},
                   {PathEl::Kind::LineTo, {{x0, y1}}},
                   {PathEl::Kind::Close, {}}};
  push(ColorOp::PushClip{std::move(p)});
}
void Recorder::pop_clip() { push(ColorOp::PopClip{}); }
void Recorder::push_layer(uint8_t mode) { push(ColorOp::PushLayer{mode}); }
void Recorder::pop_layer() { push(ColorOp::PopLayer{}); }

std::vector<Stop> Recorder::stops(std::vector<RawStop> raw) const {
  std::vector<Stop> out;
  for (const RawStop& s : raw)
    if (std::isfinite(s.offset)) out.push_back({resolve_palette(palette_, s.index, s.alpha), s.offset});
  std::stable_sort(out.begin(), out.end(), [](const Stop& a, const Stop& b) {
    return text::total_order_key(a.offset) < text::total_order_key(b.offset);
  });
  return out;
}

void Recorder::fill_solid(uint16_t index, float alpha) {
  push(ColorOp::Fill{Solid{resolve_palette(palette_, index, alpha)}});
}
void Recorder::fill_linear(Point p0, Point p1, std::vector<RawStop> s, Extend e) {
  push(ColorOp::Fill{Linear{p0, p1, stops(std::move(s)), e}});
}
void Recorder::fill_radial(Point c0, double r0, Point c1, double r1, std::vector<RawStop> s, Extend e) {
  push(ColorOp::Fill{Radial{c0, r0, c1, r1, stops(std::move(s)), e}});
}
void Recorder::fill_sweep(Point c, double start, double end, std::vector<RawStop> s, Extend e) {
  push(ColorOp::Fill{Sweep{c, start, end, stops(std::move(s)), e}});
}

std::optional<std::vector<ColorOp>> Recorder::finish() && {
  if (overflow_) return std::nullopt;
  int64_t depth = 0;
  for (const ColorOp& op : ops_) {
    std::visit(
        [&](const auto& o) {
          using T = std::decay_t<decltype(o)>;
          if constexpr (std::is_same_v<T, ColorOp::PushTransform> || std::is_same_v<T, ColorOp::PushClip> ||
                        std::is_same_v<T, ColorOp::PushLayer>)
            ++depth;
          else if constexpr (!std::is_same_v<T, ColorOp::Fill>)
            --depth;
        },
        op.op);
    if (depth < 0) return std::nullopt;
  }
  if (depth != 0) return std::nullopt;
  return std::move(ops_);
}

std::optional<ColorGlyphData> bitmap_placement(const Bitmap& bm, double upem) {
  if (bm.width < 1 || bm.width > kMaxBitmapSide || bm.height < 1 || bm.height > kMaxBitmapSide) return std::nullopt;
  size_t need = size_t(bm.width) * bm.height * 4;
  if (bm.format == Bitmap::Format::Mask) return std::nullopt;
  if (bm.format == Bitmap::Format::Bgra && bm.data.size() < need) return std::nullopt;
  if (!std::isfinite(upem) || upem <= 0) return std::nullopt;
  if (!(bm.ppem_x > 0) || !std::isfinite(bm.ppem_x) || !(bm.ppem_y > 0) || !std::isfinite(bm.ppem_y))
    return std::nullopt;
  double sx = upem / bm.ppem_x, sy = upem / bm.ppem_y;
  double left = bm.bearing_x + bm.inner_bearing_x * sx;
  double top = bm.bearing_y + bm.inner_bearing_y * sy + (bm.bottom_left_origin ? bm.height * sy : 0);
  BitmapPlacement at{left, -top, left + bm.width * sx, bm.height * sy - top, bm.width, bm.height, float(bm.ppem_y)};
  for (double v : {at.x0, at.y0, at.x1, at.y1})
    if (!std::isfinite(v)) return std::nullopt;
  if (bm.format == Bitmap::Format::Png) return ColorGlyphData{ColorGlyphData::Png{bm.data, at}};
  return ColorGlyphData{ColorGlyphData::Bgra{std::vector<uint8_t>(bm.data.begin(), bm.data.begin() + long(need)), at}};
}

}  // namespace color

namespace {

std::mutex& ft_lock() {
  static auto* m = new std::mutex();
  return *m;
}
FT_Library ft_library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return lib;
}

// A FreeType face over a face's bytes, for one call.
class FtFace {
 public:
  explicit FtFace(const FontFace& f) {
    std::lock_guard g(ft_lock());
    if (!ft_library()) return;
    auto b = f.bytes();
    if (FT_New_Memory_Face(ft_library(), b.data(), FT_Long(b.size()), FT_Long(f.index), &face_) != 0) face_ = nullptr;
  }
  ~FtFace() {
    std::lock_guard g(ft_lock());
    if (face_) FT_Done_Face(face_);
  }
  FtFace(const FtFace&) = delete;
  FT_Face get() const { return face_; }

 private:
  FT_Face face_ = nullptr;
};

double fixed(FT_Fixed v) { return double(v) / 65536.0; }
Point fixed_point(FT_Vector v) { return {fixed(v.x), fixed(v.y)}; }
constexpr double kPi = 3.14159265358979323846;

Affine around(const Affine& m, double cx, double cy) {
  Affine r = m;
  r.dx = cx - (m.xx * cx + m.xy * cy);
  r.dy = cy - (m.yx * cx + m.yy * cy);
  return r;
}

struct Walker {
  FT_Face face;
  color::Recorder& rec;
  std::set<uint32_t> active;  // COLR glyphs on the current path
  int depth = 0;
  bool error = false;

  std::vector<color::Recorder::RawStop> stops(FT_ColorLine& line) {
    std::vector<color::Recorder::RawStop> out;
    FT_ColorStop s;
    while (out.size() < color::kMaxOps && FT_Get_Colorline_Stops(face, &s, &line.color_stop_iterator))
      out.push_back({float(s.stop_offset) / 16384.0f, s.color.palette_index, float(s.color.alpha) / 16384.0f});
    return out;
  }

  void child(FT_OpaquePaint p) {
    if (error) return;
    if (++depth > 64) {
      error = true;
      return;
    }
    paint(p);
    --depth;
  }

  void transformed(const Affine& t, FT_OpaquePaint p) {
    rec.push_transform(t);
    child(p);
    rec.pop_transform();
  }

  void clip_box_of(uint32_t glyph, bool* pushed) {
    FT_ClipBox box;
    *pushed = false;
    if (!FT_Get_Color_Glyph_ClipBox(face, glyph, &box)) return;
    double xs[] = {box.bottom_left.x / 64.0, box.top_left.x / 64.0, box.top_right.x / 64.0, box.bottom_right.x / 64.0};
    double ys[] = {box.bottom_left.y / 64.0, box.top_left.y / 64.0, box.top_right.y / 64.0, box.bottom_right.y / 64.0};
    rec.push_clip_box(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                      *std::max_element(ys, ys + 4));
    *pushed = true;
  }

  void colr_glyph(uint32_t glyph) {
    FT_OpaquePaint root{nullptr, 0};
    if (!FT_Get_Color_Glyph_Paint(face, glyph, FT_COLOR_NO_ROOT_TRANSFORM, &root)) {
      error = true;
      return;
    }
    if (!active.insert(glyph).second) {
      error = true;  // a cycle
      return;
    }
    bool clipped = false;
    clip_box_of(glyph, &clipped);
    child(root);
    if (clipped) rec.pop_clip();
    active.erase(glyph);
  }

  void paint(FT_OpaquePaint op) {
    FT_COLR_Paint p;
    if (!FT_Get_Paint(face, op, &p)) {
      error = true;
      return;
    }
    switch (p.format) {
      case FT_COLR_PAINTFORMAT_COLR_LAYERS: {
        FT_OpaquePaint layer{nullptr, 0};
        size_t n = 0;
        while (!error && FT_Get_Paint_Layers(face, &p.u.colr_layers.layer_iterator, &layer)) {
          if (++n > color::kMaxOps) {
            error = true;
            break;
          }
          child(layer);
        }
        break;
      }
      case FT_COLR_PAINTFORMAT_SOLID:
        rec.fill_solid(p.u.solid.color.palette_index, float(p.u.solid.color.alpha) / 16384.0f);
        break;
      case FT_COLR_PAINTFORMAT_LINEAR_GRADIENT: {
        auto& g = p.u.linear_gradient;
        rec.fill_linear(fixed_point(g.p0), fixed_point(g.p1), stops(g.colorline), color::Extend(g.colorline.extend));
        break;
      }
      case FT_COLR_PAINTFORMAT_RADIAL_GRADIENT: {
        auto& g = p.u.radial_gradient;
        rec.fill_radial(fixed_point(g.c0), fixed(g.r0), fixed_point(g.c1), fixed(g.r1), stops(g.colorline),
                        color::Extend(g.colorline.extend));
        break;
      }
      case FT_COLR_PAINTFORMAT_SWEEP_GRADIENT: {
        auto& g = p.u.sweep_gradient;
        // Angles come in half turns; recorded in degrees.
        rec.fill_sweep(fixed_point(g.center), fixed(g.start_angle) * 180.0, fixed(g.end_angle) * 180.0,
                       stops(g.colorline), color::Extend(g.colorline.extend));
        break;
      }
      case FT_COLR_PAINTFORMAT_GLYPH:
        rec.push_clip_glyph(p.u.glyph.glyphID);
        child(p.u.glyph.paint);
        rec.pop_clip();
        break;
      case FT_COLR_PAINTFORMAT_COLR_GLYPH:
        colr_glyph(p.u.colr_glyph.glyphID);
        break;
      case FT_COLR_PAINTFORMAT_TRANSFORM: {
        auto& a = p.u.transform.affine;
        transformed({fixed(a.xx), fixed(a.yx), fixed(a.xy), fixed(a.yy), fixed(a.dx), fixed(a.dy)},
                    p.u.transform.paint);
        break;
      }
      case FT_COLR_PAINTFORMAT_TRANSLATE:
        transformed({1, 0, 0, 1, fixed(p.u.translate.dx), fixed(p.u.translate.dy)}, p.u.translate.paint);
        break;
      case FT_COLR_PAINTFORMAT_SCALE: {
        auto& s = p.u.scale;
        transformed(around({fixed(s.scale_x), 0, 0, fixed(s.scale_y), 0, 0}, fixed(s.center_x), fixed(s.center_y)),
                    s.paint);
        break;
      }
      case FT_COLR_PAINTFORMAT_ROTATE: {
        auto& r = p.u.rotate;
        double a = fixed(r.angle) * kPi;
        transformed(
            around({std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0}, fixed(r.center_x), fixed(r.center_y)),
            r.paint);
        break;
      }
      case FT_COLR_PAINTFORMAT_SKEW: {
        auto& s = p.u.skew;
        double ax = fixed(s.x_skew_angle) * kPi, ay = fixed(s.y_skew_angle) * kPi;
        transformed(around({1, std::tan(ay), -std::tan(ax), 1, 0, 0}, fixed(s.center_x), fixed(s.center_y)), s.paint);
        break;
      }
      case FT_COLR_PAINTFORMAT_COMPOSITE:
        rec.push_layer(FT_COLR_COMPOSITE_SRC_OVER);
        child(p.u.composite.backdrop_paint);
        rec.push_layer(uint8_t(p.u.composite.composite_mode));
        child(p.u.composite.source_paint);
        rec.pop_layer();
        rec.pop_layer();
        break;
      default:
        error = true;
        break;
    }
  }
};

std::optional<ColorGlyphData> bitmap_glyph(const FontFace& f, const sfnt::Font& font, FT_Face face, uint32_t glyph,
                                           float size) {
  using sfnt::tag;
  auto len = [&](const char(&t)[5]) { return font.table(tag(t)).value_or(sfnt::Bytes{}).size(); };
  bool strikes = (font.has(tag("sbix")) && len("sbix") >= 8 && len("maxp") >= 6) ||
                 (font.has(tag("CBLC")) && len("CBLC") >= 8 && len("CBDT") >= 4) ||
                 (font.has(tag("EBLC")) && len("EBLC") >= 8 && len("EBDT") >= 4);
  if (!strikes || face->num_fixed_sizes <= 0) return std::nullopt;
  double px = std::isfinite(size) && size > 0 ? std::min(double(size), 4096.0) : 64.0;
  // The smallest strike at least as large as wanted, else the largest.
  int best = -1;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    double ppem = face->available_sizes[i].y_ppem / 64.0;
    if (best < 0) {
      best = i;
      continue;
    }
    double b = face->available_sizes[best].y_ppem / 64.0;
    bool b_ok = b >= px, i_ok = ppem >= px;
    if ((i_ok && (!b_ok || ppem < b)) || (!i_ok && !b_ok && ppem > b)) best = i;
  }
  if (FT_Select_Size(face, best) != 0) return std::nullopt;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0) return std::nullopt;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP) return std::nullopt;
  const FT_Bitmap& b = slot->bitmap;
  color::Bitmap bm;
  bm.width = b.width;
  bm.height = b.rows;
  bm.format = b.pixel_mode == FT_PIXEL_MODE_BGRA ? color::Bitmap::Format::Bgra : color::Bitmap::Format::Mask;
  if (bm.format == color::Bitmap::Format::Bgra && bm.width >= 1 && bm.width <= color::kMaxBitmapSide &&
      bm.height >= 1 && bm.height <= color::kMaxBitmapSide) {
    bm.data.resize(size_t(bm.width) * bm.height * 4);
    for (uint32_t row = 0; row < bm.height; ++row)
      std::memcpy(bm.data.data() + size_t(row) * bm.width * 4, b.buffer + ptrdiff_t(row) * b.pitch, bm.width * 4);
  }
  bm.inner_bearing_x = slot->bitmap_left;
  bm.inner_bearing_y = slot->bitmap_top;
  bm.ppem_x = face->size->metrics.x_ppem;
  bm.ppem_y = face->size->metrics.y_ppem;
  return color::bitmap_placement(bm, f.units_per_em);
}

}  // namespace

bool FontFace::has_color_glyphs() const {
  auto f = font();
  return f && (f->has(sfnt::tag("COLR")) || f->has(sfnt::tag("sbix")) || f->has(sfnt::tag("CBDT")));
}

std::optional<ColorGlyphData> FontFace::color_glyph(uint32_t glyph, float size) const {
  auto font = this->font();
  if (!font) return std::nullopt;
  FtFace ft(*this);
  if (!ft.get()) return std::nullopt;
  auto colr = font->table(sfnt::tag("COLR"));
  if (colr && colr->size() >= 14) {
    color::Recorder rec(*this, color::palette0(font->table_or_empty(sfnt::tag("CPAL"))));
    Walker w{ft.get(), rec, {}, 0, false};
    bool found = false;
    FT_OpaquePaint root{nullptr, 0};
    if (FT_Get_Color_Glyph_Paint(ft.get(), glyph, FT_COLOR_NO_ROOT_TRANSFORM, &root)) {
      found = true;
      // Clip boxes come scaled: one pixel per font unit.
      FT_Set_Char_Size(ft.get(), FT_F26Dot6(units_per_em * 64), 0, 72, 72);
      w.colr_glyph(glyph);
    } else {
      FT_LayerIterator it{0, 0, nullptr};
      FT_UInt layer_glyph = 0, layer_color = 0;
      size_t n = 0;
      while (FT_Get_Color_Glyph_Layer(ft.get(), glyph, &layer_glyph, &layer_color, &it)) {
        found = true;
        if (++n > color::kMaxOps) {
          w.error = true;
          break;
        }
        rec.fill_glyph(layer_glyph, std::nullopt, [&] { rec.fill_solid(uint16_t(layer_color), 1.0f); });
      }
    }
    if (found && !w.error) {
      if (auto ops = std::move(rec).finish()) return ColorGlyphData{ColorGlyphData::Ops{std::move(*ops)}};
    }
  }
  return bitmap_glyph(*this, *font, ft.get(), glyph, size);
}

}  // namespace folimo::fonts
