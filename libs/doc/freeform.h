#pragma once
// Freehand shapes and ink strokes: polylines in the shape's own space.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/vocab.h"

namespace folimo::doc {

FOLIMO_ENUM(InkTool, pen, pencil, highlighter);
// ASCII case ignored, no trimming.
std::optional<InkTool> ink_tool_parse(std::string_view name);

inline constexpr size_t kMaxFreePaths = 256;
inline constexpr size_t kMaxFreePoints = 5000;

using FPoint = std::pair<float, float>;

struct FreePath {
  std::vector<FPoint> pts;
  bool closed = false;
  bool operator==(const FreePath&) const = default;
};

struct Freeform {
  float w = 0;
  float h = 0;
  std::vector<FreePath> paths;
  float alpha = 1;
  std::optional<InkTool> ink;
  std::optional<uint32_t> order;

  // One new open ink stroke, sanitised.
  static Freeform make_ink(InkTool tool, std::vector<FPoint> pts, float w, float h);
  Freeform sanitized() &&;
  // The paths mapped onto a frame.
  std::vector<std::pair<std::vector<FPoint>, bool>> placed(float x, float y, float fw, float fh) const;
  // Shortest distance from a point to the placed paths.
  std::optional<float> distance(float x, float y, float fw, float fh, float px, float py) const;
  bool operator==(const Freeform&) const = default;
};

}  // namespace folimo::doc
