#pragma once
// Section page setup: page size and margins, columns, header and footer
// parts, page and line numbering, page borders, the document grid and note
// settings, with the column boxes and grid counts the layout asks for.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/numfmt.h"
#include "doc/props.h"

namespace folimo::doc {

FOLIMO_ENUM(SectionStart, nextPage, continuous, evenPage, oddPage, nextColumn);
FOLIMO_ENUM(PageVAlign, top, center, justify, bottom);
FOLIMO_ENUM(NotePos, pageBottom, beneathText, sectEnd, docEnd);
FOLIMO_ENUM(NoteRestart, continuous, eachSect, eachPage);
FOLIMO_ENUM(LineNumberRestart, page, section, continuous);
enum class DocGridType : uint8_t { default_, lines, linesAndChars, snapToChars };
FOLIMO_ENUM_TEXT(DocGridType, {default_, "default"}, {lines, "lines"}, {linesAndChars, "linesAndChars"},
                 {snapToChars, "snapToChars"});
FOLIMO_ENUM(PageBorderDisplay, allPages, firstPage, notFirstPage);
FOLIMO_ENUM(PageBorderOffset, text, page);
FOLIMO_ENUM(PageBorderZOrder, front, back);

// Exact, case-sensitive.
std::optional<DocGridType> doc_grid_type_from_ooxml(std::string_view name);

inline constexpr uint32_t kMaxColumns = 45;
inline constexpr float kMinTextExtent = 18;

struct Columns {
  uint32_t count = 1;
  float space = 36;
  bool separator = false;
  std::vector<std::pair<float, float>> widths;  // width, space after
  bool operator==(const Columns&) const = default;
};

struct HeaderSet {
  std::optional<uint32_t> default_;  // JSON key "default"
  std::optional<uint32_t> first;
  std::optional<uint32_t> even;
  bool operator==(const HeaderSet&) const = default;
};

struct NoteProps {
  std::optional<NotePos> pos;
  std::optional<NumFormat> numFmt;
  std::optional<uint32_t> numStart;
  std::optional<NoteRestart> numRestart;
  bool is_empty() const { return !pos && !numFmt && !numStart && !numRestart; }
  bool operator==(const NoteProps&) const = default;
};

struct LineNumbering {
  uint32_t countBy = 1;
  uint32_t start = 1;
  float distance = 0;
  LineNumberRestart restart = LineNumberRestart::page;
  bool operator==(const LineNumbering&) const = default;
};

struct DocGrid {
  DocGridType type = DocGridType::default_;
  float linePitch = 18;
  int32_t charSpace = 0;
  bool operator==(const DocGrid&) const = default;
};

struct SectionProps {
  SectionStart start = SectionStart::nextPage;
  float pageW = 612;
  float pageH = 792;
  bool landscape = false;
  float marginTop = 72;
  float marginBottom = 72;
  float marginLeft = 72;
  float marginRight = 72;
  float header = 36;
  float footer = 36;
  float gutter = 0;
  Columns columns;
  HeaderSet headers;
  HeaderSet footers;
  bool titlePage = false;
  std::optional<uint32_t> pageNumStart;
  NumFormat pageNumFormat = NumFormat::decimal;
  bool pageNumSet = false;
  std::optional<LineNumbering> lineNumbers;
  PageVAlign valign = PageVAlign::top;
  std::optional<bool> formProt;
  std::optional<Borders> pageBorders;
  PageBorderOffset pgOffsetFrom = PageBorderOffset::text;
  PageBorderDisplay pgDisplay = PageBorderDisplay::allPages;
  PageBorderZOrder pgZOrder = PageBorderZOrder::front;
  bool rtl = false;
  TextDirection textDirection = TextDirection::horizontal;
  bool textDirectionSet = false;
  FmtChange<SectionProps> fmtChange;
  std::optional<DocGrid> docGrid;
  NoteProps footnotePr;
  NoteProps endnotePr;

  // Text width and height, each at least 18 points.
  float text_width() const;
  float text_height() const;
  // (x from the text area's left edge, width) per column, left to right.
  std::vector<std::pair<float, float>> column_boxes() const;
  std::optional<float> grid_char_pitch(float font_size) const;
  uint32_t grid_chars_per_line(float font_size) const;
  uint32_t grid_lines_per_page() const;
  bool operator==(const SectionProps&) const;
};

// The effective note settings of a section, every field resolved.
struct NoteOptions {
  NotePos pos = NotePos::pageBottom;
  NumFormat numFmt = NumFormat::decimal;
  uint32_t numStart = 1;
  NoteRestart numRestart = NoteRestart::continuous;
  bool operator==(const NoteOptions&) const = default;
};

}  // namespace folimo::doc
