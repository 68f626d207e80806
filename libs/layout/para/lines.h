#pragma once
// Line breaking: a shaped paragraph's clusters into lines, with tabs,
// hyphens, floats, line spacing, alignment and bidirectional reordering.

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "doc/numbering.h"
#include "layout/para/records.h"

namespace folimo::layout::para {

inline constexpr float kMinWidth = 12;
inline constexpr float kDefaultTab = 36;
inline constexpr float kDefaultHyphenZone = 18;
inline constexpr float kMinSpan = 20;
inline constexpr int kMaxRowSearch = 50;
inline constexpr int kMaxRetries = 50;
inline constexpr size_t kMaxLines = 200000;
inline constexpr float kSlack = 0.01f;

using HyphenCache = std::vector<std::tuple<uint32_t, uint32_t, float>>;

// One embedding level per byte of the text; empty when the text is left to
// right with no right-to-left character.
std::vector<uint8_t> bidi_levels(std::string_view text, bool rtl);
// Visual order of items from their levels (rule L2): entry i is the logical
// index shown at visual position i.
std::vector<size_t> visual_order(const std::vector<uint8_t>& levels);
// (style, glyph id, advance) of the hyphen drawn at a hyphenated line end.
std::tuple<uint32_t, uint32_t, float> hyphen_glyph(const std::vector<StyleRun>& styles, uint32_t style,
                                                   HyphenCache& cache);
// Fills the layout's lines and height.
void break_lines(ParaLayout& pl, const ParaEnv& env, uint32_t default_style, const doc::Level* level);

}  // namespace folimo::layout::para
