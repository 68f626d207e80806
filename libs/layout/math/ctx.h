#pragma once
// The inside of equation layout: boxes under construction, the style word,
// the layout context and its operations (runs, stretchy glyphs, scripts,
// structures, operators, line breaking).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/math.h"
#include "fonts/math.h"
#include "layout/math/math.h"

namespace folimo::layout::math {

using doc::math::MList;
using doc::math::MNode;
using doc::math::MRun;
using fonts::math::C;

// Atom classes.
enum Cls : uint8_t { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };
inline constexpr uint8_t kNoCls = 255;

// Bounds of one layout.
inline constexpr size_t kMaxRowDepth = 64;
inline constexpr uint64_t kMaxSteps = 200000;
inline constexpr size_t kMaxRows = 1000;
inline constexpr size_t kMaxCols = 64;
inline constexpr float kMinRule = 0.4f;

// The style word: byte 0 display, 1 cramped, 2 upright, 3 script level.
using Style = uint32_t;
inline constexpr Style kDisplay = 1;
inline bool is_display(Style s) { return s & 0xFF; }
inline bool is_cramped(Style s) { return (s >> 8) & 0xFF; }
inline bool is_upright(Style s) { return (s >> 16) & 0xFF; }
inline uint32_t level_of(Style s) { return s >> 24; }
inline Style make_style(bool display, bool cramped, bool upright, uint32_t level) {
  return Style(display) | Style(cramped) << 8 | Style(upright) << 16 | std::min<uint32_t>(level, 2) << 24;
}

// The single glyph a box is, with its top-accent attachment x.
struct OneGlyph {
  fonts::FaceRef face;
  uint32_t id = 0;
  float accent = 0;
};

// A box under construction, in its own coordinates.
struct Bx {
  std::vector<MItem> items;
  std::vector<Slot> slots;
  std::vector<float> carets;
  std::optional<OneGlyph> glyph;
  float width = 0, ascent = 0, descent = 0, italic = 0;
  std::optional<uint8_t> brk;
  bool spacer = false;
  uint8_t left = Ord, right = Ord;

  // Places a child's items and slots at (dx, dy); grows the extents only.
  void put(Bx child, float dx, float dy);
  // A filled rule that raises the extents to cover it.
  void rule(float x, float y, float w, float h, Rgb color);
};

// A part of a laid-out run: an atom, or an "&" alignment mark.
struct RunPart {
  uint8_t kind = 0;  // 0 atom, 1 alignment mark
  Bx box;
};

// (box, alignment group) of a row.
using RowOut = std::vector<std::pair<Bx, size_t>>;

// Inter-atom spacing.
std::vector<std::pair<uint8_t, uint8_t>> classes(const std::vector<Bx>& boxes);
std::vector<float> gaps_between(const std::vector<Bx>& boxes, Style s, float size);
Bx hcat(std::vector<Bx> boxes);
Bx compose(std::vector<Bx> boxes, Style s, float size);

// Floating maximum that ignores a NaN operand.
inline float fmax(float a, float b) { return std::fmax(a, b); }

struct Ctx {
  std::string font;
  MPath path;
  std::vector<size_t> stack;
  fonts::FaceRef face;
  fonts::math::Table math;
  uint64_t steps = 0;
  float upem = 1;
  float size = 10;
  Rgb color{};

  // Sizes and constants.
  float factor(uint32_t level) const;
  float size_of(Style s) const { return size * factor(level_of(s)); }
  // A MATH constant at a style, or `fallback` times the style's size.
  float c(C which, Style s, float fallback) const;
  Bx placeholder(Style s) const;

  // Runs and glyphs.
  Bx glyphs(fonts::FaceRef shape_face, std::string_view text, float size, uint32_t level, Rgb color, bool sb,
            bool si) const;
  Bx glyph_id(fonts::FaceRef f, uint32_t id, Rgb color, float size) const;
  Bx text_atom(fonts::FaceRef f, std::string_view text, float size, uint32_t level, Rgb color, bool sb, bool si,
               const MPath& path, size_t start) const;
  std::vector<RunPart> run_atoms(const MRun& run, Style s, size_t base, const MPath& path) const;
  std::optional<Bx> op_glyph(const Bx& model, char32_t c, Style s) const;

  // Stretching and attaching.
  std::optional<Bx> stretch(const fonts::math::Construction& c, bool vertical, float overlap, float target,
                            float size) const;
  std::optional<Bx> stretch_h(uint32_t glyph, float target, float size) const;
  Bx delimiter(char32_t c, Style s, bool grow, bool match, float height, float depth) const;
  Bx attach(Bx base, std::optional<Bx> sub, std::optional<Bx> sup, Style s, bool one_glyph) const;
  Bx limits(Bx base, std::optional<Bx> lower, std::optional<Bx> upper, Style s, float italic, bool op_rules) const;
  std::pair<Bx, std::vector<float>> stack_rows(std::vector<std::pair<Bx, float>> rows, Style s, float gap,
                                               float min_dist) const;

  // Structures.
  RowOut row(const MList& nodes, Style s, size_t depth, size_t pos);
  Bx arg(const MList& nodes, Style s, size_t depth);
  // Argument k of the node on top of the stack, or a placeholder when empty.
  Bx arg_k(const MList& nodes, size_t k, Style s, size_t depth);
  Bx node(const MNode& n, Style s, size_t depth);
  Bx accent(const doc::math::Acc& a, Style s, size_t depth);
  std::pair<Bx, std::vector<float>> eq_rows(const std::vector<MList>& rows, Style s, size_t depth);
  std::vector<Bx> op_atoms(const MNode& n, Style s, size_t depth);

  // Display equations set on one line or broken into lines.
  Bx break_lines(std::vector<Bx> boxes, float width, const doc::math::MathProps& props);
};

// Slot heights for the slots of `path` that have none: the larger of the
// box's extents and the minimum caret extents of size e.
void fill_slot_heights(Bx& b, const MPath& path, float e);

}  // namespace folimo::layout::math

namespace folimo::layout::math {

// `layout_equation` in a given math face (tests pin a face this way).
std::shared_ptr<const MathLayout> layout_in(const fonts::math::MathFace& mf, float width,
                                            const doc::math::Math& content, std::string_view linear,
                                            const doc::ResolvedChar& rc, bool display,
                                            const doc::math::MathProps& props, uint32_t& counter);

}  // namespace folimo::layout::math
