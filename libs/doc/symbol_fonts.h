#pragma once
// Symbol fonts store font positions, not characters: a Greek alpha in Symbol
// is the letter "a". These tables map the positions of five classic symbol
// fonts to the Unicode characters that show the same glyphs.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace folimo::doc::symbol_fonts {

// Entry i is position 0x20 + i: a code point, or 0 where nothing is mapped.
using SymbolTable = std::array<uint32_t, 224>;

// The table of "Symbol", "Wingdings", "Wingdings 2", "Wingdings 3" or
// "Webdings" (trimmed, ASCII case ignored); null for any other font.
const SymbolTable* table(std::string_view font);

// `c` in a font with table `t`: a position (U+0020..U+00FF but the soft
// hyphen, or its private-use twin U+F020..U+F0FF) becomes its mapped character.
char32_t map_char(const SymbolTable& t, char32_t c);

// The text with every mappable character replaced; unchanged when the font
// has no table.
std::string map_text(std::string_view text, std::string_view font);

}  // namespace folimo::doc::symbol_fonts
