#pragma once
// Text art: effects laid on characters (fill, outline, shadow, glow,
// reflection), the warp of a text-art shape, their sanitising and the gallery
// of named text-art styles.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/effects.h"

namespace folimo::doc {

struct GradStop {
  float pos = 0;
  Rgb color;
  float transparency = 0;
  bool operator==(const GradStop&) const = default;
};

struct TextFillNone {
  bool operator==(const TextFillNone&) const = default;
};
struct TextFillSolid {
  Rgb color;
  float transparency = 0;
  bool operator==(const TextFillSolid&) const = default;
};
struct TextFillGradient {
  std::vector<GradStop> stops;
  float angle = 0;
  bool operator==(const TextFillGradient&) const = default;
};

// Tag "type": "none", "solid", "gradient".
struct TextFill {
  std::variant<TextFillNone, TextFillSolid, TextFillGradient> v;

  std::optional<TextFill> sanitized() const;
  // One colour standing for the whole fill.
  std::optional<Rgb> main_color() const;
  std::string_view type() const;
  bool operator==(const TextFill&) const = default;
};

struct TextOutline {
  std::optional<Rgb> color;
  float width = 0;
  float transparency = 0;
  bool operator==(const TextOutline&) const = default;
};

struct Reflection {
  float transparency = 0;
  float size = 0;
  float distance = 0;
  float blur = 0;
  bool operator==(const Reflection&) const = default;
};

struct TextEffects {
  std::optional<TextFill> fill;
  std::optional<TextOutline> outline;
  std::optional<Shadow> shadow;
  std::optional<Glow> glow;
  std::optional<Reflection> reflection;

  // Values present in `other` replace those here, effect by effect.
  void overlay(const TextEffects& other);
  TextEffects sanitized() const;
  bool operator==(const TextEffects&) const = default;
};

// The 41 preset names of ECMA-376 ST_TextShapeType.
extern const std::string_view kWarpPresets[41];
inline constexpr size_t kMaxWarpAdj = 8;

struct TextWarp {
  std::string preset;
  std::vector<std::pair<std::string, int64_t>> adj;

  // Sets one adjustment; invalid names are ignored, values clamped.
  void set_adj(std::string_view name, int64_t value);
  std::optional<int64_t> adj_value(std::string_view name) const;
  std::optional<TextWarp> sanitized() const;
  bool operator==(const TextWarp&) const = default;
};

// A named text-art style built from an OOXML colour-scheme palette.
std::optional<TextEffects> art_style(std::string_view name, const std::vector<Rgb>& palette);

// The default palette: dark 1, light 1, dark 2, light 2, accents 1-6, hyperlink, followed.
const std::vector<Rgb>& default_palette();

}  // namespace folimo::doc
