#pragma once
// Pure string functions on which every Arabic component normalises, cleans,
// splits and compares spellings and renders pattern templates. All are total:
// any input gives a defined result.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexaro::text {

// True for the Arabic combining marks: harakat, tanween, shadda, sukun,
// superscript alef and the Quranic annotation signs. Every function that
// removes, counts or compares marks uses this one test.
bool is_mark(char32_t c);

// Canonical combining class of a character, as used to order stacked marks.
uint16_t combining_class(char32_t c);

// Composed normal form restricted to the Arabic compositions; idempotent, and
// equal to NFC for text inside U+0600..U+06FF. Other scripts pass unchanged.
std::string nfc_arabic(std::string_view s);

// The form of a query word on which lookups run: byte-order mark and outer
// white space removed, composed, tatweel removed.
std::string clean_input(std::string_view s);

// `s` without its marks; tatweel stays.
std::string strip_tashkeel(std::string_view s);

// True when the word without marks is non-empty and made only of Arabic
// letters (alphabetic characters of U+0620..U+06FF).
bool is_arabic_word(std::string_view s);

// A base character with its distinct marks, in ascending code-point order.
struct Cluster {
  char32_t base;
  std::string marks;
  bool operator==(const Cluster&) const = default;
};

// Letter-and-marks clusters; leading marks form a cluster with base U+0000.
std::vector<Cluster> clusters(std::string_view s);

// True when `partial` is `full` with some marks left out (marks compared as
// sets per letter; letters compared exactly).
bool agrees(std::string_view partial, std::string_view full);

// The canonical vowelled form: redundant vowels on alefs and long vowels dropped.
std::string canonical_spelling(std::string_view word);

// Realises a template (digit slots and mark placeholders) with a root; slots
// beyond the root are left out.
std::string render(std::string_view tmpl, std::string_view root);

// The template rendered with the root "12345" and stripped of marks.
std::string template_bare(std::string_view tmpl);

// A weak or hamzated root brought to its dictionary form: a final alef becomes
// waw or yeh by the verb's class and present vowel.
std::string root_normalized_mode(std::string_view root, int64_t type_id, int64_t present_id, bool rule_draft);

}  // namespace lexaro::text
