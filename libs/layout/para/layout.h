#pragma once
// Paragraph layout: one paragraph and its environment into a laid-out
// paragraph with its lines.

#include "doc/para.h"
#include "layout/para/records.h"

namespace folimo::layout::para {

inline constexpr float kMaxIndent = 1584;
inline constexpr float kMaxFontSize = 1638;
inline constexpr float kMaxDropSize = 1000;
inline constexpr int kMaxGridCells = 64;

// Lays one paragraph out for its environment; never fails on content.
ParaLayout layout_para(const doc::Paragraph& p, const ParaEnv& env);

}  // namespace folimo::layout::para
