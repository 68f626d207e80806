#pragma once
// The OpenType MATH table: the math face of equations, its layout constants,
// italic corrections, top-accent attachments, size variants and glyph
// assemblies; read from the table's bytes, cached per family and per face.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fonts/fontdb.h"

namespace folimo::fonts::math {

// The MathValueRecord constants of the MathConstants table, in table order.
enum class C : uint8_t {
  mathLeading,
  axisHeight,
  accentBaseHeight,
  flattenedAccentBaseHeight,
  subscriptShiftDown,
  subscriptTopMax,
  subscriptBaselineDropMin,
  superscriptShiftUp,
  superscriptShiftUpCramped,
  superscriptBottomMin,
  superscriptBaselineDropMax,
  subSuperscriptGapMin,
  superscriptBottomMaxWithSubscript,
  spaceAfterScript,
  upperLimitGapMin,
  upperLimitBaselineRiseMin,
  lowerLimitGapMin,
  lowerLimitBaselineDropMin,
  stackTopShiftUp,
  stackTopDisplayStyleShiftUp,
  stackBottomShiftDown,
  stackBottomDisplayStyleShiftDown,
  stackGapMin,
  stackDisplayStyleGapMin,
  stretchStackTopShiftUp,
  stretchStackBottomShiftDown,
  stretchStackGapAboveMin,
  stretchStackGapBelowMin,
  fractionNumeratorShiftUp,
  fractionNumeratorDisplayStyleShiftUp,
  fractionDenominatorShiftDown,
  fractionDenominatorDisplayStyleShiftDown,
  fractionNumeratorGapMin,
  fractionNumDisplayStyleGapMin,
  fractionRuleThickness,
  fractionDenominatorGapMin,
  fractionDenomDisplayStyleGapMin,
  skewedFractionHorizontalGap,
  skewedFractionVerticalGap,
  overbarVerticalGap,
  overbarRuleThickness,
  overbarExtraAscender,
  underbarVerticalGap,
  underbarRuleThickness,
  underbarExtraDescender,
  radicalVerticalGap,
  radicalDisplayStyleVerticalGap,
  radicalRuleThickness,
  radicalExtraAscender,
  radicalKernBeforeDegree,
  radicalKernAfterDegree,
};
inline constexpr size_t kConstCount = 51;

// Limits on what one construction keeps.
inline constexpr size_t kMaxVariants = 256;
inline constexpr size_t kMaxParts = 64;
// Coverage indices at or beyond this are ignored.
inline constexpr uint32_t kMaxCoverageIndex = 70000;
// A coverage index no glyph has.
inline constexpr uint32_t kNoGlyph = 0xFFFFFFFF;

struct GlyphPart {
  uint32_t glyph = 0;
  float start_connector = 0, end_connector = 0, full_advance = 0;
  bool extender = false;
  bool operator==(const GlyphPart&) const = default;
};

// How one glyph grows in one direction: size variants (smallest first, with
// their advance) and the parts of its assembly (bottom to top, left to right).
struct Construction {
  std::vector<std::pair<uint32_t, float>> variants;
  std::vector<GlyphPart> parts;
  bool operator==(const Construction&) const = default;
};
// Constructions are shared by their offset in the table: a table whose
// coverage points many glyphs at one record holds it once.
using ConstructionRef = std::shared_ptr<const Construction>;

// A parsed MATH table; values in design units as read.
struct MathTable {
  std::array<float, kConstCount> consts{};
  std::unordered_map<uint32_t, float> italic;
  std::unordered_map<uint32_t, float> top_accent;
  std::unordered_map<uint32_t, ConstructionRef> vert;
  std::unordered_map<uint32_t, ConstructionRef> horiz;
  float script_percent_scale_down = 0;
  float script_script_percent_scale_down = 0;
  float delimited_sub_formula_min_height = 0;
  float display_operator_min_height = 0;
  float radical_degree_bottom_raise_percent = 60;
  float min_connector_overlap = 0;

  float at(C c) const { return consts[size_t(c)]; }
};
using Table = std::shared_ptr<const MathTable>;

// The face equations are set in, and its table (none: an ordinary face).
struct MathFace {
  FaceRef face;
  Table table;
};

// The math face for a family: the family itself when it has a MATH table,
// else the first installed math family of a fixed list, else the face Word
// resolution gives the family. Cached per family; never fails.
MathFace resolve_math(std::string_view family);
// The face's table, parsed once per face; none without a usable table.
Table table(const FontFace& face);
// Parses MATH table bytes; none when the header or constants do not read.
std::optional<MathTable> parse(std::span<const uint8_t> bytes);

// The Coverage table at `at`: entry i is the glyph of coverage index i, or
// kNoGlyph.
std::vector<uint32_t> coverage(std::span<const uint8_t> bytes, size_t at);
// A coverage offset, a count and value records (italics corrections and top
// accent attachments have this form).
std::unordered_map<uint32_t, float> value_map(std::span<const uint8_t> bytes, size_t at);
// One direction's constructions of the MathVariants table at `base`.
std::unordered_map<uint32_t, ConstructionRef> constructions(std::span<const uint8_t> bytes, size_t base, size_t cov,
                                                            size_t count, size_t first);

// A glyph's ink box (x_min, y_min, x_max, y_max), design units, y upward;
// none for a glyph without outline.
std::optional<std::array<float, 4>> glyph_bounds(FaceRef face, uint32_t glyph);
// The parts in order with every extender repeated k times.
std::vector<GlyphPart> expand_assembly(const std::vector<GlyphPart>& parts, size_t k);

// The families tried after the requested one, in order.
inline constexpr std::string_view kMathFamilies[] = {
    "Cambria Math",         "STIX Two Math",         "XITS Math",         "Libertinus Math",
    "TeX Gyre Termes Math", "TeX Gyre Pagella Math", "Latin Modern Math", "DejaVu Math TeX Gyre",
    "Asana Math",           "Noto Sans Math"};

}  // namespace folimo::fonts::math
