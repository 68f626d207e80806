#pragma once
// Overstrike and enclosed-character field instructions as paragraph layout
// draws them: the enclosing shapes named among the arguments, and the other
// non-empty arguments as the pieces drawn over one another.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::layout::math::eq {

enum class Shape : uint8_t { Circle, Square, Triangle, Diamond };

struct Overstrike {
  std::vector<Shape> shapes;
  std::vector<std::string> pieces;
  uint8_t align = 1;  // 0 left, 1 centre, 2 right
};

// None when the instruction is no overstrike field.
std::optional<Overstrike> parse_overstrike(std::string_view instr);

}  // namespace folimo::layout::math::eq
