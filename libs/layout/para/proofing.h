#pragma once
// Proofing text and capitals: the per-run proofing records of a paragraph,
// the text handed to the checkers, its findings, and the upper-casing of
// characters formatted as capitals.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"
#include "doc/para.h"
#include "doc/resolve.h"
#include "layout/options.h"
#include "proof/proof.h"

namespace folimo::layout::para {

inline constexpr size_t kMaxProofBytes = 100000;
inline constexpr char kRemoved = 0x01;

struct ProofRun {
  size_t start = 0, end = 0;
  proof::ProofLang lang;
  bool skip = false;
};

std::vector<ProofRun> proof_runs(const doc::Document& doc, const doc::Paragraph& p, const doc::CharProps* table_chr);
// The paragraph text with objects and tracked deletions blanked, byte for byte.
std::string proof_text(const doc::Paragraph& p);
std::vector<proof::Issue> paragraph_issues(const doc::Paragraph& p, const std::vector<ProofRun>& runs,
                                           const ProofOptions& options, bool enabled);
proof::ProofLang lang_at(const std::vector<ProofRun>& runs, size_t offset);
// The full upper-case mapping of a character (one to three characters).
std::u32string upper_mapping(char32_t c);
char32_t caps_char(const doc::ResolvedChar& rc, char32_t c);
void push_caps(const doc::ResolvedChar& rc, char32_t c, std::string& out);
// Whether a word is written in capitals.
bool is_caps_word(std::string_view word);

}  // namespace folimo::layout::para
