#include "layout/math/eq.h"

namespace folimo::layout::math::eq {

std::optional<Overstrike> parse_overstrike(std::string_view) { return std::nullopt; }

}  // namespace folimo::layout::math::eq
