#pragma once
// Units, measures, paper names and plane geometry. Lengths in the model are
// points (1/72 inch) held as float; units exist only for display and input.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace folimo::geom {

// A measurement unit in which the user sees lengths.
enum class Unit { inches, centimeters, millimeters, points, picas };

inline constexpr std::array<Unit, 5> kUnits = {Unit::inches, Unit::centimeters, Unit::millimeters, Unit::points,
                                               Unit::picas};

// Points in one unit.
float points_per_unit(Unit u);
// The suffix written after a number: a double quote for inches, " cm", ...
std::string_view suffix(Unit u);
// The unit's name ("inches", "centimeters", ...), and back.
std::string_view name(Unit u);
std::optional<Unit> unit_from_name(std::string_view s);

// The length `pt` in unit `u` with at most two decimals and no trailing zeros,
// the point written as `sep`: 90 pt in inches is "1.25". Not-finite gives "0".
std::string number(Unit u, char32_t sep, float pt);

// number() followed by the unit's suffix.
std::string format_with(Unit u, char32_t sep, float pt);

// A length typed by the user ("2,5 cm", "1in", "\u22121.5\"") in points; a
// number without unit is in `default_unit`. None when the text is no length.
std::optional<float> parse_measure(std::string_view text, Unit default_unit);

// The standard paper of this size (either orientation, within half a point).
std::optional<std::string_view> paper_name(float w, float h);

// An axis-aligned rectangle in points; y grows downwards.
struct Rect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;

  // Grown by `d` on every side; never inside out, non-finite parts become 0.
  Rect expand(float d) const;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// An affine map x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  friend bool operator==(const Affine&, const Affine&) = default;
};

// Rotation (clockwise degrees as stored) and mirroring of an object.
struct Spin {
  float deg = 0;
  bool flip_h = false;
  bool flip_v = false;

  // True when the object is neither rotated (modulo 360) nor mirrored.
  bool is_identity() const;
  // The map that mirrors and then rotates about (cx, cy).
  Affine matrix(float cx, float cy) const;

  friend bool operator==(const Spin&, const Spin&) = default;
};

// Debug forms: "Rect { x: 1.0, y: 2.0, w: 3.0, h: 4.0 }", "Spin { ... }".
std::string debug_text(const Rect& r);
std::string debug_text(const Spin& s);

}  // namespace folimo::geom
