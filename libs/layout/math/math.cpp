#include "layout/math/math.h"

namespace folimo::layout::math {

std::optional<SlotHit> MathLayout::hit(float, float) const { return std::nullopt; }

std::expected<std::shared_ptr<const MathLayout>, MathError> layout_equation(float, const doc::math::Math&,
                                                                            std::string_view, const doc::ResolvedChar&,
                                                                            bool,
                                                                            const std::optional<doc::math::MathProps>&,
                                                                            uint32_t&) {
  return std::unexpected(MathError{std::string(kNotAvailable)});
}

}  // namespace folimo::layout::math

namespace folimo::layout::math {

std::optional<std::pair<doc::math::MList, doc::math::MList>> split_number(const doc::math::MList&) {
  return std::nullopt;
}

}  // namespace folimo::layout::math
