#pragma once
// Equation layout. The equation engine is not in this build yet: laying out
// an equation reports that it is not available, and paragraph layout shows
// the equation's linear text instead.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/math.h"
#include "doc/resolve.h"

namespace folimo::layout::math {

inline constexpr uint32_t kNoCounter = 4294967295u;
inline constexpr std::string_view kNotAvailable = "equation layout is not available";

// A place inside an equation: the argument slot's path of (node, argument)
// index pairs and the offset within it.
struct SlotHit {
  std::vector<std::pair<size_t, size_t>> path;
  size_t offset = 0;
  bool operator==(const SlotHit&) const = default;
};

// A laid-out equation.
struct MathLayout {
  float width = 0, ascent = 0, descent = 0;

  // The argument slot nearest to a point relative to the baseline origin
  // (y upwards); none while the equation engine is not in this build, since
  // no equation has slots.
  std::optional<SlotHit> hit(float x, float y) const;
};

struct MathError {
  std::string text;
  std::string_view message() const { return text; }
};

// The nodes of one equation-array row and its equation number, when the row
// holds a "#" number marker. The equation engine reads the markers; until it
// is in this build no row carries a number.
std::optional<std::pair<doc::math::MList, doc::math::MList>> split_number(const doc::math::MList& row);

std::expected<std::shared_ptr<const MathLayout>, MathError> layout_equation(
    float width, const doc::math::Math& content, std::string_view linear, const doc::ResolvedChar& rc, bool display,
    const std::optional<doc::math::MathProps>& props, uint32_t& counter);

}  // namespace folimo::layout::math
