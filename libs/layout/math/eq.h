#pragma once
// Overstrike and enclosed-character field instructions. Their parser belongs
// to the equation engine, which is not in this build yet: no instruction is
// recognised, so such fields show their stored result.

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
  uint8_t align = 0;
};

std::optional<Overstrike> parse_overstrike(std::string_view instr);

}  // namespace folimo::layout::math::eq
