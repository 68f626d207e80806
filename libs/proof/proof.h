#pragma once
// Proofing findings and text checking. The spelling and grammar checkers are
// not in this build yet: checking finds nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "proof/lang.h"

namespace folimo::proof {

// Kinds of a finding.
inline constexpr uint8_t kSpelling = 0;
inline constexpr uint8_t kWithSuggestions = 1;
inline constexpr uint8_t kAmbiguous = 2;

struct Issue {
  std::string message;
  std::vector<std::string> suggestions;
  size_t start = 0, end = 0;
  ProofLang lang;
  uint8_t kind = kSpelling;
  bool operator==(const Issue&) const = default;
};

struct LangRange {
  size_t start = 0, end = 0;
  ProofLang lang;
};

// Spelling, grammar and lexicon findings of a text, sorted by position.
// No checker is available yet, so the list is always empty.
std::vector<Issue> check_text_with(std::string_view text, const std::vector<LangRange>& langs, bool ignore_uppercase,
                                   bool ignore_numbers, bool ignore_internet, bool enabled);

namespace lex {
// Findings split into (start, end, second-kind flag) for every non-ambiguous
// one and (start, end) for the ambiguous ones, each in the findings' order.
std::pair<std::vector<std::tuple<size_t, size_t, bool>>, std::vector<std::pair<size_t, size_t>>> split(
    std::vector<Issue> issues);
}  // namespace lex

namespace hyphen {
struct Options {
  size_t min_word = 5, min_before = 2, min_after = 2;
  bool capitalised = true;
};
// Character indices inside the word before which it may be broken. No
// hyphenation dictionaries are available yet, so there are none.
std::vector<size_t> hyphen_points_in(std::string_view word, const Options& options, ProofLang lang);
}  // namespace hyphen

namespace vi {
// Vietnamese detection belongs to the proofing core, which is not in this
// build yet: nothing is taken for Vietnamese.
bool looks_vietnamese(std::string_view text);
bool is_vietnamese_word(std::string_view word);
}  // namespace vi

}  // namespace folimo::proof
