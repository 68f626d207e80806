#pragma once
// Plain numbers read and written the way people type them in a language:
// decimal comma or point, digit grouping, signs, currency symbols and codes,
// a trailing percent sign. The locale is an optional tag such as "de-CH";
// geom::numeric_locale_tag gives the system's.

#include <optional>
#include <string>
#include <string_view>

namespace folimo::doc::locale_number {

// The locale's decimal separator: ',' or '.'.
char decimal_separator(const std::optional<std::string_view>& tag);

// The number the text holds in the locale, or none.
std::optional<double> parse_number(std::string_view text, const std::optional<std::string_view>& tag);

// Whole values below 10^15 as integers, others with two decimals in the
// locale's separator; not-finite values as "0".
std::string format_number(const std::optional<std::string_view>& tag, double value);

// The text without currency symbols, currency codes and surrounding white space.
std::string_view strip_currency(std::string_view text);

}  // namespace folimo::doc::locale_number
