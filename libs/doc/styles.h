#pragma once
// The style sheet: document defaults and named styles, their chains, the
// conditional regions of table styles and the built-in catalogue.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/props.h"

namespace folimo::doc {

FOLIMO_ENUM(StyleKind, paragraph, character, table, numbering);

FOLIMO_ENUM(TablePart, wholeTable, firstRow, lastRow, firstCol, lastCol, band1Vert, band2Vert, band1Horz, band2Horz,
            neCell, nwCell, seCell, swCell);
// Exact, case-sensitive region token.
std::optional<TablePart> table_part_from_ooxml(std::string_view token);

// The formatting of one conditional region.
struct PartFormat {
  CharProps chr;
  std::optional<Rgb> fill;
  std::optional<Borders> borders;
  std::optional<Align> align;
  std::optional<VAlign> vAlign;

  void overlay(const PartFormat& upper);
  bool is_empty() const;
  bool operator==(const PartFormat&) const = default;
};

// Where two optional border sets combine: set sides of the upper replace ours.
void merge_borders(std::optional<Borders>& lower, const std::optional<Borders>& upper);

struct TableStyleParts {
  std::optional<Borders> borders;
  std::optional<Rgb> fill;
  std::optional<std::array<float, 4>> cellMargins;
  std::optional<Rgb> headerFill;
  CharProps headerChr;
  std::optional<Borders> headerBorders;
  std::optional<Rgb> bandFill;
  CharProps bandChr;
  std::optional<Borders> bandBorders;
  std::optional<uint32_t> bandSize;
  CharProps firstColChr;
  CharProps totalChr;
  std::optional<Border> totalBorderTop;
  std::optional<Rgb> firstColFill;
  std::optional<Borders> firstColBorders;
  std::optional<Rgb> lastColFill;
  CharProps lastColChr;
  std::optional<Borders> lastColBorders;
  std::optional<Rgb> totalFill;
  std::optional<Borders> totalBorders;
  std::optional<Rgb> colBandFill;
  CharProps colBandChr;
  std::optional<Borders> colBandBorders;
  std::map<TablePart, PartFormat> regions;

  PartFormat part(TablePart r) const;
  void set_part(TablePart r, const PartFormat& f);
  void overlay(const TableStyleParts& upper);
  bool operator==(const TableStyleParts&) const = default;
};

// A table style resolved along its chain.
struct TableStyleProps {
  ParaProps para;
  CharProps chr;
  TableStyleParts parts;
};

struct ResolvedChar;
struct ResolvedPara;
struct Style;

// Finds the first style of an id; the sheet's own linear scan or an index over it.
using StyleLookup = std::function<const Style*(std::string_view)>;

struct Style {
  std::string id;
  std::string name;
  StyleKind kind = StyleKind::paragraph;
  std::optional<std::string> basedOn;
  std::optional<std::string> next;
  std::optional<std::string> linked;
  ParaProps para;
  CharProps chr;
  std::optional<uint32_t> priority;
  bool quick = false;
  bool hidden = false;
  bool builtin = false;
  bool locked = false;
  bool default_ = false;  // JSON key "default"
  std::optional<TableStyleParts> table;

  // The region's format, completed with the style's own chr and alignment for wholeTable.
  PartFormat table_part(TablePart r) const;
  void set_table_part(TablePart r, const PartFormat& f);
  bool operator==(const Style&) const = default;
};

inline constexpr size_t kMaxChain = 32;
inline constexpr uint32_t kGalleryDefaultPriority = 99;
inline constexpr float kTabMergeDistance = 0.5f;

struct StyleSheet {
  CharProps defaultChr;
  ParaProps defaultPara;
  bool defaultParaPresent = true;
  std::vector<Style> styles;
  std::optional<std::string> latentStyles;

  static StyleSheet empty();
  // The built-in style sheet a new document starts with.
  static StyleSheet builtin();
  // Brings the quick-style gallery up to the built-in one.
  void add_default_gallery();

  Style* get_mut(std::string_view id);
  const Style* get(std::string_view id) const;
  // By id first, then by display name with ASCII case ignored.
  const Style* find(std::string_view key) const;
  // The basedOn chain from the farthest ancestor to the style itself.
  std::vector<const Style*> chain(std::string_view id) const;
  // The same chain with another way of finding styles by id.
  static std::vector<const Style*> chain_with(const StyleLookup& get, std::string_view id);
  void upsert(Style s);
  std::optional<Style> remove(std::string_view id);
  std::string new_id(std::string_view name) const;
  // The paragraph-kind styles of the chain laid over the given records.
  std::pair<ParaProps, CharProps> para_style_props_over(std::string_view id, ParaProps para, CharProps chr) const;
  static std::pair<ParaProps, CharProps> para_style_props_over_with(const std::vector<const Style*>& chain,
                                                                    ParaProps para, CharProps chr);
  // Whether the chain gives its own (left, first) indents at or below the style attaching the list.
  std::pair<bool, bool> indents_over_list(std::string_view id) const;
  std::vector<const Style*> gallery() const;
  std::optional<TableStyleProps> table_style(std::string_view id) const;

  // Effective character formatting of a run in a paragraph of style
  // `para_style` (none: "Normal"), with the enclosing table style's character
  // part if any (declared here, defined with effective formatting).
  ResolvedChar resolve_char_in(const std::optional<std::string>& para_style, const CharProps* table,
                               const CharProps& direct) const;
  // Effective paragraph formatting, with the enclosing table style's paragraph part if any.
  ResolvedPara resolve_para_in(const ParaProps& direct, const ParaProps* table) const;

  bool operator==(const StyleSheet&) const = default;
};

// Tab merge: lower stops within 0.5 pt of an upper stop are dropped, then the upper stops follow.
std::vector<TabStop> merge_tabs(const std::vector<TabStop>& lower, const std::vector<TabStop>& upper);

// One built-in table style with the given parts.
Style builtin_table_style(std::string id, std::string name, TableStyleParts parts);
// The built-in table styles after "TableNormal".
std::vector<Style> table_styles();

}  // namespace folimo::doc
