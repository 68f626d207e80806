#pragma once
// The property readers of the Word reader: run, paragraph, table, row, cell
// and section formatting read into the sparse records of the model, with the
// theme colours, typefaces and style-id replacements they resolve through.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/para.h"
#include "doc/props.h"
#include "doc/section.h"
#include "docx/xml.h"

namespace folimo::docx::read {

inline constexpr uint32_t kLevelOnlyList = 4294967295u;

// The read-only context of the property readers.
struct PropCtx {
  std::optional<std::array<size_t, 12>> color_map;
  std::string major_font;
  std::string minor_font;
  std::string major_font_cs;
  std::string minor_font_cs;
  std::vector<doc::Rgb> theme_colors;
  std::unordered_map<std::string, std::string> style_ids;
  std::vector<doc::Rgb> drawing_colors;

  // A theme colour named by the attribute `color`, tinted and shaded.
  std::optional<doc::Rgb> theme_color(const xml::El& el, std::string_view color, std::string_view tint,
                                      std::string_view shade) const;
  // The fill of a w:shd element.
  std::optional<doc::Rgb> shd_fill(const xml::El& shd) const;
  // The model's id for a style id of the file.
  std::string style_id(std::string_view id) const;

  doc::CharProps rpr(const xml::El& rpr) const;
  // Paragraph formatting and the paragraph mark's formatting.
  std::pair<doc::ParaProps, doc::CharProps> ppr(const xml::El& ppr) const;
  doc::TableProps tblpr(const xml::El& tblpr) const;
  // Cell formatting and whether the cell continues a horizontal merge.
  std::pair<doc::CellProps, bool> tcpr(const xml::El& tcpr) const;
};

// One header or footer reference of a section.
struct HfRef {
  std::string kind;
  std::string id;
  bool footer = false;
};

namespace props {
doc::Align align(std::string_view name);
doc::Border border(const xml::El& el);
doc::Borders borders(const xml::El& el);
std::array<float, 4> margins(const xml::El& el);
std::optional<doc::TabStop> tab_stop(const xml::El& el);
doc::RowProps trpr(const xml::El& el);
std::pair<doc::SectionProps, std::vector<HfRef>> sectpr(const xml::El& el);
doc::NoteProps note_pr(const xml::El& el, bool read_format);
// A hexadecimal value with an optional "+" (tints, shades, table look).
std::optional<uint64_t> hex_value(std::string_view text, size_t max_digits);
}  // namespace props

}  // namespace folimo::docx::read
