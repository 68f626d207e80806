#pragma once
// JSON form of content controls: the control, its kind (tagged by "type"),
// list entries and the controls around a table, row or cell.

#include "doc/control.h"
#include "doc/json/common.h"
#include "json/codec.h"

namespace folimo::doc {

using json::field;
using json::FieldInfo;
using json::Need;
using json::RecordInfo;
using json::When;

inline constexpr FieldInfo<ListItem> kListItemFields[] = {
    field<&ListItem::display>("display"),
    field<&ListItem::value>("value"),
};
inline RecordInfo<ListItem> json_record(const ListItem*) { return {"ListItem", kListItemFields}; }

namespace control_kind {

inline RecordInfo<RichText> json_record(const RichText*) { return {"RichText", {}}; }
inline constexpr FieldInfo<Text> kTextFields[] = {field<&Text::multiLine>("multiLine")};
inline RecordInfo<Text> json_record(const Text*) { return {"Text", kTextFields}; }
inline constexpr FieldInfo<CheckBox> kCheckBoxFields[] = {
    field<&CheckBox::checked>("checked", Need::Required),
    field<&CheckBox::checkedChar>("checkedChar", Need::Required),
    field<&CheckBox::checkedFont>("checkedFont", Need::Required),
    field<&CheckBox::uncheckedChar>("uncheckedChar", Need::Required),
    field<&CheckBox::uncheckedFont>("uncheckedFont", Need::Required),
};
inline RecordInfo<CheckBox> json_record(const CheckBox*) { return {"CheckBox", kCheckBoxFields}; }
inline constexpr FieldInfo<ComboBox> kComboBoxFields[] = {
    field<&ComboBox::items>("items", Need::Required),
    field<&ComboBox::lastValue>("lastValue"),
};
inline RecordInfo<ComboBox> json_record(const ComboBox*) { return {"ComboBox", kComboBoxFields}; }
inline constexpr FieldInfo<DropDown> kDropDownFields[] = {
    field<&DropDown::items>("items", Need::Required),
    field<&DropDown::lastValue>("lastValue"),
};
inline RecordInfo<DropDown> json_record(const DropDown*) { return {"DropDown", kDropDownFields}; }
inline constexpr FieldInfo<Date> kDateFields[] = {
    field<&Date::fullDate>("fullDate"), field<&Date::format>("format"),   field<&Date::lid>("lid"),
    field<&Date::calendar>("calendar"), field<&Date::storeAs>("storeAs"),
};
inline RecordInfo<Date> json_record(const Date*) { return {"Date", kDateFields}; }
inline RecordInfo<Picture> json_record(const Picture*) { return {"Picture", {}}; }
inline constexpr FieldInfo<Gallery> kGalleryFields[] = {
    field<&Gallery::list>("list"),
    field<&Gallery::gallery>("gallery"),
    field<&Gallery::category>("category"),
    field<&Gallery::unique>("unique"),
};
inline RecordInfo<Gallery> json_record(const Gallery*) { return {"Gallery", kGalleryFields}; }
inline constexpr FieldInfo<RepeatingSection> kRepeatingSectionFields[] = {
    field<&RepeatingSection::title>("title"),
    field<&RepeatingSection::noInsertDelete>("noInsertDelete"),
};
inline RecordInfo<RepeatingSection> json_record(const RepeatingSection*) {
  return {"RepeatingSection", kRepeatingSectionFields};
}
inline RecordInfo<RepeatingSectionItem> json_record(const RepeatingSectionItem*) {
  return {"RepeatingSectionItem", {}};
}

inline json::TaggedInfo json_tagged(const ControlKind*) { return {"type", "ControlKind", kControlKindTags}; }

}  // namespace control_kind

inline constexpr FieldInfo<ContentControl> kContentControlFields[] = {
    field<&ContentControl::id, When::Present>("id"),
    field<&ContentControl::tag>("tag"),
    field<&ContentControl::title>("title"),
    field<&ContentControl::lock>("lock"),
    field<&ContentControl::placeholder>("placeholder"),
    field<&ContentControl::showingPlaceholder>("showingPlaceholder"),
    field<&ContentControl::temporary>("temporary"),
    field<&ContentControl::kind>("kind"),
    field<&ContentControl::placeholderText>("placeholderText"),
    field<&ContentControl::block>("block"),
    field<&ContentControl::rprXml, When::NotEmpty>("rprXml"),
    field<&ContentControl::extra, When::NotEmpty>("extra"),
    field<&ContentControl::endPrXml, When::NotEmpty>("endPrXml"),
};
inline RecordInfo<ContentControl> json_record(const ContentControl*) {
  return {"ContentControl", kContentControlFields};
}

inline constexpr FieldInfo<ControlWrap> kControlWrapFields[] = {
    field<&ControlWrap::open>("open"),
    field<&ControlWrap::close>("close"),
};
inline RecordInfo<ControlWrap> json_record(const ControlWrap*) { return {"ControlWrap", kControlWrapFields}; }

}  // namespace folimo::doc
