#pragma once
// Small settings that page layout hands to paragraph layout.

#include <cstdint>

namespace folimo::layout {

// The proofing preferences: whether proofing is on, then the checker's options.
struct ProofOptions {
  bool enabled = true;
  bool ignore_uppercase = false;
  bool ignore_numbers = false;
  bool ignore_internet = false;
  bool operator==(const ProofOptions&) const = default;
};

// Which digit shapes are shown.
enum class NumeralMode : uint8_t { Arabic = 0, Hindi = 1, Context = 2, System = 3 };

}  // namespace folimo::layout
