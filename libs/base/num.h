#pragma once
// Numeric helpers: saturating float-to-integer conversion and the shortest
// round-trip text of floating numbers.

#include <cmath>
#include <concepts>
#include <limits>
#include <string>

namespace folimo::base {

// Converts a floating value to an integer type, truncating toward zero:
// out-of-range values become the type's bound and NaN becomes 0 (a plain
// cast is undefined there).
template <std::integral I, std::floating_point F>
constexpr I sat_cast(F v) {
  if (v != v) return 0;  // NaN
  using L = std::numeric_limits<I>;
  // The bounds as F: min() is a power of two (exact); max()+1 is too.
  constexpr F lo = static_cast<F>(L::min());
  constexpr F hi_excl = static_cast<F>(L::max() / 2 + 1) * F(2);
  if (v <= lo) return L::min();
  if (v >= hi_excl) return L::max();
  return static_cast<I>(v);
}

// The shortest decimal text that reads back as the same float, with ".0"
// after an integral value ("36.0", "0.75") and exponent notation for very
// large or very small magnitudes ("1e20", "1.5e-7"). Not-finite values give
// "NaN", "inf" or "-inf"; callers that write JSON write null for them.
std::string f32_text(float v);

// The same for doubles.
std::string f64_text(double v);

}  // namespace folimo::base
