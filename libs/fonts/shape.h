#pragma once
// Text shaping: a text and one face into positioned glyphs in font units, in
// the logical order of the text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/fontdb.h"

namespace folimo::fonts {

struct ShapedGlyph {
  size_t cluster = 0;  // byte offset of the cluster's first character
  uint32_t glyph_id = 0;
  int32_t x_advance = 0;
  int32_t x_offset = 0;
  int32_t y_offset = 0;  // positive upwards
  bool operator==(const ShapedGlyph&) const = default;
};

// An OpenType feature setting (end 0xFFFFFFFF: to the end of the buffer).
struct Feature {
  uint32_t tag = 0;
  uint32_t value = 0;
  uint32_t start = 0;
  uint32_t end = 0xFFFFFFFF;
};

// Maps each character before shaping; clusters still point at the source.
using CharHook = std::function<char32_t(char32_t)>;
char32_t identity_hook(char32_t c);

struct DirectionRun {
  size_t start = 0, end = 0;
  bool rtl = false;
  bool operator==(const DirectionRun&) const = default;
};

// Runs split at strong direction changes; neutrals stay in the current run.
std::vector<DirectionRun> direction_runs(std::string_view text);

// Shapes a text of any direction; glyphs in logical order.
std::vector<ShapedGlyph> shape(const FontFace& face, std::string_view text, std::span<const Feature> features,
                               const CharHook& hook);
// Shapes a text of one direction; glyphs in logical cluster order.
std::vector<ShapedGlyph> shape_run(const FontFace& face, std::string_view text, std::span<const Feature> features,
                                   const CharHook& hook, bool rtl);
// The shaper's output for one direction, in its own (visual) order.
std::vector<ShapedGlyph> shape_dir(const FontFace& face, std::string_view text, std::span<const Feature> features,
                                   const CharHook& hook, bool rtl);

// The symbol-font table of a family: 224 Unicode values for the codes 0x20 to
// 0xFF (0 where none). The document model owns the tables; it installs its
// lookup here at start-up. Without one, no family has a table.
using SymbolTable = std::span<const uint32_t, 224>;
using SymbolTableLookup = std::optional<SymbolTable> (*)(std::string_view family);
void set_symbol_table_lookup(SymbolTableLookup lookup);
std::optional<SymbolTable> symbol_table(std::string_view family);

// The symbol-font context of one run of paragraph text.
struct SymbolRun {
  std::string family;
  FaceRef face;
  bool genuine = false;  // resolution found the family itself

  // The character to shape in place of `c`.
  char32_t show(char32_t c) const;
};

}  // namespace folimo::fonts
