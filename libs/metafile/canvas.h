#pragma once
// The drawing surface both metafile players play onto: a device context in
// the manner of the Windows graphics interface (pen, brush, fill rule,
// mapping modes, world transform, saved states, objects, path bracket) that
// records filled and stroked paths and bitmaps in device space.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "metafile/dib.h"
#include "metafile/geom.h"
#include "metafile/metafile.h"

namespace folimo::metafile::canvas {

inline constexpr size_t kMaxRaws = 200'000;
inline constexpr uint64_t kBudget = 268'435'456;
inline constexpr size_t kMaxPathOps = 2'000'000;
inline constexpr size_t kMaxObjects = 4096;
inline constexpr size_t kMaxSaved = 1024;
inline constexpr double kPxPerMm = 96.0 / 25.4;

struct Pen {
  double width = 0;
  uint32_t style = 0;
  Rgba colour{0, 0, 0, 255};
};
struct Brush {
  uint32_t style = 0;  // 0 solid, 1 hollow
  Rgba colour{255, 255, 255, 255};
};
struct Font {
  double height = 0;      // logical units: negative is the em size, positive the cell height
  double escapement = 0;  // tenths of a degree, counter-clockwise
  uint32_t weight = 400;
  bool italic = false;
  uint8_t charset = 0;
  std::string face;
};
struct Other {};
using Obj = std::variant<Pen, Brush, Font, Other>;

struct RawPath {
  std::optional<Stroke> stroke;  // device width
  double stroke_width = 0;
  geom::Ops ops;
  std::optional<Rgba> fill;
  uint8_t fill_rule = 1;  // 1 even-odd, 0 non-zero
};
struct RawBitmap {
  std::vector<uint8_t> rgba;
  uint32_t width = 0, height = 0;
  double x = 0, y = 0, w = 0, h = 0;
};
using Raw = std::variant<RawPath, RawBitmap>;

struct Mapping {
  double wox = 0, woy = 0, wex = 1, wey = 1, vox = 0, voy = 0, vex = 1, vey = 1;
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  double pxmm_x = kPxPerMm, pxmm_y = kPxPerMm;
  int32_t mode = 1;

  std::pair<double, double> scale() const;
  std::pair<double, double> device(double x, double y) const;
};

struct Saved {
  Mapping mapping;
  Pen pen;
  Brush brush;
  uint8_t fill_rule = 1;
  bool suppressed = false;
};

struct Xform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

class Canvas {
 public:
  std::vector<Raw> raws;
  std::vector<Saved> saved;
  std::vector<std::optional<Obj>> objects;
  std::set<size_t> free;
  geom::Ops path;
  bool in_path = false;
  Mapping mapping;
  uint64_t budget = 0;
  Pen pen;
  Brush brush;
  std::pair<double, double> position{0, 0};
  bool window_ext_set = false, viewport_ext_set = false;
  uint8_t fill_rule = 1;
  bool suppressed = false;
  bool truncated = false;
  Font font;
  Rgba text_colour{0, 0, 0, 255};
  uint32_t text_align = 0;

  geom::Op map_op(geom::Op op) const;
  void add_object(Obj o, std::optional<uint32_t> index);
  void delete_object(uint32_t index);
  void select(uint32_t index);
  void save_dc();
  void restore_dc(int32_t n);
  void modify_world(const Xform& x, uint32_t mode);

  void move_to(double x, double y);
  void line_chain(const geom::Pts& pts, bool fill, bool stroke);
  void poly(const geom::Pts& pts, bool close, bool fill, bool stroke);
  void bezier(std::pair<double, double> start, const geom::Pts& pts);
  void bezier_to(const geom::Pts& pts);
  void shape(geom::Ops ops, bool fill, bool stroke);
  void close_figure();
  void begin_path();
  void end_path() { in_path = false; }
  void paint_path(bool fill, bool stroke);
  std::optional<Stroke> stroke_pen() const;
  void fill_rop(double x, double y, double w, double h, uint32_t rop);
  void fill_rect_with(double x0, double y0, double x1, double y1, Rgba colour);
  void bitmap(double x, double y, double w, double h, dib::Decoded img);
  // Text at a logical reference point in the selected font and text colour,
  // drawn as glyph outlines; `dx` holds logical advances when the record has them.
  void text(double x, double y, std::string_view utf8, const std::vector<double>& dx);

 private:
  void draw(geom::Ops ops, bool fill, bool stroke);
  void fill_device(geom::Ops ops, Rgba colour);
  bool charge(uint64_t bytes);
};

// The raster operations that fill a rectangle instead of drawing a bitmap:
// BLACKNESS, PATCOPY and WHITENESS.
inline bool is_fill_rop(uint32_t rop) { return rop == 0x42 || rop == 0xf00021 || rop == 0xff0062; }

void cubics(geom::Ops& out, const geom::Pts& pts, size_t from = 0);

}  // namespace folimo::metafile::canvas
