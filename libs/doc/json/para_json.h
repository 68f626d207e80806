#pragma once
// JSON form of what paragraphs anchor: floating placement, the nineteen kinds
// of inline object (tagged by "type") with their parts.

#include "doc/json/common.h"
#include "doc/json/control_json.h"
#include "doc/json/effects_json.h"
#include "doc/json/graphic_json.h"
#include "doc/json/math_json.h"
#include "doc/json/props_json.h"
#include "doc/para.h"
#include "json/codec.h"

namespace folimo::doc {

inline RecordInfo<GroupChild> json_record(const GroupChild*);
namespace obj {
inline json::TaggedInfo json_tagged(const decltype(InlineObject::v)*);
}

}  // namespace folimo::doc

namespace folimo::json {

// An inline object is its tagged variant.
template <>
struct Codec<doc::InlineObject> {
  using V = decltype(doc::InlineObject::v);
  static void write(Writer& w, const doc::InlineObject& o) { Codec<V>::write(w, o.v); }
  static bool read(Reader& r, doc::InlineObject& o) { return Codec<V>::read(r, o.v); }
};

}  // namespace folimo::json

namespace folimo::doc {

// ---- Floating placement ----

inline constexpr FieldInfo<WrapPolygon> kWrapPolygonFields[] = {
    field<&WrapPolygon::edited>("edited"),
    field<&WrapPolygon::points>("points"),
};
inline RecordInfo<WrapPolygon> json_record(const WrapPolygon*) { return {"WrapPolygon", kWrapPolygonFields}; }

inline constexpr FieldInfo<AltText> kAltTextFields[] = {
    field<&AltText::text, When::NotEmpty>("text"),
    field<&AltText::title, When::NotEmpty>("title"),
    field<&AltText::decorative, When::True>("decorative"),
};
inline RecordInfo<AltText> json_record(const AltText*) { return {"AltText", kAltTextFields}; }

// Both anchors are "column" when not given.
inline Float json_default(const Float*) {
  Float f;
  f.vRel = Anchor::column;
  return f;
}
inline constexpr FieldInfo<Float> kFloatFields[] = {
    field<&Float::wrap>("wrap"),
    field<&Float::wrapText, When::NotDefault>("wrapText"),
    field<&Float::hRel>("hRel"),
    field<&Float::vRel>("vRel"),
    field<&Float::x>("x"),
    field<&Float::y>("y"),
    field<&Float::hAlign, When::Present>("hAlign"),
    field<&Float::vAlign, When::Present>("vAlign"),
    field<&Float::dist>("dist"),
    field<&Float::distTop>("distTop"),
    field<&Float::distBottom>("distBottom"),
    field<&Float::effect>("effect"),
    field<&Float::rot, When::NotDefault>("rot"),
    field<&Float::flipH, When::True>("flipH"),
    field<&Float::flipV, When::True>("flipV"),
    field<&Float::wrapPolygon, When::Present>("wrapPolygon"),
    field<&Float::alt, When::NotEmpty>("alt"),
    field<&Float::hidden, When::True>("hidden"),
};
inline RecordInfo<Float> json_record(const Float*) { return {"Float", kFloatFields}; }

// ---- Shape parts ----

inline constexpr FieldInfo<ConnEnd> kConnEndFields[] = {
    field<&ConnEnd::id>("id", Need::Required),
    field<&ConnEnd::site>("site", Need::Required),
};
inline RecordInfo<ConnEnd> json_record(const ConnEnd*) { return {"ConnEnd", kConnEndFields}; }

inline constexpr FieldInfo<ShapeExtra> kShapeExtraFields[] = {
    field<&ShapeExtra::id, When::NotDefault>("id"),           field<&ShapeExtra::warp, When::Present>("warp"),
    field<&ShapeExtra::start, When::Present>("start"),        field<&ShapeExtra::end, When::Present>("end"),
    field<&ShapeExtra::arrowStart, When::True>("arrowStart"), field<&ShapeExtra::arrowEnd, When::True>("arrowEnd"),
    field<&ShapeExtra::corner, When::Present>("corner"),
};
inline RecordInfo<ShapeExtra> json_record(const ShapeExtra*) { return {"ShapeExtra", kShapeExtraFields}; }

inline constexpr FieldInfo<CanvasStyle> kCanvasStyleFields[] = {
    field<&CanvasStyle::fill>("fill"),
    field<&CanvasStyle::stroke>("stroke"),
    field<&CanvasStyle::strokeWidth>("strokeWidth"),
};
inline RecordInfo<CanvasStyle> json_record(const CanvasStyle*) { return {"CanvasStyle", kCanvasStyleFields}; }

// ---- Inline objects ----

namespace obj {

inline constexpr FieldInfo<Image> kImageFields[] = {
    field<&Image::media, When::Always, MediaName>("media", Need::Required),
    field<&Image::w>("w", Need::Required),
    field<&Image::h>("h", Need::Required),
    field<&Image::alt>("alt"),
    field<&Image::float_>("float"),
    field<&Image::crop>("crop"),
    field<&Image::ole, When::Present>("ole"),
};
inline RecordInfo<Image> json_record(const Image*) { return {"Image", kImageFields}; }

inline constexpr FieldInfo<Graphic> kGraphicFields[] = {
    field<&Graphic::w>("w", Need::Required),
    field<&Graphic::h>("h", Need::Required),
    field<&Graphic::alt>("alt"),
    field<&Graphic::float_>("float"),
    field<&Graphic::graphic>("graphic", Need::Required),
};
inline RecordInfo<Graphic> json_record(const Graphic*) { return {"Graphic", kGraphicFields}; }

inline constexpr FieldInfo<Shape> kShapeFields[] = {
    field<&Shape::kind>("kind", Need::Required),
    field<&Shape::w>("w", Need::Required),
    field<&Shape::h>("h", Need::Required),
    field<&Shape::fill>("fill"),
    field<&Shape::stroke>("stroke"),
    field<&Shape::stroke_width>("stroke_width"),
    field<&Shape::float_>("float"),
    field<&Shape::story>("story"),
    field<&Shape::freeform, When::Present>("freeform"),
    field<&Shape::effects, When::NotEmpty>("effects"),
    field<&Shape::extra, When::NotEmpty>("extra"),
};
inline RecordInfo<Shape> json_record(const Shape*) { return {"Shape", kShapeFields}; }

inline constexpr FieldInfo<Group> kGroupFields[] = {
    field<&Group::w>("w", Need::Required),
    field<&Group::h>("h", Need::Required),
    field<&Group::float_>("float"),
    field<&Group::ch_w>("ch_w", Need::Required),
    field<&Group::ch_h>("ch_h", Need::Required),
    field<&Group::children>("children", Need::Required),
    field<&Group::canvas, When::Present>("canvas"),
};
inline RecordInfo<Group> json_record(const Group*) { return {"Group", kGroupFields}; }

inline constexpr FieldInfo<Field> kFieldFields[] = {
    field<&Field::instr>("instr", Need::Required),
    field<&Field::result>("result"),
    field<&Field::locked>("locked"),
    field<&Field::dirty, When::True>("dirty"),
    field<&Field::code, When::True>("code"),
    field<&Field::form, When::NotEmpty>("form"),
};
inline RecordInfo<Field> json_record(const Field*) { return {"Field", kFieldFields}; }

inline constexpr FieldInfo<FieldStart> kFieldStartFields[] = {
    field<&FieldStart::instr>("instr", Need::Required),
    field<&FieldStart::locked>("locked"),
    field<&FieldStart::dirty, When::True>("dirty"),
};
inline RecordInfo<FieldStart> json_record(const FieldStart*) { return {"FieldStart", kFieldStartFields}; }
inline RecordInfo<FieldEnd> json_record(const FieldEnd*) { return {"FieldEnd", {}}; }

inline constexpr FieldInfo<ControlStart> kControlStartFields[] = {
    field<&ControlStart::control>("control", Need::Required),
};
inline RecordInfo<ControlStart> json_record(const ControlStart*) { return {"ControlStart", kControlStartFields}; }
inline RecordInfo<ControlEnd> json_record(const ControlEnd*) { return {"ControlEnd", {}}; }

inline constexpr FieldInfo<NoteRef> kNoteRefFields[] = {
    field<&NoteRef::kind>("kind", Need::Required),
    field<&NoteRef::id>("id", Need::Required),
    field<&NoteRef::custom>("custom"),
};
inline RecordInfo<NoteRef> json_record(const NoteRef*) { return {"NoteRef", kNoteRefFields}; }

inline constexpr FieldInfo<BookmarkStart> kBookmarkStartFields[] = {
    field<&BookmarkStart::name>("name", Need::Required)};
inline RecordInfo<BookmarkStart> json_record(const BookmarkStart*) { return {"BookmarkStart", kBookmarkStartFields}; }
inline constexpr FieldInfo<BookmarkEnd> kBookmarkEndFields[] = {field<&BookmarkEnd::name>("name", Need::Required)};
inline RecordInfo<BookmarkEnd> json_record(const BookmarkEnd*) { return {"BookmarkEnd", kBookmarkEndFields}; }
inline constexpr FieldInfo<CommentStart> kCommentStartFields[] = {field<&CommentStart::id>("id", Need::Required)};
inline RecordInfo<CommentStart> json_record(const CommentStart*) { return {"CommentStart", kCommentStartFields}; }
inline constexpr FieldInfo<CommentEnd> kCommentEndFields[] = {field<&CommentEnd::id>("id", Need::Required)};
inline RecordInfo<CommentEnd> json_record(const CommentEnd*) { return {"CommentEnd", kCommentEndFields}; }

inline constexpr FieldInfo<PermStart> kPermStartFields[] = {
    field<&PermStart::id>("id", Need::Required),
    field<&PermStart::group, When::NotEmpty>("group"),
    field<&PermStart::editor, When::NotEmpty>("editor"),
};
inline RecordInfo<PermStart> json_record(const PermStart*) { return {"PermStart", kPermStartFields}; }
inline constexpr FieldInfo<PermEnd> kPermEndFields[] = {field<&PermEnd::id>("id", Need::Required)};
inline RecordInfo<PermEnd> json_record(const PermEnd*) { return {"PermEnd", kPermEndFields}; }

inline bool has_math_nodes(const Equation& e) { return !e.math.nodes.empty(); }
inline constexpr FieldInfo<Equation> kEquationFields[] = {
    field<&Equation::linear>("linear", Need::Required),
    field<&Equation::display>("display"),
    json::field_if<&Equation::math, &has_math_nodes>("math"),
};
inline RecordInfo<Equation> json_record(const Equation*) { return {"Equation", kEquationFields}; }

inline constexpr FieldInfo<Ruby> kRubyFields[] = {
    field<&Ruby::base>("base", Need::Required),
    field<&Ruby::ruby>("ruby", Need::Required),
    field<&Ruby::align>("align"),
    field<&Ruby::size>("size", Need::Required),
    field<&Ruby::raise>("raise", Need::Required),
    field<&Ruby::base_size>("base_size"),
    field<&Ruby::lang, When::NotEmpty>("lang"),
    field<&Ruby::props, When::NotEmpty>("props"),
};
inline RecordInfo<Ruby> json_record(const Ruby*) { return {"Ruby", kRubyFields}; }

inline constexpr FieldInfo<Opaque> kOpaqueFields[] = {
    field<&Opaque::format>("format", Need::Required),
    field<&Opaque::xml>("xml", Need::Required),
    field<&Opaque::text>("text"),
};
inline RecordInfo<Opaque> json_record(const Opaque*) { return {"Opaque", kOpaqueFields}; }

inline constexpr std::string_view kInlineObjectNames[] = {
    "image",        "graphic",    "shape",    "group",         "field",       "fieldStart",   "fieldEnd",
    "controlStart", "controlEnd", "noteRef",  "bookmarkStart", "bookmarkEnd", "commentStart", "commentEnd",
    "permStart",    "permEnd",    "equation", "ruby",          "opaque"};
inline json::TaggedInfo json_tagged(const decltype(InlineObject::v)*) {
  return {"type", "InlineObject", kInlineObjectNames};
}

}  // namespace obj

inline constexpr FieldInfo<GroupChild> kGroupChildFields[] = {
    field<&GroupChild::x>("x", Need::Required),
    field<&GroupChild::y>("y", Need::Required),
    field<&GroupChild::obj>("obj", Need::Required),
};
inline RecordInfo<GroupChild> json_record(const GroupChild*) { return {"GroupChild", kGroupChildFields}; }

}  // namespace folimo::doc
