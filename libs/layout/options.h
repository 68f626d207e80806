#pragma once
// Small settings that page layout hands to paragraph layout, and the view and
// digit-shape modes a layout is made under.

#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/vocab.h"

namespace folimo::layout {

// The proofing preferences: whether proofing is on, then the checker's options.
struct ProofOptions {
  bool enabled = true;
  bool ignore_uppercase = false;
  bool ignore_numbers = false;
  bool ignore_internet = false;
  bool operator==(const ProofOptions&) const = default;
};

// The view a layout is made for. Read, outline and plain view are the
// continuous views; outline and plain view are endless (one page).
enum class ViewMode : uint8_t { print, web, draft, read, outline, plain };

bool is_continuous(ViewMode v);
bool is_endless(ViewMode v);

// Which digit shapes are shown.
enum class NumeralMode : uint8_t { arabic = 0, hindi = 1, context = 2, system = 3 };

namespace numeral_mode {
// One of "arabic", "hindi", "context", "system", ignoring ASCII case.
std::optional<NumeralMode> parse(std::string_view text);
// A mode that is never `system`: the system mode follows the locale's
// language (Arabic-script languages give hindi digits).
NumeralMode resolve(NumeralMode mode, std::optional<std::string_view> locale);
}  // namespace numeral_mode

}  // namespace folimo::layout

namespace folimo::doc {
FOLIMO_ENUM_NAMES(layout::ViewMode, print, web, draft, read, outline, plain);
FOLIMO_ENUM_NAMES(layout::NumeralMode, arabic, hindi, context, system);
}  // namespace folimo::doc
