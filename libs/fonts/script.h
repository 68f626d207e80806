#pragma once
// Scripts of characters: script runs of a text, the families preferred for a
// script in fallback, and the right-to-left test used by fallback.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace folimo::fonts {

// Families preferred for right-to-left characters, in order.
inline constexpr std::string_view RTL_FAMILIES[] = {
    "Helvetica", "Vazirmatn", "Noto Naskh Arabic", "Noto Sans Arabic", "Noto Sans Hebrew", "Geeza Pro", "SF Arabic",
    "Arial",     "Tahoma",    "DejaVu Sans",
};

// Families with wide coverage, tried last by system fallback.
inline constexpr std::string_view COMMON_FAMILIES[] = {
    "Helvetica Neue",      "Arial",         "Segoe UI",         "Noto Sans",
    "DejaVu Sans",         "PingFang SC",   "Hiragino Sans",    "Hiragino Kaku Gothic ProN",
    "Apple SD Gothic Neo", "Heiti SC",      "STHeiti",          "Microsoft YaHei",
    "Yu Gothic",           "Malgun Gothic", "Noto Sans CJK SC", "Noto Sans CJK JP",
    "Arial Unicode MS",    "Apple Symbols", "Segoe UI Symbol",  "Noto Sans Symbols",
    "Noto Sans Symbols2",  "Noto Emoji",    "Segoe UI Emoji",   "Apple Color Emoji",
    "Noto Color Emoji",
};

// Right to left for fallback: bidi class R or AL, or an Arabic block.
bool is_rtl_char(char32_t c);

// Position of the family in RTL_FAMILIES (ASCII case ignored), 10 when absent.
size_t rtl_preference(std::string_view family);

namespace script {

// Byte ranges of the text, each of one Unicode script (Common, Inherited and
// Unknown characters join the current run; kana and Bopomofo count as Han).
std::vector<std::pair<size_t, size_t>> script_runs(std::string_view text);

// The preferred families of the character's script (empty for most scripts).
std::vector<std::string_view> script_families(char32_t ch);

// Rank of a family for the character in fallback (lower is better).
size_t fallback_rank(char32_t ch, std::string_view family);

// True when the character's script needs glyph substitution tables.
bool needs_layout_tables(char32_t ch);

}  // namespace script

namespace coverage_ranges {
// Sorts and merges inclusive code-point ranges in place.
void compact(std::vector<std::pair<uint32_t, uint32_t>>& ranges);
}  // namespace coverage_ranges

}  // namespace folimo::fonts
