#pragma once
// JSON form of the style sheet: styles, table-style parts and regions.
// Absent members of a style sheet come from the built-in one.

#include "doc/json/props_json.h"
#include "doc/styles.h"
#include "json/codec.h"

namespace folimo::doc {

inline constexpr FieldInfo<PartFormat> kPartFormatFields[] = {
    field<&PartFormat::chr>("chr"),     field<&PartFormat::fill>("fill"),     field<&PartFormat::borders>("borders"),
    field<&PartFormat::align>("align"), field<&PartFormat::vAlign>("vAlign"),
};
inline RecordInfo<PartFormat> json_record(const PartFormat*) { return {"PartFormat", kPartFormatFields}; }

inline constexpr FieldInfo<TableStyleParts> kTableStylePartsFields[] = {
    field<&TableStyleParts::borders>("borders"),
    field<&TableStyleParts::fill>("fill"),
    field<&TableStyleParts::cellMargins>("cellMargins"),
    field<&TableStyleParts::headerFill>("headerFill"),
    field<&TableStyleParts::headerChr>("headerChr"),
    field<&TableStyleParts::headerBorders>("headerBorders"),
    field<&TableStyleParts::bandFill>("bandFill"),
    field<&TableStyleParts::bandChr>("bandChr"),
    field<&TableStyleParts::bandBorders>("bandBorders"),
    field<&TableStyleParts::bandSize>("bandSize"),
    field<&TableStyleParts::firstColChr>("firstColChr"),
    field<&TableStyleParts::totalChr>("totalChr"),
    field<&TableStyleParts::totalBorderTop>("totalBorderTop"),
    field<&TableStyleParts::firstColFill>("firstColFill"),
    field<&TableStyleParts::firstColBorders>("firstColBorders"),
    field<&TableStyleParts::lastColFill>("lastColFill"),
    field<&TableStyleParts::lastColChr>("lastColChr"),
    field<&TableStyleParts::lastColBorders>("lastColBorders"),
    field<&TableStyleParts::totalFill>("totalFill"),
    field<&TableStyleParts::totalBorders>("totalBorders"),
    field<&TableStyleParts::colBandFill>("colBandFill"),
    field<&TableStyleParts::colBandChr>("colBandChr"),
    field<&TableStyleParts::colBandBorders>("colBandBorders"),
    field<&TableStyleParts::regions, When::NotEmpty>("regions"),
};
inline RecordInfo<TableStyleParts> json_record(const TableStyleParts*) {
  return {"TableStyleParts", kTableStylePartsFields};
}

inline constexpr FieldInfo<Style> kStyleFields[] = {
    field<&Style::id>("id"),
    field<&Style::name>("name"),
    field<&Style::kind>("kind"),
    field<&Style::basedOn>("basedOn"),
    field<&Style::next>("next"),
    field<&Style::linked>("linked"),
    field<&Style::para>("para"),
    field<&Style::chr>("chr"),
    field<&Style::priority>("priority"),
    field<&Style::quick>("quick"),
    field<&Style::hidden>("hidden"),
    field<&Style::builtin>("builtin"),
    field<&Style::locked, When::True>("locked"),
    field<&Style::default_, When::True>("default"),
    field<&Style::table>("table"),
};
inline RecordInfo<Style> json_record(const Style*) { return {"Style", kStyleFields}; }

inline StyleSheet json_default(const StyleSheet*) { return StyleSheet::builtin(); }
inline constexpr FieldInfo<StyleSheet> kStyleSheetFields[] = {
    field<&StyleSheet::defaultChr>("defaultChr"),
    field<&StyleSheet::defaultPara>("defaultPara"),
    field<&StyleSheet::defaultParaPresent>("defaultParaPresent"),
    field<&StyleSheet::styles>("styles"),
    field<&StyleSheet::latentStyles, When::Present>("latentStyles"),
};
inline RecordInfo<StyleSheet> json_record(const StyleSheet*) { return {"StyleSheet", kStyleSheetFields}; }

}  // namespace folimo::doc
