#pragma once
// The COLR table's paint graphs (version 1) and layers (version 0), walked
// into a colour-glyph recorder. FreeType 2.12 as packaged here gives no paint
// graphs, so the table is read directly; variable paints use their default
// values.

#include <cstdint>
#include <span>

#include "fonts/color.h"

namespace folimo::fonts::colr {

enum class Walk : uint8_t {
  NotFound,  // the glyph has neither a paint graph nor layers
  Done,
  Failed,  // malformed data, a cycle or too deep a graph
};

Walk paint_glyph(std::span<const uint8_t> table, uint32_t glyph, color::Recorder& rec);

}  // namespace folimo::fonts::colr
