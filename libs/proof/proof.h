#pragma once
// Proofing: findings, the word tokeniser, text checking, word acceptance and
// suggestions. Layout asks check_text_with for a paragraph's findings and
// hyphen::hyphen_points_in for its break points; nothing here walks a document.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "proof/lang.h"

namespace folimo::proof {

// Kinds of a finding: spelling (suggestions fetched on demand), a finding
// with its own suggestions (grammar), and such a finding marked ambiguous.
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

// The user's spelling switches ("ignoreUppercase", "ignoreNumbers", "ignoreInternet").
struct Options {
  bool ignore_uppercase = false;
  bool ignore_numbers = false;
  bool ignore_internet = false;
};

struct LangRange {
  size_t start = 0, end = 0;
  ProofLang lang;
};

// Byte ranges of the words of a text: runs of letters, digits, Arabic marks,
// tatweel and inner apostrophes or hyphens.
std::vector<std::pair<size_t, size_t>> words(std::string_view text);

// Spelling, lexicon-pack and (with `with_grammar`) grammar findings of a text,
// sorted by (start, end). Words whose verdict a worker still owes are queued.
std::vector<Issue> check_text_with(std::string_view text, const std::vector<LangRange>& langs, const Options& options,
                                   bool with_grammar);
inline std::vector<Issue> check_text_with(std::string_view text, const std::vector<LangRange>& langs,
                                          bool ignore_uppercase, bool ignore_numbers, bool ignore_internet,
                                          bool with_grammar) {
  return check_text_with(text, langs, Options{ignore_uppercase, ignore_numbers, ignore_internet}, with_grammar);
}

// The stretch of non-white-space text around a word, and whether it looks
// like an internet or e-mail address.
struct AddressToken {
  size_t start = 0, end = 0;
  bool looks_like_address = false;
};
AddressToken enclosing_token(std::string_view text, size_t start, size_t end);
// The spelling finding of one word, if any.
std::optional<Issue> spelling_issue(std::string_view text, size_t start, size_t end, ProofLang lang,
                                    const Options& options, bool in_address);
// The spelling message of a language.
std::string_view spelling_message(ProofLang lang);

// Word acceptance.
bool is_correct_in_with(std::string_view word, ProofLang lang, const Options& options);
bool is_correct_with(std::string_view word, const Options& options);
bool known_core(std::string_view lower_word);
bool base_known(std::string_view word);
// The word is not to be checked at all under the switches.
bool accepted_by_options(std::string_view word, const Options& options);

// Suggestions, best first, at most `limit`.
std::vector<std::string> suggest_in(std::string_view word, size_t limit, ProofLang lang);
std::vector<std::string> suggest(std::string_view word, size_t limit);

// The user's dictionaries folder, applied to every finder and worker.
void set_dictionaries_folder(std::optional<std::filesystem::path> folder);
// The .dic files found for Polish, Portuguese, Italian, Croatian and Turkish.
std::vector<std::pair<ProofLang, std::optional<std::filesystem::path>>> installed_dictionaries();
// What the language of a tag lacks for spelling ("pl_PL", "pt_BR", "ar", a pack's route).
std::optional<std::string> missing_dictionary(std::optional<std::string_view> tag);

namespace product_terms {
bool contains(std::string_view word, ProofLang lang);
}

namespace lex {
// Findings split into (start, end, second-kind flag) for every non-ambiguous
// one and (start, end) for the ambiguous ones, each in the findings' order.
std::pair<std::vector<std::tuple<size_t, size_t, bool>>, std::vector<std::pair<size_t, size_t>>> split(
    std::vector<Issue> issues);
}  // namespace lex

namespace vi {
// Vietnamese text is not checked as English.
bool looks_vietnamese(std::string_view text);
bool is_vietnamese_word(std::string_view word);
}  // namespace vi

}  // namespace folimo::proof

#include "proof/hyphen.h"
