#pragma once
// The kinds of the parts of an analysed Arabic word. The grammatical
// analysis itself is not in this build yet; display and the analysis panels
// share these kinds already.

#include <cstdint>
#include <string_view>

namespace nuvex::irab {

// The numbers are the kinds' stored codes.
enum class PieceKind : uint8_t {
  Prefix = 0,
  Suffix = 1,
  PronounSubject = 2,
  PronounObject = 3,
  PronounPossessive = 4,
  Stem = 5,
};

// The kind of a dictionary piece's kind text ("prefix", "suffix",
// "pronoun_subject", "pronoun_object", "pronoun_possessive"); anything else
// ("stem" included) is a stem.
PieceKind piece_kind_from_text(std::string_view text);

}  // namespace nuvex::irab
