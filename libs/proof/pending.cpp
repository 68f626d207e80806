#include "proof/pending.h"

#include <unicode/uchar.h>

#include "base/utf8.h"

namespace folimo::proof {

std::vector<std::pair<size_t, size_t>> words(std::string_view text) {
  constexpr uint32_t kWordMask = U_GC_L_MASK | U_GC_N_MASK | U_GC_M_MASK;
  std::vector<std::pair<size_t, size_t>> out;
  std::optional<size_t> start;
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    size_t len = d ? d->len : 1;
    bool in_word = d && (U_GET_GC_MASK(UChar32(d->cp)) & kWordMask);
    if (in_word && !start) start = i;
    if (!in_word && start) {
      out.emplace_back(*start, i);
      start.reset();
    }
    i += len;
  }
  if (start) out.emplace_back(*start, text.size());
  return out;
}

namespace lex::native {
bool poll_ready() { return true; }
}  // namespace lex::native

namespace ar {
ProofLang contextual_language(std::string_view, size_t, ProofLang lang) { return lang; }
ProofLang detected_language(std::string_view, ProofLang lang) { return lang; }
bool word_pending_in(std::string_view, ProofLang) { return false; }
}  // namespace ar

namespace nu_direra_spelling {
bool word_pending(std::string_view text, size_t start, size_t end) {
  (void)text;
  (void)start;
  (void)end;
  return false;
}
}  // namespace nu_direra_spelling

}  // namespace folimo::proof
