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

// The caret positions inside a ligature glyph from the font's GDEF table, in
// font units from the glyph's left edge, ascending; empty when it has none.
std::vector<int32_t> ligature_carets(const FontFace& face, uint32_t glyph, bool rtl);

// The symbol-font context of one run of paragraph text.
struct SymbolRun {
  std::string family;
  FaceRef face;
  bool genuine = false;  // resolution found the family itself

  // The character to shape in place of `c`.
  char32_t show(char32_t c) const;
};

// The hook of paragraph text: a symbol run's remapping when it changes the
// character, else (with `caps`) the first character of the upper-case mapping.
CharHook paragraph_hook(std::optional<SymbolRun> symbol, bool caps);

// The first character of the full upper-case mapping of `c`.
char32_t upper_first(char32_t c);

}  // namespace folimo::fonts
