#pragma once
// Effective formatting: the layers of formatting combined, every value
// present and within its bounds.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/opt_box.h"
#include "doc/props.h"
#include "doc/styles.h"

namespace folimo::doc {

inline constexpr std::string_view kFallbackFont = "Aptos";
inline constexpr std::string_view kNormalStyle = "Normal";
inline constexpr float kFallbackSize = 11;

struct ResolvedChar {
  std::string font;
  float size = kFallbackSize;
  bool bold = false;
  bool italic = false;
  Underline underline = Underline::none;
  std::optional<Rgb> underlineColor;
  bool strike = false;
  bool doubleStrike = false;
  TextColor color;
  std::optional<Rgb> highlight;
  std::optional<Rgb> shading;
  std::optional<Border> border;
  VertAlign vertAlign = VertAlign::baseline;
  bool caps = false;
  bool smallCaps = false;
  bool hidden = false;
  float spacing = 0;
  float scale = 100;
  float position = 0;
  float kern = 0;
  bool outline = false;
  bool shadow = false;
  bool emboss = false;
  bool engrave = false;
  base::OptBox<TextEffects> textEffects;
  std::optional<std::string> link;
  std::optional<uint32_t> ins;
  std::optional<uint32_t> del;
  std::optional<uint32_t> fmt;
  bool noProof = false;
  std::optional<std::string> lang;
  bool rtl = false;
  bool cs = false;
  std::string fontCs;
  std::optional<std::string> fontEa;
  float sizeCs = kFallbackSize;
  bool boldCs = false;
  bool italicCs = false;

  // Defaults filled in and values bounded.
  static ResolvedChar from(const CharProps& c);
  // The formatting complex-script text is drawn with.
  ResolvedChar complex() const;
  bool operator==(const ResolvedChar&) const = default;
};

struct ResolvedPara {
  std::string style;
  Align align = Align::left;
  float indentLeft = 0;
  float indentRight = 0;
  float indentFirst = 0;
  float spaceBefore = 0;
  float spaceAfter = 0;
  bool beforeAuto = false;
  bool afterAuto = false;
  LineSpacing lineSpacing;
  bool contextualSpacing = false;
  bool mirrorIndents = false;
  bool keepNext = false;
  bool keepLines = false;
  bool pageBreakBefore = false;
  bool widowControl = true;
  std::optional<uint8_t> outlineLevel;
  std::optional<NumRef> numbering;
  std::vector<TabStop> tabs;
  std::optional<Rgb> shading;
  std::optional<Borders> borders;
  bool bidi = false;
  uint8_t dropCap = 0;
  std::optional<TextFrame> frame;
  bool suppressHyphens = false;
  bool suppressLineNumbers = false;
  bool kinsoku = true;
  bool wordWrap = true;
  bool overflowPunct = true;
  bool topLinePunct = false;
  bool autoSpaceDe = true;
  bool autoSpaceDn = true;
  bool snapToGrid = true;
  std::array<float, 3> indentChars{};  // left, right, first

  static ResolvedPara from(const ParaProps& p, std::string style);
  bool operator==(const ResolvedPara&) const = default;
};

// Effective formatting for many runs at once (the layout's pass over a
// document): the same results as the style sheet's own operations, with
// styles found through an index and the style layers of each (paragraph
// style, character style) pair folded once. Borrows the sheet, which must
// not change while the resolver lives; one resolver per thread.
class StyleResolver {
 public:
  explicit StyleResolver(const StyleSheet& sheet);
  StyleResolver(const StyleResolver&) = delete;  // its lookup refers to itself
  StyleResolver& operator=(const StyleResolver&) = delete;
  const Style* get(std::string_view id) const;
  std::vector<const Style*> chain(std::string_view id) const;
  ResolvedChar resolve_char_in(const std::optional<std::string>& para_style, const CharProps* table,
                               const CharProps& direct) const;
  ResolvedPara resolve_para_in(const ParaProps& direct, const ParaProps* table) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  using Folds = std::unordered_map<std::string, CharProps, Hash, std::equal_to<>>;
  const CharProps& fold(Folds& cache, std::string_view id, bool para) const;

  const StyleSheet& sheet_;
  std::unordered_map<std::string_view, const Style*> index_;
  StyleLookup lookup_;
  // Defaults with a paragraph style's character layers; a character style's layers alone.
  mutable Folds para_folds_;
  mutable Folds char_folds_;
};

// The colour a highlight name stands for; none for `none`.
std::optional<Rgb> highlight_color(Highlight h);

}  // namespace folimo::doc
