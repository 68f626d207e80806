#pragma once
// JSON form of the markup options and formatting marks, stored with the
// editing preferences: every key written, in declaration order; on reading
// a missing key keeps its default, and a colour of null means none is set.

#include "doc/json/common.h"
#include "json/codec.h"
#include "layout/display/markup.h"

namespace folimo::layout::display {

using doc::json_enum;

inline constexpr json::FieldInfo<MarkupOptions> kMarkupOptionsFields[] = {
    json::field<&MarkupOptions::comments>("comments"),
    json::field<&MarkupOptions::ink>("ink"),
    json::field<&MarkupOptions::insertionsDeletions>("insertionsDeletions"),
    json::field<&MarkupOptions::formatting>("formatting"),
    json::field<&MarkupOptions::balloons>("balloons"),
    json::field<&MarkupOptions::commentDisplay>("commentDisplay"),
    json::field<&MarkupOptions::insertMark>("insertMark"),
    json::field<&MarkupOptions::insertColor>("insertColor"),
    json::field<&MarkupOptions::deleteMark>("deleteMark"),
    json::field<&MarkupOptions::deleteColor>("deleteColor"),
    json::field<&MarkupOptions::changedLines>("changedLines"),
    json::field<&MarkupOptions::changedLinesColor>("changedLinesColor"),
    json::field<&MarkupOptions::trackFormatting>("trackFormatting"),
};
inline json::RecordInfo<MarkupOptions> json_record(const MarkupOptions*) {
  return {"MarkupOptions", kMarkupOptionsFields};
}

inline constexpr json::FieldInfo<FormattingMarks> kFormattingMarksFields[] = {
    json::field<&FormattingMarks::tabs>("tabs"),
    json::field<&FormattingMarks::spaces>("spaces"),
    json::field<&FormattingMarks::paragraphs>("paragraphs"),
    json::field<&FormattingMarks::hidden>("hidden"),
};
inline json::RecordInfo<FormattingMarks> json_record(const FormattingMarks*) {
  return {"FormattingMarks", kFormattingMarksFields};
}

}  // namespace folimo::layout::display
