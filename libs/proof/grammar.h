#pragma once
// Grammar rules (stable ids, titles, explanations), the user's grammar
// switches, and the grammar check entry with the built-in English checks.

#include <array>
#include <atomic>
#include <string_view>
#include <vector>

#include "proof/proof.h"

namespace folimo::proof::grammar {

struct RuleInfo {
  std::string_view id, title, explanation;
  ProofLang lang;
};
extern const std::array<RuleInfo, 24> RULES;

inline std::atomic<bool> EN_ON{true};
inline std::atomic<bool> AR_ON{true};

const RuleInfo* rule(std::string_view id);
const RuleInfo* rule_for_message(std::string_view message);
std::vector<const RuleInfo*> rules_for(ProofLang lang);
// False for ids outside the table and for rules the user turned off.
bool rule_enabled(std::string_view id);
// Applies the "grammarEnglish", "grammarArabic" and turned-off rules
// preferences; true when anything changed.
bool configure(bool english, bool arabic, const std::vector<std::string>& off_ids);
std::vector<std::string> normalize_off(const std::vector<std::string>& ids);

}  // namespace folimo::proof::grammar

namespace folimo::proof {
// The grammar findings of a text in one language.
std::vector<Issue> check_grammar_in(std::string_view text, ProofLang lang);
// The built-in English checks: repeated words, a/an, space before punctuation,
// double spaces, sentence capitals.
std::vector<Issue> check_grammar(std::string_view text);
}  // namespace folimo::proof
