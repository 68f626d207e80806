#pragma once
// Dictionary order for a language, without an outside collation library:
// letters with diacritics sort with their base letter and only break ties,
// and some languages place letters or letter groups of their own (Swedish
// å ä ö after z, Czech ch after h, Spanish ñ after n).

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::doc::collate {

// Compared field by field; upper and lower case give equal keys.
struct SortKey {
  std::vector<uint32_t> primaries;    // base letters
  std::vector<uint16_t> secondaries;  // one per primary: diacritic classes
  std::string folded;                 // lower-cased, composed text: the last tie-break

  friend auto operator<=>(const SortKey&, const SortKey&) = default;
  friend bool operator==(const SortKey&, const SortKey&) = default;
};

// A letter or letter group that a language places after base letter `base`:
// its primary weight is base * 16 + step.
struct TailorEntry {
  std::string_view text;
  char32_t base;
  uint32_t step;
  uint16_t secondary;
};

// One collation element: its primary weights (none for a combining mark),
// the text it covers and its secondary weight.
struct Elem {
  std::vector<uint32_t> primaries;
  std::string_view text;
  uint16_t secondary = 0;
  bool tailored = false;
  size_t consumed = 0;
};

// The language of a locale tag: the part before the first "_" or "-",
// trimmed, ASCII lower case; empty without a tag.
std::string language(const std::optional<std::string_view>& tag);

// The tailoring of the tag's language (empty for languages without one).
std::span<const TailorEntry> tailoring(const std::optional<std::string_view>& tag);

// The text lower-cased (full mapping) with a letter and one following
// combining mark composed where Unicode has a precomposed letter.
std::string lower_composed(std::string_view text);

// The collation element at the start of `text`; none at the end.
std::optional<Elem> next_elem(std::string_view text, std::span<const TailorEntry> tailoring);

// The key that orders `text` in the tag's language.
SortKey sort_key(std::string_view text, const std::optional<std::string_view>& tag);

// The index heading of `text`: its first letter (or tailored letter group),
// without diacritics unless the language tailors them, first character in
// upper case ("Ch" in Czech). None for a blank text.
std::optional<std::string> heading_letter(std::string_view text, const std::optional<std::string_view>& tag);

}  // namespace folimo::doc::collate
