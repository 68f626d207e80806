#pragma once
// JSON form of equations: the equation record, its node tree (tagged by "t")
// with math runs, and the document's equation settings.

#include "doc/json/common.h"
#include "doc/math.h"
#include "json/codec.h"

namespace folimo::doc::math {

using json::field;
using json::FieldInfo;
using json::Need;
using json::RecordInfo;
using json::When;

inline RecordInfo<MRun> json_record(const MRun*);
inline RecordInfo<Frac> json_record(const Frac*);
inline RecordInfo<Script> json_record(const Script*);
inline RecordInfo<Rad> json_record(const Rad*);
inline RecordInfo<Nary> json_record(const Nary*);
inline RecordInfo<Delim> json_record(const Delim*);
inline RecordInfo<Func> json_record(const Func*);
inline RecordInfo<Lim> json_record(const Lim*);
inline RecordInfo<Acc> json_record(const Acc*);
inline RecordInfo<Bar> json_record(const Bar*);
inline RecordInfo<BorderBox> json_record(const BorderBox*);
inline RecordInfo<Boxed> json_record(const Boxed*);
inline RecordInfo<GroupChr> json_record(const GroupChr*);
inline RecordInfo<EqArr> json_record(const EqArr*);
inline RecordInfo<Matrix> json_record(const Matrix*);
inline RecordInfo<Phant> json_record(const Phant*);
inline RecordInfo<Math> json_record(const Math*);
inline RecordInfo<MathProps> json_record(const MathProps*);

inline constexpr std::string_view kMNodeNames[] = {"run",      "frac",  "script", "rad",  "nary",      "delim",
                                                   "func",     "lim",   "acc",    "bar",  "borderBox", "boxed",
                                                   "groupChr", "eqArr", "matrix", "phant"};
inline json::TaggedInfo json_tagged(const decltype(MNode::v)*) { return {"t", "MNode", kMNodeNames}; }

}  // namespace folimo::doc::math

namespace folimo::json {

// A node is its tagged variant.
template <>
struct Codec<doc::math::MNode> {
  using V = decltype(doc::math::MNode::v);
  static void write(Writer& w, const doc::math::MNode& n) { Codec<V>::write(w, n.v); }
  static bool read(Reader& r, doc::math::MNode& n) { return Codec<V>::read(r, n.v); }
};

}  // namespace folimo::json

namespace folimo::doc::math {

inline constexpr FieldInfo<MRun> kMRunFields[] = {
    field<&MRun::text>("text", Need::Required),  field<&MRun::sty, When::Present>("sty"),
    field<&MRun::scr, When::NotDefault>("scr"),  field<&MRun::nor, When::True>("nor"),
    field<&MRun::lit, When::True>("lit"),        field<&MRun::size, When::Present>("size"),
    field<&MRun::color, When::Present>("color"), field<&MRun::font, When::Present>("font"),
    field<&MRun::brk, When::Present>("brk"),
};
inline RecordInfo<MRun> json_record(const MRun*) { return {"MRun", kMRunFields}; }

inline constexpr FieldInfo<Frac> kFracFields[] = {
    field<&Frac::kind>("kind"),
    field<&Frac::num>("num", Need::Required),
    field<&Frac::den>("den", Need::Required),
};
inline RecordInfo<Frac> json_record(const Frac*) { return {"Frac", kFracFields}; }

inline constexpr FieldInfo<Script> kScriptFields[] = {
    field<&Script::kind>("kind", Need::Required),
    field<&Script::base>("base", Need::Required),
    field<&Script::sub>("sub"),
    field<&Script::sup>("sup"),
};
inline RecordInfo<Script> json_record(const Script*) { return {"Script", kScriptFields}; }

inline constexpr FieldInfo<Rad> kRadFields[] = {
    field<&Rad::deg>("deg"),
    field<&Rad::deg_hide>("deg_hide"),
    field<&Rad::e>("e", Need::Required),
};
inline RecordInfo<Rad> json_record(const Rad*) { return {"Rad", kRadFields}; }

inline constexpr FieldInfo<Nary> kNaryFields[] = {
    field<&Nary::chr>("chr", Need::Required),
    field<&Nary::lim_loc>("lim_loc"),
    field<&Nary::grow>("grow"),
    field<&Nary::sub_hide>("sub_hide"),
    field<&Nary::sup_hide>("sup_hide"),
    field<&Nary::sub>("sub"),
    field<&Nary::sup>("sup"),
    field<&Nary::e>("e", Need::Required),
};
inline RecordInfo<Nary> json_record(const Nary*) { return {"Nary", kNaryFields}; }

// Delimiters read without "grow" grow with their content.
inline Delim json_default(const Delim*) {
  Delim d;
  d.grow = true;
  return d;
}
inline constexpr FieldInfo<Delim> kDelimFields[] = {
    field<&Delim::beg>("beg"),
    field<&Delim::end>("end"),
    field<&Delim::sep>("sep"),
    field<&Delim::grow>("grow"),
    field<&Delim::shp_match>("shp_match"),
    field<&Delim::elems>("elems", Need::Required),
};
inline RecordInfo<Delim> json_record(const Delim*) { return {"Delim", kDelimFields}; }

inline constexpr FieldInfo<Func> kFuncFields[] = {
    field<&Func::name>("name", Need::Required),
    field<&Func::e>("e", Need::Required),
};
inline RecordInfo<Func> json_record(const Func*) { return {"Func", kFuncFields}; }

inline constexpr FieldInfo<Lim> kLimFields[] = {
    field<&Lim::upper>("upper", Need::Required),
    field<&Lim::e>("e", Need::Required),
    field<&Lim::lim>("lim", Need::Required),
};
inline RecordInfo<Lim> json_record(const Lim*) { return {"Lim", kLimFields}; }

inline constexpr FieldInfo<Acc> kAccFields[] = {
    field<&Acc::chr>("chr", Need::Required),
    field<&Acc::e>("e", Need::Required),
};
inline RecordInfo<Acc> json_record(const Acc*) { return {"Acc", kAccFields}; }

inline constexpr FieldInfo<Bar> kBarFields[] = {
    field<&Bar::top>("top", Need::Required),
    field<&Bar::e>("e", Need::Required),
};
inline RecordInfo<Bar> json_record(const Bar*) { return {"Bar", kBarFields}; }

inline constexpr FieldInfo<BorderBox> kBorderBoxFields[] = {
    field<&BorderBox::hide>("hide"),
    field<&BorderBox::strike>("strike"),
    field<&BorderBox::e>("e", Need::Required),
};
inline RecordInfo<BorderBox> json_record(const BorderBox*) { return {"BorderBox", kBorderBoxFields}; }

inline constexpr FieldInfo<Boxed> kBoxedFields[] = {field<&Boxed::e>("e", Need::Required)};
inline RecordInfo<Boxed> json_record(const Boxed*) { return {"Boxed", kBoxedFields}; }

inline constexpr FieldInfo<GroupChr> kGroupChrFields[] = {
    field<&GroupChr::chr>("chr", Need::Required),
    field<&GroupChr::top>("top", Need::Required),
    field<&GroupChr::e>("e", Need::Required),
};
inline RecordInfo<GroupChr> json_record(const GroupChr*) { return {"GroupChr", kGroupChrFields}; }

inline constexpr FieldInfo<EqArr> kEqArrFields[] = {field<&EqArr::rows>("rows", Need::Required)};
inline RecordInfo<EqArr> json_record(const EqArr*) { return {"EqArr", kEqArrFields}; }

inline constexpr FieldInfo<Matrix> kMatrixFields[] = {
    field<&Matrix::rows>("rows", Need::Required),
    field<&Matrix::col_jc>("col_jc"),
};
inline RecordInfo<Matrix> json_record(const Matrix*) { return {"Matrix", kMatrixFields}; }

inline constexpr FieldInfo<Phant> kPhantFields[] = {
    field<&Phant::show>("show"),           field<&Phant::zero_wid>("zero_wid"),   field<&Phant::zero_asc>("zero_asc"),
    field<&Phant::zero_desc>("zero_desc"), field<&Phant::e>("e", Need::Required),
};
inline RecordInfo<Phant> json_record(const Phant*) { return {"Phant", kPhantFields}; }

inline constexpr FieldInfo<Math> kMathFields[] = {
    field<&Math::nodes, When::NotEmpty>("nodes"),
    field<&Math::omml, When::NotEmpty>("omml"),
    field<&Math::jc, When::NotDefault>("jc"),
    field<&Math::linear, When::True>("linear"),
};
inline RecordInfo<Math> json_record(const Math*) { return {"Math", kMathFields}; }

inline MathProps json_default(const MathProps*) {
  MathProps p;
  p.wrapIndent = 72;
  return p;
}
inline constexpr FieldInfo<MathProps> kMathPropsFields[] = {
    field<&MathProps::brkBin>("brkBin"),
    field<&MathProps::brkBinSub>("brkBinSub"),
    field<&MathProps::wrapIndent>("wrapIndent"),
    field<&MathProps::wrapRight>("wrapRight"),
};
inline RecordInfo<MathProps> json_record(const MathProps*) { return {"MathProps", kMathPropsFields}; }

}  // namespace folimo::doc::math
