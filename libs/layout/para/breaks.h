#pragma once
// Break opportunities and hyphenation points of a laid-out paragraph.

#include <vector>

#include "doc/document.h"
#include "doc/para.h"
#include "layout/para/proofing.h"
#include "layout/para/records.h"

namespace folimo::layout::para {

inline constexpr size_t kMinHyphenWord = 5;

// The line-break opportunities of a text: offsets where a line may begin.
// Breaks after a slash before a letter or digit ("and/or", URLs) are left
// out; `slashes`, when given, receives them: a word longer than a line
// breaks there before it is broken anywhere.
std::vector<size_t> line_breaks(std::string_view text, std::vector<size_t>* slashes = nullptr);
// Sets every cluster's break_after from the shown text's opportunities.
void set_break_opportunities(ParaLayout& pl, std::string_view text);
// Soft hyphens and dictionary points: fills hyph_after.
void set_hyphenation_points(ParaLayout& pl, std::string_view text, const doc::Document* doc,
                            const std::vector<ProofRun>& runs);

}  // namespace folimo::layout::para
