#pragma once
// The further languages (Polish, Portuguese, Italian, Croatian, Turkish,
// Russian, Czech): each is spelled with the Hunspell-format dictionary found
// for its locales and read by our own affix reader.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "proof/affix.h"
#include "proof/proof.h"

namespace folimo::proof::further {

// Whether a language is one of the further languages.
bool serves(ProofLang lang);
// The locales searched for a language's dictionary, preferred first.
const std::vector<std::string>& locales(ProofLang lang);
// The language's shared dictionary, read on first use; empty when no files are
// installed or they fail to load (logged).
std::shared_ptr<const affix::AffixDict> dictionary(ProofLang lang);
// Reads the language's dictionary again (after a change of the dictionaries folder).
void reload_dictionary(ProofLang lang);
bool is_correct(ProofLang lang, std::string_view word);
// Suggestions from the dictionary: single edits accepted by it, then its REP
// pairs, best first.
std::vector<std::string> suggest_in(const affix::AffixDict& dict, std::string_view word, size_t limit);
// The language's built-in grammar findings: repeated words.
std::vector<Issue> grammar_check(ProofLang lang, std::string_view text);

}  // namespace folimo::proof::further
