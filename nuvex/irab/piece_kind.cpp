#include "irab/piece_kind.h"

namespace nuvex::irab {

PieceKind piece_kind_from_text(std::string_view text) {
  if (text == "prefix") return PieceKind::Prefix;
  if (text == "suffix") return PieceKind::Suffix;
  if (text == "pronoun_subject") return PieceKind::PronounSubject;
  if (text == "pronoun_object") return PieceKind::PronounObject;
  if (text == "pronoun_possessive") return PieceKind::PronounPossessive;
  return PieceKind::Stem;
}

}  // namespace nuvex::irab
