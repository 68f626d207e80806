#pragma once
// Regional defaults: the paper of new documents, the measurement system and
// the decimal separator, from a locale tag or the locale environment.
// Nothing here is stored in documents.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "geom/geom.h"

namespace folimo::geom {

// Reads an environment variable by name: none when unset or not valid text.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;
// The operating system's preferred locale tag, or none.
using PreferredLocale = std::function<std::optional<std::string>()>;

// A named paper size in points.
struct PaperSize {
  std::string_view name;
  float w;
  float h;
  friend bool operator==(const PaperSize&, const PaperSize&) = default;
};

struct Region {
  std::string language;          // primary language subtag, lower case ("en")
  std::string country;           // region subtag, upper case ("US", "419"), or empty
  std::optional<bool> letter;    // paper override: Letter (true) or A4 (false)
  std::optional<bool> imperial;  // measurement override

  // The region of a locale tag such as "en_US.UTF-8", "de-CH" or "es-419",
  // without overrides. Unreadable tags, "C" and "POSIX" give en-US.
  static Region from_tag(std::string_view tag);

  // The system region from the locale variables: LC_ALL alone when usable;
  // else LC_NUMERIC, LANG or the preferred locale, with LC_PAPER and
  // LC_MEASUREMENT as overrides.
  static Region from_locale_vars(const EnvLookup& get, const PreferredLocale& preferred);

  // The region with the paper and measurement overrides of these tags
  // (an absent tag leaves its override as it was).
  Region with_paper_and_measurement(const std::optional<std::string>& paper_tag,
                                    const std::optional<std::string>& measurement_tag) const;

  // "Letter" 612 x 792 or "A4" 595.28 x 841.89.
  PaperSize paper() const;
  // Imperial (true) or metric measurement.
  bool is_imperial() const;
  // The unit lengths are shown in when the user has not chosen one.
  Unit default_unit() const { return is_imperial() ? Unit::inches : Unit::centimeters; }
  // The decimal separator: '.' or ','.
  char decimal() const;

  friend bool operator==(const Region&, const Region&) = default;
};

// The locale tag that numbers follow: LC_ALL when usable, else LC_NUMERIC,
// LANG (each when usable) or the preferred locale; none without any.
std::optional<std::string> numeric_locale_tag(const EnvLookup& get, const PreferredLocale& preferred);

// Whether a locale variable's value names a real locale (not empty, "C",
// "POSIX" or "C.<charset>").
bool usable_locale(std::string_view value);

}  // namespace folimo::geom
