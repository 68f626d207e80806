#pragma once
// English grammar beyond the built-in checks: our own checker (a lexicon
// tagger, a noun-phrase chunker and fourteen named rules with suggestions),
// built in the background, and its findings as proofing issues.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "proof/proof.h"

namespace folimo::proof::grammar_en {

// The checker's rules, in rank order; their ids are "en." and the name.
inline constexpr std::string_view kRuleNames[] = {"AnA",
                                                  "ThenThan",
                                                  "PronounContraction",
                                                  "PronounVerbAgreement",
                                                  "YourPredicateAdjective",
                                                  "TheirToTheyre",
                                                  "TheirToThere",
                                                  "ThereToTheir",
                                                  "ToLoseTooLoose",
                                                  "ModalOf",
                                                  "DoubleModal",
                                                  "DoubleNegative",
                                                  "HaveNegNoAny",
                                                  "TheMy"};
inline constexpr size_t kMaxTextBytes = 10'000;

// One finding of the checker: a character span and its replacements.
struct Raw {
  std::string name;
  std::vector<std::string> suggestions;
  size_t start = 0, end = 0;
};

namespace engine {
// 0 not built, 1 a warm-up thread is building, 2 ready.
inline std::atomic<uint8_t> STATE{0};
void warm_up();
void warm_up_blocking();
// The checker's findings, or none while it is not ready.
std::vector<Raw> lint(std::string_view text);
}  // namespace engine

// The checker's findings whose rule the filter accepts, as issues sorted by range.
std::vector<Issue> check_with(std::string_view text, const std::function<bool(std::string_view)>& rule_filter);
// U+0001 (an inline object's placeholder) as a space.
std::string readable(std::string_view text);
// The embedded exceptions silence this built-in finding.
bool suppress_builtin(std::string_view text, const Issue& finding);

// The checker itself, usable without the process-wide engine (tests, tools):
// every rule's findings on a text, by rule name.
std::vector<Raw> lint_text(std::string_view text);

}  // namespace folimo::proof::grammar_en
