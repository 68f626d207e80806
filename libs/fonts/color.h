#pragma once
// Colour glyphs: COLR layers and paint graphs recorded as drawing operations,
// and colour bitmaps from sbix, CBDT and EBDT strikes. Font units throughout;
// operations keep COLR's y-up space, bitmap placements are y down.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "fonts/outline.h"

namespace folimo::fonts {

class FontFace;

namespace color {

// RGBA colour of four bytes.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};
// The text's own colour, with an alpha from 0 to 1.
struct Foreground {
  float alpha = 1;
  bool operator==(const Foreground&) const = default;
};
using Color = std::variant<Foreground, Rgba>;

struct Stop {
  Color color;
  float offset = 0;
  bool operator==(const Stop&) const = default;
};

// COLR extend modes.
enum class Extend : uint8_t { Pad = 0, Repeat = 1, Reflect = 2 };

struct Solid {
  Color color;
  bool operator==(const Solid&) const = default;
};
struct Linear {
  Point p0, p1;
  std::vector<Stop> stops;
  Extend extend = Extend::Pad;
  bool operator==(const Linear&) const = default;
};
struct Radial {
  Point c0;
  double r0 = 0;
  Point c1;
  double r1 = 0;
  std::vector<Stop> stops;
  Extend extend = Extend::Pad;
  bool operator==(const Radial&) const = default;
};
struct Sweep {
  Point center;
  double start_angle = 0, end_angle = 0;  // degrees, counter-clockwise
  std::vector<Stop> stops;
  Extend extend = Extend::Pad;
  bool operator==(const Sweep&) const = default;
};
using Paint = std::variant<Solid, Linear, Radial, Sweep>;

}  // namespace color

// One recorded drawing operation; pushes and pops nest like brackets.
struct ColorOp {
  struct PushTransform {
    Affine t;
    bool operator==(const PushTransform&) const = default;
  };
  struct PopTransform {
    bool operator==(const PopTransform&) const = default;
  };
  struct PushClip {
    OutlinePath path;  // font units, y up
    bool operator==(const PushClip&) const = default;
  };
  struct PopClip {
    bool operator==(const PopClip&) const = default;
  };
  struct PushLayer {
    uint8_t mode = 3;  // COLR composite mode (3 = source over)
    bool operator==(const PushLayer&) const = default;
  };
  struct PopLayer {
    bool operator==(const PopLayer&) const = default;
  };
  struct Fill {
    color::Paint paint;
    bool operator==(const Fill&) const = default;
  };
  std::variant<PushTransform, PopTransform, PushClip, PopClip, PushLayer, PopLayer, Fill> op;
  bool operator==(const ColorOp&) const = default;
};

// Where a bitmap goes: its rectangle in font units (y down), its pixel size and
// the strike's vertical pixels per em.
struct BitmapPlacement {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  uint32_t width = 0, height = 0;
  float ppem = 0;
};

struct ColorGlyphData {
  struct Png {
    std::vector<uint8_t> data;
    BitmapPlacement at;
  };
  struct Bgra {
    std::vector<uint8_t> data;  // width * height * 4 bytes, row by row
    BitmapPlacement at;
  };
  struct Ops {
    std::vector<ColorOp> ops;
  };
  std::variant<Png, Bgra, Ops> v;
};

namespace color {

// Largest number of operations recorded for one glyph.
inline constexpr size_t kMaxOps = 20000;
// Largest bitmap side, in pixels.
inline constexpr uint32_t kMaxBitmapSide = 2048;

// A palette reference resolved against a palette: 0xFFFF is the foreground.
Color resolve_palette(const std::vector<Rgba>& palette, uint16_t index, float alpha);

// Palette 0 of a "CPAL" table; empty when the table is malformed.
std::vector<Rgba> palette0(std::span<const uint8_t> cpal);

// The painter while one glyph is recorded.
class Recorder {
 public:
  Recorder(const FontFace& face, std::vector<Rgba> palette) : face_(face), palette_(std::move(palette)) {}

  void push_transform(const Affine& t);
  void pop_transform();
  void push_clip_glyph(uint32_t glyph);
  void push_clip_box(double x0, double y0, double x1, double y1);
  void pop_clip();
  void push_layer(uint8_t mode);
  void pop_layer();
  // Paints whose colours are palette references still to resolve.
  struct RawStop {
    float offset;
    uint16_t index;
    float alpha;
  };
  void fill_solid(uint16_t index, float alpha);
  void fill_linear(Point p0, Point p1, std::vector<RawStop> stops, Extend e);
  void fill_radial(Point c0, double r0, Point c1, double r1, std::vector<RawStop> stops, Extend e);
  void fill_sweep(Point c, double start, double end, std::vector<RawStop> stops, Extend e);
  // Clip to a glyph, fill (inside an optional transform), unclip.
  template <typename FillFn>
  void fill_glyph(uint32_t glyph, const std::optional<Affine>& t, FillFn fill) {
    push_clip_glyph(glyph);
    if (t) push_transform(*t);
    fill();
    if (t) pop_transform();
    pop_clip();
  }

  // The operation list, or none when it overflowed or does not nest.
  std::optional<std::vector<ColorOp>> finish() &&;

 private:
  void record(ColorOp::Fill&& f);
  template <typename T>
  void push(T&& op);
  std::vector<Stop> stops(std::vector<RawStop> raw) const;

  const FontFace& face_;
  std::vector<Rgba> palette_;
  std::vector<ColorOp> ops_;
  bool overflow_ = false;
};

// A bitmap glyph as the font scaler gives it.
struct Bitmap {
  enum class Format : uint8_t { Bgra, Png, Mask };
  Format format = Format::Mask;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> data;
  double bearing_x = 0, bearing_y = 0;              // font units
  double inner_bearing_x = 0, inner_bearing_y = 0;  // pixels
  bool bottom_left_origin = false;                  // the "sbix" convention
  double ppem_x = 0, ppem_y = 0;
};

// Places a strike bitmap; none when it is too large, a mask, too short or
// placed at a non-finite position.
std::optional<ColorGlyphData> bitmap_placement(const Bitmap& bm, double units_per_em);

}  // namespace color
}  // namespace folimo::fonts
