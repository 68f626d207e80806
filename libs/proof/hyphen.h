#pragma once
// Hyphenation points: where a hyphen may go in the words of a text, from the
// English word list, Liang patterns, exceptions or syllable rules.

#include <cstddef>
#include <string_view>
#include <vector>

#include "proof/lang.h"

namespace folimo::proof::hyphen {

struct HyphenOptions {
  size_t min_word = 5, min_before = 2, min_after = 2;
  bool capitalized = true;
};
using Options = HyphenOptions;

// Character indices (break before the indexed character), ascending.
std::vector<size_t> hyphen_points_in(std::string_view text, const HyphenOptions& options, ProofLang lang);
// Candidate breaks of every word before the options are applied.
std::vector<size_t> word_breaks_in(std::string_view text, ProofLang lang);
std::vector<size_t> heuristic_points(std::u32string_view word);
std::vector<size_t> heuristic_points_pl(std::u32string_view word);

}  // namespace folimo::proof::hyphen

namespace folimo::proof::bg {
std::vector<size_t> points(std::u32string_view word);
}
