#pragma once
// JSON form of effective formatting, written for inspection only: every key
// always, an absent optional value as null (text effects and the text frame
// only when present).

#include "doc/json/props_json.h"
#include "doc/resolve.h"
#include "json/codec.h"

namespace folimo::doc {

inline constexpr FieldInfo<ResolvedChar> kResolvedCharFields[] = {
    field<&ResolvedChar::font>("font"),
    field<&ResolvedChar::size>("size"),
    field<&ResolvedChar::bold>("bold"),
    field<&ResolvedChar::italic>("italic"),
    field<&ResolvedChar::underline>("underline"),
    field<&ResolvedChar::underlineColor>("underlineColor"),
    field<&ResolvedChar::strike>("strike"),
    field<&ResolvedChar::doubleStrike>("doubleStrike"),
    field<&ResolvedChar::color>("color"),
    field<&ResolvedChar::highlight>("highlight"),
    field<&ResolvedChar::shading>("shading"),
    field<&ResolvedChar::border>("border"),
    field<&ResolvedChar::vertAlign>("vertAlign"),
    field<&ResolvedChar::caps>("caps"),
    field<&ResolvedChar::smallCaps>("smallCaps"),
    field<&ResolvedChar::hidden>("hidden"),
    field<&ResolvedChar::spacing>("spacing"),
    field<&ResolvedChar::scale>("scale"),
    field<&ResolvedChar::position>("position"),
    field<&ResolvedChar::kern>("kern"),
    field<&ResolvedChar::outline>("outline"),
    field<&ResolvedChar::shadow>("shadow"),
    field<&ResolvedChar::emboss>("emboss"),
    field<&ResolvedChar::engrave>("engrave"),
    field<&ResolvedChar::textEffects, When::Present>("textEffects"),
    field<&ResolvedChar::link>("link"),
    field<&ResolvedChar::ins>("ins"),
    field<&ResolvedChar::del>("del"),
    field<&ResolvedChar::fmt>("fmt"),
    field<&ResolvedChar::noProof>("noProof"),
    field<&ResolvedChar::lang>("lang"),
    field<&ResolvedChar::rtl>("rtl"),
    field<&ResolvedChar::cs>("cs"),
    field<&ResolvedChar::fontCs>("fontCs"),
    field<&ResolvedChar::fontEa>("fontEa"),
    field<&ResolvedChar::sizeCs>("sizeCs"),
    field<&ResolvedChar::boldCs>("boldCs"),
    field<&ResolvedChar::italicCs>("italicCs"),
};
inline RecordInfo<ResolvedChar> json_record(const ResolvedChar*) { return {"ResolvedChar", kResolvedCharFields}; }

inline constexpr FieldInfo<ResolvedPara> kResolvedParaFields[] = {
    field<&ResolvedPara::style>("style"),
    field<&ResolvedPara::align>("align"),
    field<&ResolvedPara::indentLeft>("indentLeft"),
    field<&ResolvedPara::indentRight>("indentRight"),
    field<&ResolvedPara::indentFirst>("indentFirst"),
    field<&ResolvedPara::spaceBefore>("spaceBefore"),
    field<&ResolvedPara::spaceAfter>("spaceAfter"),
    field<&ResolvedPara::beforeAuto>("beforeAuto"),
    field<&ResolvedPara::afterAuto>("afterAuto"),
    field<&ResolvedPara::lineSpacing>("lineSpacing"),
    field<&ResolvedPara::contextualSpacing>("contextualSpacing"),
    field<&ResolvedPara::mirrorIndents>("mirrorIndents"),
    field<&ResolvedPara::keepNext>("keepNext"),
    field<&ResolvedPara::keepLines>("keepLines"),
    field<&ResolvedPara::pageBreakBefore>("pageBreakBefore"),
    field<&ResolvedPara::widowControl>("widowControl"),
    field<&ResolvedPara::outlineLevel>("outlineLevel"),
    field<&ResolvedPara::numbering>("numbering"),
    field<&ResolvedPara::tabs>("tabs"),
    field<&ResolvedPara::shading>("shading"),
    field<&ResolvedPara::borders>("borders"),
    field<&ResolvedPara::bidi>("bidi"),
    field<&ResolvedPara::dropCap>("dropCap"),
    field<&ResolvedPara::frame, When::Present>("frame"),
    field<&ResolvedPara::suppressHyphens>("suppressHyphens"),
    field<&ResolvedPara::suppressLineNumbers>("suppressLineNumbers"),
    field<&ResolvedPara::kinsoku>("kinsoku"),
    field<&ResolvedPara::wordWrap>("wordWrap"),
    field<&ResolvedPara::overflowPunct>("overflowPunct"),
    field<&ResolvedPara::topLinePunct>("topLinePunct"),
    field<&ResolvedPara::autoSpaceDe>("autoSpaceDe"),
    field<&ResolvedPara::autoSpaceDn>("autoSpaceDn"),
    field<&ResolvedPara::snapToGrid>("snapToGrid"),
    field<&ResolvedPara::indentChars>("indentChars"),
};
inline RecordInfo<ResolvedPara> json_record(const ResolvedPara*) { return {"ResolvedPara", kResolvedParaFields}; }

}  // namespace folimo::doc
