#pragma once
// Office font resolution: a document's font name with bold and italic becomes
// an installed face (or a substitute), and per-face line metrics.

#include <string_view>
#include <utility>

#include "fonts/fontdb.h"

namespace folimo::fonts::word {

struct Resolved {
  FaceRef face;
  bool synthetic_bold = false;    // the caller emboldens the glyphs
  bool synthetic_italic = false;  // the caller slants the glyphs
  bool substituted = false;       // the family came from a substitute list
  bool operator==(const Resolved&) const = default;
};

// Resolves a document font name; never fails, any thread.
Resolved resolve(std::string_view name, bool bold, bool italic);

// The name without a legacy charset suffix (" CYR", " (Arabic)", ...).
std::string_view charset_base_family(std::string_view name);

// (ascent, descent) in design units for line layout, descent positive.
std::pair<double, double> line_metrics(const FontFace& face);

}  // namespace folimo::fonts::word
