#pragma once
// JSON form of the formatting records: colours of text, tracked changes,
// character, paragraph, table, row and cell formatting with their parts.
// Sparse records write a key only when its field is set; records with plain
// fields write them always, an absent optional as null.

#include <string>

#include "doc/json/common.h"
#include "doc/json/effects_json.h"
#include "doc/props.h"
#include "json/codec.h"

namespace folimo::doc {

inline constexpr std::string_view kTextColorExpected = "`auto`, `RRGGBB` or `#RRGGBB`";

}  // namespace folimo::doc

namespace folimo::json {

// Automatic as "Auto", a fixed colour as {"Rgb": [r, g, b]}; also read from
// "auto", "automatic" (any case) and the colour strings.
template <>
struct Codec<doc::TextColor> {
  static void write(Writer& w, const doc::TextColor& c) {
    if (c.is_auto()) return w.string("Auto");
    w.begin_object();
    w.key("Rgb");
    Codec<doc::Rgb>::write(w, *c.rgb);
    w.end_object();
  }
  static bool read(Reader& r, doc::TextColor& c) {
    static constexpr std::string_view kVariants[] = {"Auto", "Rgb"};
    constexpr std::string_view kSingleKey = "map with a single key";
    Kind k = r.peek();
    if (k == Kind::Error) return false;
    const size_t at = r.pos();
    if (k == Kind::String) {
      std::string_view s;
      if (!r.read_string_view(s)) return false;
      auto parsed = doc::TextColor::parse(s);
      if (!parsed)
        return r.fail_at(at, msg::invalid_value("string \"" + std::string(s) + "\"", doc::kTextColorExpected));
      c = *parsed;
      return true;
    }
    if (k != Kind::Object) return r.type_error("enum TextColor");
    r.begin_object();
    std::string_view key;
    if (!r.next_key(key)) return r.ok() && r.fail_at(r.pos() - 1, msg::invalid_length(0, kSingleKey));
    if (key == "Auto") {
      if (!r.read_null()) return false;
      c = doc::TextColor::Auto();
    } else if (key == "Rgb") {
      doc::Rgb v;
      if (!Codec<doc::Rgb>::read(r, v)) return false;
      c = doc::TextColor::of(v);
    } else {
      return r.fail_at(r.key_start(), msg::unknown_variant(key, kVariants));
    }
    if (r.next_key(key)) return r.fail_at(r.key_start(), msg::invalid_length(2, kSingleKey));
    return r.ok();
  }
};

}  // namespace folimo::json

namespace folimo::doc {

// Every table is declared before any is defined: the records nest in each other.
template <class T>
inline RecordInfo<PropChange<T>> json_record(const PropChange<T>*);
inline RecordInfo<NumChange> json_record(const NumChange*);
inline RecordInfo<CharProps> json_record(const CharProps*);
inline RecordInfo<Border> json_record(const Border*);
inline RecordInfo<Borders> json_record(const Borders*);
inline RecordInfo<LineSpacing> json_record(const LineSpacing*);
inline RecordInfo<TabStop> json_record(const TabStop*);
inline RecordInfo<NumRef> json_record(const NumRef*);
inline RecordInfo<TextFrame> json_record(const TextFrame*);
inline RecordInfo<ParaProps> json_record(const ParaProps*);
inline RecordInfo<TableLook> json_record(const TableLook*);
inline RecordInfo<TableFloat> json_record(const TableFloat*);
inline RecordInfo<TableProps> json_record(const TableProps*);
inline RecordInfo<RowProps> json_record(const RowProps*);
inline RecordInfo<CellProps> json_record(const CellProps*);

// ---- Tracked changes ----

template <class T>
inline constexpr FieldInfo<PropChange<T>> kPropChangeFields[] = {
    field<&PropChange<T>::rev>("rev", Need::Required),
    field<&PropChange<T>::old>("old", Need::Required),
};
template <class T>
RecordInfo<PropChange<T>> json_record(const PropChange<T>*) {
  return {"PropChange", kPropChangeFields<T>};
}

inline constexpr FieldInfo<NumChange> kNumChangeFields[] = {
    field<&NumChange::rev>("rev"),
    field<&NumChange::original>("original"),
};
inline RecordInfo<NumChange> json_record(const NumChange*) { return {"NumChange", kNumChangeFields}; }

// ---- Character formatting ----

inline constexpr FieldInfo<CharProps> kCharPropsFields[] = {
    field<&CharProps::style, When::Present>("style"),
    field<&CharProps::font, When::Present>("font"),
    field<&CharProps::size, When::Present>("size"),
    field<&CharProps::bold, When::Present>("bold"),
    field<&CharProps::italic, When::Present>("italic"),
    field<&CharProps::underline, When::Present>("underline"),
    field<&CharProps::underlineColor, When::Present>("underlineColor"),
    field<&CharProps::strike, When::Present>("strike"),
    field<&CharProps::doubleStrike, When::Present>("doubleStrike"),
    field<&CharProps::color, When::Present>("color"),
    field<&CharProps::highlight, When::Present>("highlight"),
    field<&CharProps::shading, When::Present>("shading"),
    field<&CharProps::border, When::Present>("border"),
    field<&CharProps::vertAlign, When::Present>("vertAlign"),
    field<&CharProps::caps, When::Present>("caps"),
    field<&CharProps::smallCaps, When::Present>("smallCaps"),
    field<&CharProps::hidden, When::Present>("hidden"),
    field<&CharProps::spacing, When::Present>("spacing"),
    field<&CharProps::scale, When::Present>("scale"),
    field<&CharProps::position, When::Present>("position"),
    field<&CharProps::kern, When::Present>("kern"),
    field<&CharProps::outline, When::Present>("outline"),
    field<&CharProps::shadow, When::Present>("shadow"),
    field<&CharProps::emboss, When::Present>("emboss"),
    field<&CharProps::engrave, When::Present>("engrave"),
    field<&CharProps::textEffects, When::Present>("textEffects"),
    field<&CharProps::lang, When::Present>("lang"),
    field<&CharProps::noProof, When::Present>("noProof"),
    field<&CharProps::rtl, When::Present>("rtl"),
    field<&CharProps::cs, When::Present>("cs"),
    field<&CharProps::fontCs, When::Present>("fontCs"),
    field<&CharProps::fontEa, When::Present>("fontEa"),
    field<&CharProps::sizeCs, When::Present>("sizeCs"),
    field<&CharProps::boldCs, When::Present>("boldCs"),
    field<&CharProps::italicCs, When::Present>("italicCs"),
    field<&CharProps::langBidi, When::Present>("langBidi"),
    field<&CharProps::link, When::Present>("link"),
    field<&CharProps::ins, When::Present>("ins"),
    field<&CharProps::del, When::Present>("del"),
    field<&CharProps::fmtChange, When::Present>("fmtChange"),
};
inline RecordInfo<CharProps> json_record(const CharProps*) { return {"CharProps", kCharPropsFields}; }

// ---- Borders ----

inline Border json_default(const Border*) { return {BorderStyle::none, 0, std::nullopt, 0}; }
inline constexpr FieldInfo<Border> kBorderFields[] = {
    field<&Border::style>("style"),
    field<&Border::width>("width"),
    field<&Border::color>("color"),
    field<&Border::space>("space"),
};
inline RecordInfo<Border> json_record(const Border*) { return {"Border", kBorderFields}; }

inline constexpr FieldInfo<Borders> kBordersFields[] = {
    field<&Borders::top>("top"),     field<&Borders::left>("left"),       field<&Borders::bottom>("bottom"),
    field<&Borders::right>("right"), field<&Borders::between>("between"), field<&Borders::inside_v>("inside_v"),
};
inline RecordInfo<Borders> json_record(const Borders*) { return {"Borders", kBordersFields}; }

// ---- Paragraph formatting ----

inline constexpr FieldInfo<LineSpacing> kLineSpacingFields[] = {
    field<&LineSpacing::rule>("rule", Need::Required),
    field<&LineSpacing::value>("value", Need::Required),
};
inline RecordInfo<LineSpacing> json_record(const LineSpacing*) { return {"LineSpacing", kLineSpacingFields}; }

inline constexpr FieldInfo<TabStop> kTabStopFields[] = {
    field<&TabStop::pos>("pos", Need::Required),
    field<&TabStop::align>("align"),
    field<&TabStop::leader>("leader"),
};
inline RecordInfo<TabStop> json_record(const TabStop*) { return {"TabStop", kTabStopFields}; }

inline constexpr FieldInfo<NumRef> kNumRefFields[] = {
    field<&NumRef::num>("num", Need::Required),
    field<&NumRef::level>("level", Need::Required),
};
inline RecordInfo<NumRef> json_record(const NumRef*) { return {"NumRef", kNumRefFields}; }

inline TextFrame json_default(const TextFrame*) {
  TextFrame f;
  f.hAnchor.clear();
  f.vAnchor.clear();
  f.wrap.clear();
  return f;
}
inline constexpr FieldInfo<TextFrame> kTextFrameFields[] = {
    field<&TextFrame::w>("w"),
    field<&TextFrame::h>("h"),
    field<&TextFrame::hExact>("hExact"),
    field<&TextFrame::x>("x"),
    field<&TextFrame::y>("y"),
    field<&TextFrame::xAlign>("xAlign"),
    field<&TextFrame::yAlign>("yAlign"),
    field<&TextFrame::hAnchor>("hAnchor"),
    field<&TextFrame::vAnchor>("vAnchor"),
    field<&TextFrame::wrap>("wrap"),
    field<&TextFrame::hSpace>("hSpace"),
    field<&TextFrame::vSpace>("vSpace"),
};
inline RecordInfo<TextFrame> json_record(const TextFrame*) { return {"TextFrame", kTextFrameFields}; }

inline constexpr FieldInfo<ParaProps> kParaPropsFields[] = {
    field<&ParaProps::style, When::Present>("style"),
    field<&ParaProps::align, When::Present>("align"),
    field<&ParaProps::indentLeft, When::Present>("indentLeft"),
    field<&ParaProps::indentRight, When::Present>("indentRight"),
    field<&ParaProps::indentFirst, When::Present>("indentFirst"),
    field<&ParaProps::indentLeftChars, When::Present>("indentLeftChars"),
    field<&ParaProps::indentRightChars, When::Present>("indentRightChars"),
    field<&ParaProps::indentFirstChars, When::Present>("indentFirstChars"),
    field<&ParaProps::spaceBefore, When::Present>("spaceBefore"),
    field<&ParaProps::spaceAfter, When::Present>("spaceAfter"),
    field<&ParaProps::spaceBeforeAuto, When::Present>("spaceBeforeAuto"),
    field<&ParaProps::spaceAfterAuto, When::Present>("spaceAfterAuto"),
    field<&ParaProps::lineSpacing, When::Present>("lineSpacing"),
    field<&ParaProps::contextualSpacing, When::Present>("contextualSpacing"),
    field<&ParaProps::mirrorIndents, When::Present>("mirrorIndents"),
    field<&ParaProps::keepNext, When::Present>("keepNext"),
    field<&ParaProps::keepLines, When::Present>("keepLines"),
    field<&ParaProps::pageBreakBefore, When::Present>("pageBreakBefore"),
    field<&ParaProps::widowControl, When::Present>("widowControl"),
    field<&ParaProps::outlineLevel, When::Present>("outlineLevel"),
    field<&ParaProps::numbering, When::Present>("numbering"),
    field<&ParaProps::tabs, When::Present>("tabs"),
    field<&ParaProps::shading, When::Present>("shading"),
    field<&ParaProps::borders, When::Present>("borders"),
    field<&ParaProps::suppressHyphens, When::Present>("suppressHyphens"),
    field<&ParaProps::suppressLineNumbers, When::Present>("suppressLineNumbers"),
    field<&ParaProps::bidi, When::Present>("bidi"),
    field<&ParaProps::dropCap, When::Present>("dropCap"),
    field<&ParaProps::frame, When::Present>("frame"),
    field<&ParaProps::kinsoku, When::Present>("kinsoku"),
    field<&ParaProps::wordWrap, When::Present>("wordWrap"),
    field<&ParaProps::overflowPunct, When::Present>("overflowPunct"),
    field<&ParaProps::topLinePunct, When::Present>("topLinePunct"),
    field<&ParaProps::autoSpaceDE, When::Present>("autoSpaceDE"),
    field<&ParaProps::autoSpaceDN, When::Present>("autoSpaceDN"),
    field<&ParaProps::numChange, When::Present>("numChange"),
    field<&ParaProps::fmtChange, When::Present>("fmtChange"),
    field<&ParaProps::snapToGrid, When::Present>("snapToGrid"),
};
inline RecordInfo<ParaProps> json_record(const ParaProps*) { return {"ParaProps", kParaPropsFields}; }

// ---- Table, row and cell formatting ----

// Header row, banded rows and first column on.
inline TableLook json_default(const TableLook*) { return {true, false, true, true, false, false}; }
inline constexpr FieldInfo<TableLook> kTableLookFields[] = {
    field<&TableLook::headerRow>("headerRow"),   field<&TableLook::totalRow>("totalRow"),
    field<&TableLook::bandedRows>("bandedRows"), field<&TableLook::firstColumn>("firstColumn"),
    field<&TableLook::lastColumn>("lastColumn"), field<&TableLook::bandedColumns>("bandedColumns"),
};
inline RecordInfo<TableLook> json_record(const TableLook*) { return {"TableLook", kTableLookFields}; }

inline TableFloat json_default(const TableFloat*) {
  TableFloat f;
  f.vRel = Anchor::column;
  return f;
}
inline constexpr FieldInfo<TableFloat> kTableFloatFields[] = {
    field<&TableFloat::hRel>("hRel"), field<&TableFloat::vRel>("vRel"),       field<&TableFloat::x>("x"),
    field<&TableFloat::y>("y"),       field<&TableFloat::hAlign>("hAlign"),   field<&TableFloat::vAlign>("vAlign"),
    field<&TableFloat::dist>("dist"), field<&TableFloat::overlap>("overlap"),
};
inline RecordInfo<TableFloat> json_record(const TableFloat*) { return {"TableFloat", kTableFloatFields}; }

inline constexpr FieldInfo<TableProps> kTablePropsFields[] = {
    field<&TableProps::style>("style"),
    field<&TableProps::width>("width"),
    field<&TableProps::widthPct>("widthPct"),
    field<&TableProps::align>("align"),
    field<&TableProps::indent>("indent"),
    field<&TableProps::borders>("borders"),
    field<&TableProps::cellMargins>("cellMargins"),
    field<&TableProps::fixed>("fixed"),
    field<&TableProps::look>("look"),
    field<&TableProps::shading>("shading"),
    field<&TableProps::caption>("caption"),
    field<&TableProps::description, When::Present>("description"),
    field<&TableProps::float_, When::Present>("float"),
    field<&TableProps::fmtChange, When::Present>("fmtChange"),
    field<&TableProps::bidiVisual, When::True>("bidiVisual"),
};
inline RecordInfo<TableProps> json_record(const TableProps*) { return {"TableProps", kTablePropsFields}; }

inline constexpr FieldInfo<RowProps> kRowPropsFields[] = {
    field<&RowProps::height>("height"),
    field<&RowProps::heightRule>("heightRule"),
    field<&RowProps::header>("header"),
    field<&RowProps::cantSplit>("cantSplit"),
    field<&RowProps::exceptions, When::Present>("exceptions"),
    field<&RowProps::gridBefore, When::NotDefault>("gridBefore"),
    field<&RowProps::wBefore, When::Present>("wBefore"),
    field<&RowProps::gridAfter, When::NotDefault>("gridAfter"),
    field<&RowProps::wAfter, When::Present>("wAfter"),
    field<&RowProps::fmtChange, When::Present>("fmtChange"),
};
inline RecordInfo<RowProps> json_record(const RowProps*) { return {"RowProps", kRowPropsFields}; }

// A cell read without "span" has 0, which the table model counts as one column.
inline CellProps json_default(const CellProps*) {
  CellProps p;
  p.span = 0;
  return p;
}
inline constexpr FieldInfo<CellProps> kCellPropsFields[] = {
    field<&CellProps::width>("width"),
    field<&CellProps::widthPct, When::Present>("widthPct"),
    field<&CellProps::span>("span"),
    field<&CellProps::vmerge>("vmerge"),
    field<&CellProps::shading>("shading"),
    field<&CellProps::borders>("borders"),
    field<&CellProps::valign, When::Present>("valign"),
    field<&CellProps::margins>("margins"),
    field<&CellProps::textDirection>("textDirection"),
    field<&CellProps::textDirectionSet, When::True>("textDirectionSet"),
    field<&CellProps::noWrap>("noWrap"),
    field<&CellProps::hideMark, When::True>("hideMark"),
    field<&CellProps::fmtChange, When::Present>("fmtChange"),
};
inline RecordInfo<CellProps> json_record(const CellProps*) { return {"CellProps", kCellPropsFields}; }

}  // namespace folimo::doc
