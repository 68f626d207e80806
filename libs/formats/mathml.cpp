#include "formats/mathml.h"

namespace folimo::formats::mathml {

std::optional<Equation> read(const Node&) { return std::nullopt; }

}  // namespace folimo::formats::mathml
