#include "layout/math/eq.h"

#include "doc/eq.h"

namespace folimo::layout::math::eq {

std::optional<Overstrike> parse_overstrike(std::string_view instr) {
  auto o = doc::eq::parse_overstrike(instr);
  if (!o) return std::nullopt;
  Overstrike out;
  out.align = o->align;
  for (auto& a : o->args) {
    auto s = out.shapes.empty() ? doc::eq::enclose_shape_from_symbol(a) : std::nullopt;
    if (s)
      out.shapes.push_back(Shape(uint8_t(*s)));
    else if (!a.empty())
      out.pieces.push_back(std::move(a));
  }
  return out;
}

}  // namespace folimo::layout::math::eq
