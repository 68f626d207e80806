#pragma once
// Equation layout: an equation tree into glyph runs, rules and caret slots
// in points (origin at the left end of the baseline, y upward), shared
// read-only once built; the paragraph layout places it, the page layout hit
// tests it and the canvas draws its caret.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/math.h"
#include "doc/resolve.h"
#include "fonts/fontdb.h"

namespace folimo::layout::math {

inline constexpr uint32_t kNoCounter = 4294967295u;

using Rgb = doc::Rgb;
// Where an argument lies in the equation tree: (node index, argument index)
// per level from the root.
using MPath = std::vector<std::pair<size_t, size_t>>;

// One drawing item of an equation.
struct MItem {
  struct GlyphAt {
    uint32_t id = 0;
    float x = 0, y = 0;
    bool operator==(const GlyphAt&) const = default;
  };
  struct Glyphs {
    fonts::FaceRef face;
    float size = 0;
    Rgb color{};
    bool synth_bold = false, synth_italic = false;
    std::vector<GlyphAt> glyphs;
    std::string text;
    bool operator==(const Glyphs&) const = default;
  };
  // A filled rectangle; (x, y) its lower-left corner.
  struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    Rgb color{};
    bool operator==(const Rect&) const = default;
  };
  struct Line {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, width = 0;
    Rgb color{};
    bool dotted = false;
    bool operator==(const Line&) const = default;
  };
  // Drawn on screen only, never printed or exported. The inner item is
  // immutable, so sharing it is as good as a copy.
  struct ScreenOnly {
    std::shared_ptr<const MItem> item;
    explicit ScreenOnly(MItem inner);
    bool operator==(const ScreenOnly&) const;
  };
  std::variant<Glyphs, Rect, Line, ScreenOnly> v;

  // The item moved by (dx, dy).
  void shift(float dx, float dy);
  // "Glyphs { face: ..., ... }" and so on.
  std::string debug() const;
  bool operator==(const MItem&) const = default;
};

// A caret position inside an equation.
struct Slot {
  MPath path;
  size_t off = 0;
  float x = 0, y = 0;  // the caret's x and its baseline
  float a = 0, d = 0;  // how far it reaches above and below y
  bool operator==(const Slot&) const = default;
};

// A place inside an equation: the argument's path and the caret offset.
struct SlotHit {
  MPath path;
  size_t offset = 0;
  bool operator==(const SlotHit&) const = default;
};

// A laid-out equation.
struct MathLayout {
  float width = 0, ascent = 0, descent = 0;
  std::vector<MItem> items;
  std::vector<Slot> slots;

  // The slot nearest to a point in equation coordinates (y upward); none
  // without slots.
  const Slot* nearest(float x, float y) const;
  // The nearest slot's place.
  std::optional<SlotHit> hit(float x, float y) const;
  // The slot of a caret position, or the nearest slot of the same argument.
  std::optional<Slot> slot(const MPath& path, size_t off) const;
};

struct MathError {
  std::string text;
  std::string_view message() const { return text; }
};

// The leading part of a row, its number nodes and the caret offset of its
// "#" mark; none when the row has no mark.
struct NumberSplit {
  doc::math::MList lead;
  doc::math::MList number;
  size_t mark = 0;
};
std::optional<NumberSplit> split_number(const doc::math::MList& row);

// Lays out one equation object. Never fails: an empty equation shows a
// screen-only prompt, a missing math font falls back to the text face.
// `counter` numbers the rows of a numbered equation array.
std::expected<std::shared_ptr<const MathLayout>, MathError> layout_equation(
    float width, const doc::math::Math& content, std::string_view linear, const doc::ResolvedChar& rc, bool display,
    const std::optional<doc::math::MathProps>& props, uint32_t& counter);

}  // namespace folimo::layout::math
