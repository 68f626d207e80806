#pragma once
// Connectors: the connection sites of every shape kind, where a site lies on
// a rotated and mirrored shape, the outline of the connector kinds, and the
// rerouting of a group's connectors after its shapes moved.

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "doc/para.h"
#include "geom/geom.h"

namespace folimo::doc::connector {

using Point = std::pair<float, float>;
using Frame = std::array<float, 4>;  // x, y, w, h

struct Route {
  Frame frame{};
  bool flip_h = false;
  bool flip_v = false;
  bool operator==(const Route&) const = default;
};

// Whether the kind is one of the three connector kinds.
bool is_connector(ShapeKind kind);
// The sites of a w x h frame in index order, local coordinates.
std::vector<Point> sites(ShapeKind kind, float w, float h);
// Where site `index` of a shape in `frame`, mirrored and rotated by `spin`, lies.
std::optional<Point> site_point(ShapeKind kind, const Frame& frame, const geom::Spin& spin, uint32_t index);
// The site closest to (px, py): its point, index and distance; the lower index on ties.
std::optional<std::tuple<Point, uint32_t, float>> nearest_site(ShapeKind kind, const Frame& frame,
                                                               const geom::Spin& spin, float px, float py);
// A connector's outline from (0, 0) to (w, h); none for other kinds.
std::optional<std::vector<PathSeg>> connector_segs(ShapeKind kind, float w, float h);
// The frame and flips of a connector drawn from (x1, y1) to (x2, y2).
Route route(float x1, float y1, float x2, float y2);
// Moves every attached connector end of the members to its site; true when any member changed.
bool reroute_group(std::vector<GroupChild>& members);

}  // namespace folimo::doc::connector
