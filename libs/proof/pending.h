#pragma once
// What proofing still owes: the words of a text, and whether the checkers
// that answer asynchronously (the Arabic lexicon pack, the Arabic spelling
// worker, the external spelling program, the English grammar engine) have
// answered. None of those checkers is in this build yet, so nothing is ever
// pending and every language stays as tagged.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "proof/lang.h"

namespace folimo::proof {

// Byte ranges of the words of a text (letters, digits and joining marks), in order.
std::vector<std::pair<size_t, size_t>> words(std::string_view text);

namespace grammar_en::engine {
// 1 while the English grammar engine is being built; it is not in this build.
inline std::atomic<uint8_t> STATE{0};
}  // namespace grammar_en::engine

namespace lex::native {
// Whether the Arabic lexicon pack has loaded; without a pack there is nothing
// to load, so it is ready.
bool poll_ready();
}  // namespace lex::native

namespace ar {
// Automatic detection of Arabic and English words' language.
inline std::atomic<bool> DETECT{false};
// The language re-detected from the sentence around `pos`; unchanged for now.
ProofLang contextual_language(std::string_view text, size_t pos, ProofLang lang);
// The language settled from a word's first letter; unchanged for now.
ProofLang detected_language(std::string_view word, ProofLang lang);
// Whether that language's checker still owes its verdict; never, for now.
bool word_pending_in(std::string_view word, ProofLang lang);
}  // namespace ar

namespace nu_direra_spelling {
// Whether the Arabic readings-database checker still owes its verdict on the
// word [start, end) of `text`; never, for now.
bool word_pending(std::string_view text, size_t start, size_t end);
}  // namespace nu_direra_spelling

}  // namespace folimo::proof
