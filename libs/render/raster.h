#pragma once
// The vector rasteriser: a canvas that records fills, strokes and layers, then
// rasterises them with Cairo image surfaces, one band or tile per job spread
// over a pool of worker threads that lives for one `finish` only. Pixels stay
// in Cairo's native premultiplied ARGB32 words until `finish` turns them into
// premultiplied RGBA bytes.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "fonts/outline.h"
#include "render/rendered.h"

namespace folimo::render {

using fonts::Point;
// A path of move, line, quadratic, cubic and close elements (64-bit points).
using Path = fonts::OutlinePath;

// An affine map (a, b, c, d, e, f): (x, y) -> (a x + c y + e, b x + d y + f).
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Transform translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  // this × o: `o` applies first.
  Transform then_inner(const Transform& o) const;
  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  double det() const { return a * d - b * c; }
  bool finite() const;
  // None when singular or not finite.
  std::optional<Transform> invert() const;
  bool operator==(const Transform&) const = default;
};
inline Transform operator*(const Transform& l, const Transform& r) { return l.then_inner(r); }

// A box (x0, y0, x1, y1).
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool touches(const Box& o) const { return x1 >= o.x0 && y1 >= o.y0 && x0 <= o.x1 && y0 <= o.y1; }
};

// The bounds of a path; none when it has no points.
std::optional<Box> path_bounds(const Path& path);
// The bounds of a box's four corners under `t`.
Box map_box(const Transform& t, const Box& b);
// A closed rectangle path.
Path rect_path(double x0, double y0, double x1, double y1);

// Premultiplied pixels of the rasteriser, stored in its native 32-bit words
// (alpha in the top byte, then red, green, blue); 1 to 65535 pixels a side.
class Pixmap {
 public:
  // From premultiplied RGBA bytes (width * height * 4); none for a bad size.
  static std::optional<Pixmap> from_premul_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);
  // From straight RGBA bytes, premultiplying each colour byte as (c * a + 127) / 255.
  static std::optional<Pixmap> from_straight_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  // Always set: the pixmap may hold transparency.
  bool transparent() const { return true; }
  // The premultiplied (r, g, b, a) of one pixel.
  std::array<uint8_t, 4> rgba_at(uint32_t x, uint32_t y) const;
  std::vector<uint8_t> to_rgba() const;
  const std::vector<uint32_t>& words() const { return words_; }
  // A copy no larger than the rasteriser's surface limit on either side
  // (the pixmap itself when it fits).
  const Pixmap& fitting() const;

 private:
  static std::optional<Pixmap> from_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba, bool straight);
  Pixmap() = default;
  uint32_t width_ = 0, height_ = 0;
  std::vector<uint32_t> words_;
  struct Fit;
  std::shared_ptr<Fit> fit_;  // the copy that fits a surface, made on first use
};
using SharedPixmap = std::shared_ptr<const Pixmap>;

// Colour channels and alpha, 0..1, not premultiplied.
struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;
};

enum class Extend : uint8_t { Pad, Repeat, Reflect };

struct Stop {
  double offset = 0;
  Color color;
};
struct LinearPaint {
  Point p0, p1;
  std::vector<Stop> stops;
  Extend extend = Extend::Pad;
};
struct RadialPaint {
  Point c0;
  double r0 = 0;
  Point c1;
  double r1 = 0;
  std::vector<Stop> stops;
  Extend extend = Extend::Pad;
};
// A sweep (conic) gradient: angles in radians from the positive x axis
// towards the positive y axis of the paint's space.
struct SweepPaint {
  Point center;
  double start = 0, end = 0;
  std::vector<Stop> stops;
  Extend extend = Extend::Pad;
};
// A pixmap painted through `transform` (pixmap pixels to user space).
struct ImagePaint {
  SharedPixmap pixmap;
  Transform transform;
  bool repeat = false;  // else the edges are padded
  double opacity = 1;
};
using Paint = std::variant<Color, LinearPaint, RadialPaint, SweepPaint, ImagePaint>;

enum class FillRule : uint8_t { NonZero, EvenOdd };
enum class Join : uint8_t { Miter, Round, Bevel };
enum class Cap : uint8_t { Butt, Round, Square };

struct Stroke {
  double width = 1;
  Join join = Join::Round;
  Cap cap = Cap::Round;
  double miter_limit = 4;
  std::vector<double> dash;  // on, off, ...; empty for a solid line
  double dash_offset = 0;
};

// An 8-bit coverage mask placed at an offset from its anchor pixel.
struct Mask {
  uint32_t width = 0, height = 0, stride = 0;
  int32_t ox = 0, oy = 0;
  std::vector<uint8_t> alpha;  // stride * height bytes
};
using SharedMask = std::shared_ptr<const Mask>;

// How a layer is composited onto what lies below it: the Porter-Duff
// operators, then the separable and non-separable blend modes.
enum class Blend : uint8_t {
  Clear,
  Source,
  Destination,
  SourceOver,
  DestinationOver,
  SourceIn,
  DestinationIn,
  SourceOut,
  DestinationOut,
  SourceAtop,
  DestinationAtop,
  Xor,
  Plus,
  Screen,
  Overlay,
  Darken,
  Lighten,
  ColorDodge,
  ColorBurn,
  HardLight,
  SoftLight,
  Difference,
  Exclusion,
  Multiply,
  Hue,
  Saturation,
  Color,
  Luminosity,
};

// The rasteriser's largest surface side in pixels; larger images are tiled.
inline constexpr uint32_t kMaxSurfaceSide = 32767;

// A pixel rectangle of the image.
struct Tile {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Tile&) const = default;
};
// The bands or tiles that cover a width x height image for `workers` workers:
// full-width bands when the width fits a surface, columns of tiles otherwise;
// no tile is larger than kMaxSurfaceSide on either side.
std::vector<Tile> plan_tiles(uint32_t width, uint32_t height, unsigned workers);

// Worker threads for a render: available hardware threads less one, 1 to 8;
// 2 when the system cannot tell.
unsigned default_workers();
unsigned workers_for(unsigned hardware_threads);

class Canvas {
 public:
  // A transparent width x height canvas (each side at least 1); `workers` 0
  // or 1 rasterises on the calling thread.
  Canvas(uint32_t width, uint32_t height, unsigned workers);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }

  void set_transform(const Transform& t) { ctm_ = t; }
  const Transform& transform() const { return ctm_; }
  void set_paint(Paint p);
  void set_fill_rule(FillRule r) { rule_ = r; }
  void set_stroke(Stroke s);

  void fill_path(const Path& path);
  void fill_path(std::shared_ptr<const Path> path);
  void fill_rect(double x0, double y0, double x1, double y1);
  void stroke_path(const Path& path);
  void stroke_path(std::shared_ptr<const Path> path);
  // The current paint through a coverage mask anchored at device pixel (x, y).
  void draw_mask(SharedMask mask, int32_t x, int32_t y);
  // A layer clipped to `clip` (under the current transform and fill rule;
  // none: unclipped), composited with `opacity` and `blend` when popped.
  void push_layer(std::optional<Path> clip, double opacity, Blend blend = Blend::SourceOver);
  void pop_layer();
  size_t open_layers() const { return open_.size(); }

  // Rasterises everything (closing layers left open) into premultiplied RGBA.
  Rendered finish();

  struct Op;

 private:
  void record(bool stroke, std::shared_ptr<const Path> path);
  void grow_open(const Box& b);

  uint32_t width_, height_;
  unsigned workers_;
  Transform ctm_;
  FillRule rule_ = FillRule::NonZero;
  uint32_t paint_ = 0, stroke_ = 0;
  std::vector<Paint> paints_;
  std::vector<Stroke> strokes_;
  std::vector<Op> ops_;
  std::vector<size_t> open_;  // indexes of open layer pushes
};

}  // namespace folimo::render
