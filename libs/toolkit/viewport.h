#pragma once
// What the window system reports about the window this frame: the monitor it
// is on, its content and frame rectangles, and its states. Anything the
// platform does not say stays unknown.

#include <optional>

#include "toolkit/geom.h"

namespace folimo::toolkit {

struct ViewportInfo {
  std::optional<Vec2> monitor_size;
  std::optional<Rect> inner_rect;  // the content area, in points
  std::optional<Rect> outer_rect;  // with the window frame
  std::optional<bool> minimized;
  std::optional<bool> maximized;
  std::optional<bool> fullscreen;

  bool is_minimized() const { return minimized.value_or(false); }
  bool is_maximized() const { return maximized.value_or(false); }
  bool is_fullscreen() const { return fullscreen.value_or(false); }
};

}  // namespace folimo::toolkit
