#pragma once
// Where the main window was and how large, tracked every frame and stored in
// "ui.json", and the fitting of a remembered window onto a smaller monitor.

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "toolkit/viewport.h"

namespace folimo::ui {

inline constexpr float kMinWindowWidth = 760;
inline constexpr float kMinWindowHeight = 480;
inline constexpr float kMaxWindowSize = 16384;
inline constexpr float kMaxCoordinate = 32768;
inline constexpr float kFitMargin = 96;  // kept free around a fitted window, 48 a side
inline constexpr float kEdgeMargin = 48;

struct WindowGeometry {
  std::optional<toolkit::Vec2> position;  // top-left of the inner rectangle
  float width = 0;
  float height = 0;
  bool maximized = false;
  std::optional<toolkit::Vec2> monitor;  // monitor size when taken
  bool operator==(const WindowGeometry&) const = default;
};

namespace window_geometry {

// A length greater than zero and finite.
bool positive_size(float v);
// A coordinate finite and at most 32768 in magnitude.
bool usable_coordinate(float v);

// The geometry to store for this frame; `fallback` is the drawing area's size.
std::optional<WindowGeometry> track(const std::optional<WindowGeometry>& previous, const toolkit::ViewportInfo& vp,
                                    toolkit::Vec2 fallback);
// (outer position, inner size) when a restored window must be resized and
// centred on its monitor.
std::optional<std::pair<toolkit::Pos2, toolkit::Vec2>> fit_on_monitor(const WindowGeometry& g,
                                                                      const toolkit::ViewportInfo& vp);
// A stored geometry made fit to open a window with, or nothing when its size
// is unusable.
std::optional<WindowGeometry> clean(const WindowGeometry& stored);
// Where to move a window whose stored monitor differs from the current one
// (by more than one point), once the monitor is known; nothing otherwise.
std::optional<toolkit::Pos2> recentre(const WindowGeometry& pending, toolkit::Vec2 monitor);

nlohmann::ordered_json to_json(const WindowGeometry& g);
std::expected<WindowGeometry, std::string> from_json(const nlohmann::json& v);

}  // namespace window_geometry
}  // namespace folimo::ui
