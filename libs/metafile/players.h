#pragma once
// The WMF and EMF players: each plays its records onto a fresh canvas and
// says how large the picture is.

#include <expected>
#include <optional>
#include <span>

#include "metafile/canvas.h"
#include "metafile/metafile.h"

namespace folimo::metafile {

struct Frame {
  double ox = 0, oy = 0, ex = 0, ey = 0;          // device origin and extent
  std::optional<std::pair<double, double>> size;  // Sized frames: the picture size in points
};

struct Played {
  canvas::Canvas canvas;
  std::optional<Frame> frame;
};

Error error_of(Error::Kind kind);

namespace wmf {
std::expected<Played, Error> parse(std::span<const uint8_t> bytes);
}
namespace emf {
std::expected<Played, Error> parse(std::span<const uint8_t> bytes);
}

}  // namespace folimo::metafile
