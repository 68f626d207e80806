#pragma once
// The sparse formatting records of the document model: characters,
// paragraphs, tables, rows and cells, with the value types they hold.
// Character and paragraph records overlay field by field; an unset field
// defers to the layer below.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/opt_box.h"
#include "doc/props_color.h"
#include "doc/vocab.h"
#include "doc/wordart.h"

namespace folimo::doc {

// ---- Character formatting ----

// Automatic colour, or an explicit one.
struct TextColor {
  std::optional<Rgb> rgb;  // none: automatic

  static TextColor Auto() { return {}; }
  static TextColor of(Rgb c) { return {c}; }
  bool is_auto() const { return !rgb; }
  // "auto"/"automatic" in any case give Auto; otherwise Rgb::parse decides.
  static std::optional<TextColor> parse(std::string_view s);
  bool operator==(const TextColor&) const = default;
};

enum class Underline : uint8_t {
  none,
  single,
  words,
  double_,
  thick,
  dotted,
  dash,
  dotDash,
  dotDotDash,
  wave,
  doubleWave
};
FOLIMO_ENUM_TEXT(Underline, {none, "none"}, {single, "single"}, {words, "words"}, {double_, "double"}, {thick, "thick"},
                 {dotted, "dotted"}, {dash, "dash"}, {dotDash, "dotDash"}, {dotDotDash, "dotDotDash"}, {wave, "wave"},
                 {doubleWave, "doubleWave"});
// The w:u value; anything unlisted gives single.
Underline underline_from_ooxml(std::string_view token);

FOLIMO_ENUM(VertAlign, baseline, superscript, subscript);

FOLIMO_ENUM(Highlight, none, yellow, brightGreen, turquoise, pink, blue, red, darkBlue, teal, green, violet, darkRed,
            darkYellow, gray50, gray25, black, white);
// The w:highlight value; anything unlisted gives none.
Highlight highlight_from_ooxml(std::string_view token);

// A tracked formatting change: the revision index and the record as it was.
template <class T>
struct PropChange {
  uint32_t rev = 0;
  T old;
  bool operator==(const PropChange&) const = default;
};

// The optional, separately allocated change record of a formatting record.
template <class T>
using FmtChange = base::OptBox<PropChange<T>>;

struct CharProps {
  std::optional<std::string> style;
  std::optional<std::string> font;
  std::optional<float> size;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<Underline> underline;
  std::optional<Rgb> underlineColor;
  std::optional<bool> strike;
  std::optional<bool> doubleStrike;
  std::optional<TextColor> color;
  std::optional<Highlight> highlight;
  std::optional<Rgb> shading;
  std::optional<Border> border;
  std::optional<VertAlign> vertAlign;
  std::optional<bool> caps;
  std::optional<bool> smallCaps;
  std::optional<bool> hidden;
  std::optional<float> spacing;
  std::optional<float> scale;
  std::optional<float> position;
  std::optional<float> kern;
  std::optional<bool> outline;
  std::optional<bool> shadow;
  std::optional<bool> emboss;
  std::optional<bool> engrave;
  base::OptBox<TextEffects> textEffects;
  std::optional<std::string> lang;
  std::optional<bool> noProof;
  std::optional<bool> rtl;
  std::optional<bool> cs;
  std::optional<std::string> fontCs;
  std::optional<std::string> fontEa;
  std::optional<float> sizeCs;
  std::optional<bool> boldCs;
  std::optional<bool> italicCs;
  std::optional<std::string> langBidi;
  std::optional<std::string> link;
  std::optional<uint32_t> ins;
  std::optional<uint32_t> del;
  FmtChange<CharProps> fmtChange;

  // Lays `upper` over this record in place.
  void overlay(const CharProps& upper);
  static CharProps overlaid(CharProps lower, const CharProps& upper);
  // The record without what `base` already says (fontEa, textEffects and
  // fmtChange are never removed).
  static CharProps minus(CharProps rec, const CharProps& base);
  // A copy without the annotations (link, ins, del, fmtChange).
  CharProps formatting() const;
  // Only the annotations.
  CharProps cleared() const;
  bool is_empty() const;
  bool operator==(const CharProps&) const;
};

// ---- Paragraph formatting ----

FOLIMO_ENUM(Align, left, center, right, justify, distribute);

FOLIMO_ENUM(LineRule, multiple, atLeast, exactly);
struct LineSpacing {
  LineRule rule = LineRule::multiple;
  float value = 1;  // lines for multiple, points otherwise
  bool operator==(const LineSpacing&) const = default;
};

FOLIMO_ENUM(TabAlign, left, center, right, decimal, bar, clear);
FOLIMO_ENUM(TabLeader, none, dot, hyphen, underscore, middleDot);

struct TabStop {
  float pos = 0;
  TabAlign align = TabAlign::left;
  TabLeader leader = TabLeader::none;
  bool operator==(const TabStop&) const = default;
};

struct Borders {
  std::optional<Border> top;
  std::optional<Border> left;
  std::optional<Border> bottom;
  std::optional<Border> right;
  std::optional<Border> between;
  std::optional<Border> inside_v;

  bool any_visible() const;
  // Sides of `upper` that are set replace ours.
  void merge_sides(const Borders& upper);
  bool any_set() const;
  bool operator==(const Borders&) const = default;
};

struct TextFrame {
  std::optional<float> w;
  std::optional<float> h;
  bool hExact = false;
  float x = 0;
  float y = 0;
  std::optional<std::string> xAlign;
  std::optional<std::string> yAlign;
  std::string hAnchor = "page";
  std::string vAnchor = "page";
  std::string wrap = "auto";
  float hSpace = 0;
  float vSpace = 0;
  bool operator==(const TextFrame&) const = default;
};

FOLIMO_ENUM(TextDirection, horizontal, down, up);
TextDirection text_direction_from_ooxml(std::string_view token);

FOLIMO_ENUM(TextVert, horz, vert, vert270, stacked);

struct NumRef {
  uint32_t num = 0;
  uint8_t level = 0;
  bool operator==(const NumRef&) const = default;
};

struct NumChange {
  uint32_t rev = 0;
  std::string original;
  bool operator==(const NumChange&) const = default;
};

struct ParaProps {
  std::optional<std::string> style;
  std::optional<Align> align;
  std::optional<float> indentLeft;
  std::optional<float> indentRight;
  std::optional<float> indentFirst;
  std::optional<float> indentLeftChars;
  std::optional<float> indentRightChars;
  std::optional<float> indentFirstChars;
  std::optional<float> spaceBefore;
  std::optional<float> spaceAfter;
  std::optional<bool> spaceBeforeAuto;
  std::optional<bool> spaceAfterAuto;
  std::optional<LineSpacing> lineSpacing;
  std::optional<bool> contextualSpacing;
  std::optional<bool> mirrorIndents;
  std::optional<bool> keepNext;
  std::optional<bool> keepLines;
  std::optional<bool> pageBreakBefore;
  std::optional<bool> widowControl;
  std::optional<uint8_t> outlineLevel;
  std::optional<NumRef> numbering;
  std::optional<std::vector<TabStop>> tabs;
  std::optional<Rgb> shading;
  std::optional<Borders> borders;
  std::optional<bool> suppressHyphens;
  std::optional<bool> suppressLineNumbers;
  std::optional<bool> bidi;
  std::optional<uint8_t> dropCap;
  std::optional<TextFrame> frame;
  std::optional<bool> kinsoku;
  std::optional<bool> wordWrap;
  std::optional<bool> overflowPunct;
  std::optional<bool> topLinePunct;
  std::optional<bool> autoSpaceDE;
  std::optional<bool> autoSpaceDN;
  base::OptBox<NumChange> numChange;
  FmtChange<ParaProps> fmtChange;
  std::optional<bool> snapToGrid;

  // Lays `upper` over this record in place; numChange and fmtChange stay ours.
  void overlay(const ParaProps& upper);
  // A copy without the tracked changes.
  ParaProps formatting() const;
  bool operator==(const ParaProps&) const;
};

// ---- Floating placement vocabularies (shared with floating objects) ----

FOLIMO_ENUM(Anchor, column, margin, page, paragraph, leftMargin, rightMargin, topMargin, bottomMargin, insideMargin,
            outsideMargin, character, line);
FOLIMO_ENUM(FloatAlign, start, center, end, inside, outside);
// "left"/"top" give start, "right"/"bottom" end; exact match.
std::optional<FloatAlign> float_align_from_ooxml(std::string_view token);

// ---- Table, row and cell formatting ----

struct TableLook {
  bool headerRow = false;
  bool totalRow = false;
  bool bandedRows = false;
  bool firstColumn = false;
  bool lastColumn = false;
  bool bandedColumns = false;
  bool operator==(const TableLook&) const = default;
};

struct TableFloat {
  Anchor hRel = Anchor::column;
  Anchor vRel = Anchor::paragraph;
  float x = 0;
  float y = 0;
  std::optional<FloatAlign> hAlign;
  std::optional<FloatAlign> vAlign;
  std::array<float, 4> dist{};  // left, top, right, bottom
  bool overlap = false;
  bool operator==(const TableFloat&) const = default;
};

struct TableProps {
  std::optional<std::string> style;
  std::optional<float> width;
  std::optional<float> widthPct;
  std::optional<Align> align;
  std::optional<float> indent;
  std::optional<Borders> borders;
  std::optional<std::array<float, 4>> cellMargins;  // top, left, bottom, right
  bool fixed = false;
  TableLook look;
  std::optional<Rgb> shading;
  std::optional<std::string> caption;
  std::optional<std::string> description;
  std::optional<TableFloat> float_;  // JSON key "float"
  FmtChange<TableProps> fmtChange;
  bool bidiVisual = false;
  bool operator==(const TableProps&) const;
};

enum class HeightRule : uint8_t { auto_, atLeast, exact };
FOLIMO_ENUM_TEXT(HeightRule, {auto_, "auto"}, {atLeast, "atLeast"}, {exact, "exact"});

struct RowProps {
  std::optional<float> height;
  HeightRule heightRule = HeightRule::auto_;
  bool header = false;
  bool cantSplit = false;
  base::OptBox<TableProps> exceptions;
  uint32_t gridBefore = 0;
  std::optional<float> wBefore;
  uint32_t gridAfter = 0;
  std::optional<float> wAfter;
  FmtChange<RowProps> fmtChange;
  bool operator==(const RowProps&) const;
};

enum class VMerge : uint8_t { none, restart, continue_ };
FOLIMO_ENUM_TEXT(VMerge, {none, "none"}, {restart, "restart"}, {continue_, "continue"});

FOLIMO_ENUM(VAlign, top, center, bottom);

struct CellProps {
  std::optional<float> width;
  std::optional<float> widthPct;
  uint32_t span = 1;
  VMerge vmerge = VMerge::none;
  std::optional<Rgb> shading;
  std::optional<Borders> borders;
  std::optional<VAlign> valign;
  std::optional<std::array<float, 4>> margins;  // top, left, bottom, right
  TextDirection textDirection = TextDirection::horizontal;
  bool textDirectionSet = false;
  bool noWrap = false;
  bool hideMark = false;
  FmtChange<CellProps> fmtChange;
  bool operator==(const CellProps&) const;
};

}  // namespace folimo::doc
