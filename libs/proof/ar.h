#pragma once
// What proofing needs of the Arabic proofing: Arabic/English detection, the
// Arabic spelling worker's verdicts, and the lexicon-pack findings.

#include <atomic>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "proof/lang.h"
#include "proof/proof.h"

namespace folimo::proof::ar {

// Automatic Arabic/English detection, set from the user's preference.
inline std::atomic<bool> DETECT{false};

bool is_arabic_letter(char32_t c);
bool is_arabic_mark(char32_t c);
// 1 to 256 bytes of Arabic letters and marks, with at least one letter.
bool valid_word(std::string_view word);
// En or Ar settled from the word's first letter.
ProofLang detected_language(std::string_view word, ProofLang lang);
// En or Ar re-detected from the sentence around `pos`; Unsupported for Persian.
ProofLang contextual_language(std::string_view text, size_t pos, ProofLang lang);
// Correct, misspelt, or not yet known (queued with the Arabic worker).
std::optional<bool> check(std::string_view word);
// A verdict on the word is still owed by its language's worker.
bool word_pending_in(std::string_view word, ProofLang lang);

}  // namespace folimo::proof::ar

namespace folimo::proof::nu_direra_spelling {
// The cached Arabic verdict on the word [start, end) as a finding, if misspelt.
std::optional<Issue> cached_issue(std::string_view text, size_t start, size_t end);
// A verdict on the word [start, end) of `text` is still owed.
bool word_pending(std::string_view text, size_t start, size_t end);
std::vector<std::string> with_variant_standard(std::string_view word, std::vector<std::string> candidates,
                                               size_t limit);
}  // namespace folimo::proof::nu_direra_spelling

namespace folimo::proof::lex::native {
// Whether the Arabic lexicon pack is ready; no pack ships, so it is.
bool poll_ready();
// Appends the lexicon pack's findings; with no pack enabled there are none.
void add_issues(std::vector<Issue>& issues, std::string_view text, const std::function<ProofLang(size_t)>& lang_at);
}  // namespace folimo::proof::lex::native

namespace folimo::proof::grammar_ar {
// The Arabic grammar checks whose rule the filter accepts: (rule id, finding).
std::vector<std::pair<std::string, Issue>> scan(std::string_view text,
                                                const std::function<bool(std::string_view)>& rule_filter);
}  // namespace folimo::proof::grammar_ar
