#pragma once
// The built-in line icons: a table of icons written in a small drawing
// language on a 24 x 24 grid, parsed once into polylines, searched by words
// and rendered at any size and colour.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/props_color.h"
#include "render/rendered.h"

namespace folimo::render {

enum class IconCategory : uint8_t {
  Arrows,
  Communication,
  Office,
  People,
  Nature,
  Weather,
  Shapes,
  Symbols,
  Technology,
  Transport,
};
// "Arrows", "Communication", ...
std::string_view display_name(IconCategory c);

// A flattened sub-path in grid units (x right, y down).
struct Piece {
  std::vector<std::pair<float, float>> points;
  bool closed = false;
  bool fill = false;
  bool operator==(const Piece&) const = default;
};

struct IconLayer {
  bool fill = false;  // else stroked
  std::string_view path;
};

struct Icon {
  std::string_view name;
  std::string_view label;
  std::vector<std::string_view> keywords;
  IconCategory category = IconCategory::Symbols;
  std::vector<IconLayer> layers;

  // The pieces of every layer in order, or "{name}: {error}".
  std::expected<std::vector<Piece>, std::string> parse() const;
  // The parsed pieces of every icon of the table, in table order, built once.
  static const std::vector<std::vector<Piece>>& pieces();
};

// A token of the drawing language.
struct Tok {
  struct Cmd {
    char32_t c;
    bool operator==(const Cmd&) const = default;
  };
  struct Num {
    float v;
    bool operator==(const Num&) const = default;
  };
  std::variant<Cmd, Num> v;
  bool operator==(const Tok&) const = default;
};

namespace icon_lib {

// Every built-in icon, in table order.
const std::vector<Icon>& icons();
// The icon of that exact name.
const Icon* find(std::string_view name);

// Sub-paths of one source text: (points, closed), or the error text.
std::expected<std::vector<std::pair<std::vector<std::pair<float, float>>, bool>>, std::string> parse_source(
    std::string_view source);
std::expected<std::vector<Tok>, std::string> tokens(std::string_view source);

// The icon at size x size pixels (clamped to 8..4096) in the colour.
Rendered render(const Icon& icon, uint32_t size, doc::Rgb color);
// The icons matching every word of the query, in table order.
std::vector<const Icon*> search(std::string_view query, std::optional<IconCategory> category);

}  // namespace icon_lib
}  // namespace folimo::render
