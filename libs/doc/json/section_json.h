#pragma once
// JSON form of number formats and of a section's page setup.

#include <array>

#include "doc/json/common.h"
#include "doc/json/props_json.h"
#include "doc/numfmt.h"
#include "doc/section.h"
#include "json/codec.h"

namespace folimo::doc {

// The 62 number formats by their Office Open XML names.
inline const std::array<json::EnumName<NumFormat>, kNumFormatCount>& json_enum(NumFormat) {
  static const auto table = [] {
    std::array<json::EnumName<NumFormat>, kNumFormatCount> t{};
    for (size_t i = 0; i < t.size(); ++i) {
      const auto f = static_cast<NumFormat>(i);
      t[i] = {f, ooxml(f)};
    }
    return t;
  }();
  return table;
}

// "both" and "justified" are read as "justify" too.
inline const auto& json_enum(PageVAlign) {
  using enum PageVAlign;
  static constexpr std::array<json::EnumName<PageVAlign>, 6> table{{
      {top, "top"},
      {center, "center"},
      {justify, "both", true},
      {justify, "justified", true},
      {justify, "justify"},
      {bottom, "bottom"},
  }};
  return table;
}

inline constexpr FieldInfo<Columns> kColumnsFields[] = {
    field<&Columns::count>("count"),
    field<&Columns::space>("space"),
    field<&Columns::separator>("separator"),
    field<&Columns::widths>("widths"),
};
inline RecordInfo<Columns> json_record(const Columns*) { return {"Columns", kColumnsFields}; }

inline constexpr FieldInfo<HeaderSet> kHeaderSetFields[] = {
    field<&HeaderSet::default_>("default"),
    field<&HeaderSet::first>("first"),
    field<&HeaderSet::even>("even"),
};
inline RecordInfo<HeaderSet> json_record(const HeaderSet*) { return {"HeaderSet", kHeaderSetFields}; }

inline constexpr FieldInfo<NoteProps> kNotePropsFields[] = {
    field<&NoteProps::pos, When::Present>("pos"),
    field<&NoteProps::numFmt, When::Present>("numFmt"),
    field<&NoteProps::numStart, When::Present>("numStart"),
    field<&NoteProps::numRestart, When::Present>("numRestart"),
};
inline RecordInfo<NoteProps> json_record(const NoteProps*) { return {"NoteProps", kNotePropsFields}; }

inline constexpr FieldInfo<LineNumbering> kLineNumberingFields[] = {
    field<&LineNumbering::countBy>("countBy"),
    field<&LineNumbering::start>("start"),
    field<&LineNumbering::distance>("distance"),
    field<&LineNumbering::restart>("restart"),
};
inline RecordInfo<LineNumbering> json_record(const LineNumbering*) { return {"LineNumbering", kLineNumberingFields}; }

inline constexpr FieldInfo<DocGrid> kDocGridFields[] = {
    field<&DocGrid::type>("type"),
    field<&DocGrid::linePitch>("linePitch"),
    field<&DocGrid::charSpace>("charSpace"),
};
inline RecordInfo<DocGrid> json_record(const DocGrid*) { return {"DocGrid", kDocGridFields}; }

inline RecordInfo<SectionProps> json_record(const SectionProps*);
inline constexpr FieldInfo<SectionProps> kSectionPropsFields[] = {
    field<&SectionProps::start>("start"),
    field<&SectionProps::pageW>("pageW"),
    field<&SectionProps::pageH>("pageH"),
    field<&SectionProps::landscape>("landscape"),
    field<&SectionProps::marginTop>("marginTop"),
    field<&SectionProps::marginBottom>("marginBottom"),
    field<&SectionProps::marginLeft>("marginLeft"),
    field<&SectionProps::marginRight>("marginRight"),
    field<&SectionProps::header>("header"),
    field<&SectionProps::footer>("footer"),
    field<&SectionProps::gutter>("gutter"),
    field<&SectionProps::columns>("columns"),
    field<&SectionProps::headers>("headers"),
    field<&SectionProps::footers>("footers"),
    field<&SectionProps::titlePage>("titlePage"),
    field<&SectionProps::pageNumStart>("pageNumStart"),
    field<&SectionProps::pageNumFormat>("pageNumFormat"),
    field<&SectionProps::pageNumSet, When::True>("pageNumSet"),
    field<&SectionProps::lineNumbers>("lineNumbers"),
    field<&SectionProps::valign>("valign"),
    field<&SectionProps::formProt, When::Present>("formProt"),
    field<&SectionProps::pageBorders>("pageBorders"),
    field<&SectionProps::pgOffsetFrom>("pgOffsetFrom"),
    field<&SectionProps::pgDisplay>("pgDisplay"),
    field<&SectionProps::pgZOrder>("pgZOrder"),
    field<&SectionProps::rtl>("rtl"),
    field<&SectionProps::textDirection, When::NotDefault>("textDirection"),
    field<&SectionProps::textDirectionSet, When::True>("textDirectionSet"),
    field<&SectionProps::fmtChange, When::Present>("fmtChange"),
    field<&SectionProps::docGrid>("docGrid"),
    field<&SectionProps::footnotePr, When::NotEmpty>("footnotePr"),
    field<&SectionProps::endnotePr, When::NotEmpty>("endnotePr"),
};
inline RecordInfo<SectionProps> json_record(const SectionProps*) { return {"SectionProps", kSectionPropsFields}; }

// The effective note settings, written for command results only.
inline constexpr FieldInfo<NoteOptions> kNoteOptionsFields[] = {
    field<&NoteOptions::pos>("pos"),
    field<&NoteOptions::numFmt>("numFmt"),
    field<&NoteOptions::numStart>("numStart"),
    field<&NoteOptions::numRestart>("numRestart"),
};
inline RecordInfo<NoteOptions> json_record(const NoteOptions*) { return {"NoteOptions", kNoteOptionsFields}; }

}  // namespace folimo::doc
