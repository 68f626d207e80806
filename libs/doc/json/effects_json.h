#pragma once
// JSON form of shape effects, text effects, free-form drawings and text warps.
// Readers take values unchanged (no clamping, no sorting of gradient stops).

#include <variant>

#include "doc/effects.h"
#include "doc/freeform.h"
#include "doc/json/common.h"
#include "doc/wordart.h"
#include "json/codec.h"

namespace folimo::doc {

using json::field;
using json::FieldInfo;
using json::Need;
using json::RecordInfo;
using json::When;

// ---- Shape effects ----

inline Shadow json_default(const Shadow*) { return {Rgb{0, 0, 0}, 60, 4, 3, 45, false}; }
inline constexpr FieldInfo<Shadow> kShadowFields[] = {
    field<&Shadow::color>("color"), field<&Shadow::transparency>("transparency"),
    field<&Shadow::blur>("blur"),   field<&Shadow::distance>("distance"),
    field<&Shadow::angle>("angle"), field<&Shadow::rotWithShape>("rotWithShape"),
};
inline RecordInfo<Shadow> json_record(const Shadow*) { return {"Shadow", kShadowFields}; }

inline Glow json_default(const Glow*) { return {Rgb{21, 96, 130}, 5, 60}; }
inline constexpr FieldInfo<Glow> kGlowFields[] = {
    field<&Glow::color>("color"),
    field<&Glow::size>("size"),
    field<&Glow::transparency>("transparency"),
};
inline RecordInfo<Glow> json_record(const Glow*) { return {"Glow", kGlowFields}; }

inline constexpr FieldInfo<ShapeEffects> kShapeEffectsFields[] = {
    field<&ShapeEffects::shadow, When::Present>("shadow"),
    field<&ShapeEffects::glow, When::Present>("glow"),
    field<&ShapeEffects::softEdge, When::Present>("softEdge"),
};
inline RecordInfo<ShapeEffects> json_record(const ShapeEffects*) { return {"ShapeEffects", kShapeEffectsFields}; }

// ---- Free-form and ink drawings ----

inline constexpr FieldInfo<FreePath> kFreePathFields[] = {
    field<&FreePath::pts>("pts"),
    field<&FreePath::closed>("closed"),
};
inline RecordInfo<FreePath> json_record(const FreePath*) { return {"FreePath", kFreePathFields}; }

inline constexpr FieldInfo<Freeform> kFreeformFields[] = {
    field<&Freeform::w>("w"),
    field<&Freeform::h>("h"),
    field<&Freeform::paths>("paths"),
    field<&Freeform::alpha>("alpha"),
    field<&Freeform::ink, When::Present>("ink"),
    field<&Freeform::order, When::Present>("order"),
};
inline RecordInfo<Freeform> json_record(const Freeform*) { return {"Freeform", kFreeformFields}; }

// ---- Text warp ----

inline constexpr FieldInfo<TextWarp> kTextWarpFields[] = {
    field<&TextWarp::preset>("preset", Need::Required),
    field<&TextWarp::adj, When::NotEmpty>("adj"),
};
inline RecordInfo<TextWarp> json_record(const TextWarp*) { return {"TextWarp", kTextWarpFields}; }

// ---- Text effects ----

inline constexpr FieldInfo<GradStop> kGradStopFields[] = {
    field<&GradStop::pos>("pos", Need::Required),
    field<&GradStop::color>("color", Need::Required),
    field<&GradStop::transparency>("transparency"),
};
inline RecordInfo<GradStop> json_record(const GradStop*) { return {"GradStop", kGradStopFields}; }

inline RecordInfo<TextFillNone> json_record(const TextFillNone*) { return {"none", {}}; }
inline constexpr FieldInfo<TextFillSolid> kTextFillSolidFields[] = {
    field<&TextFillSolid::color>("color", Need::Required),
    field<&TextFillSolid::transparency>("transparency"),
};
inline RecordInfo<TextFillSolid> json_record(const TextFillSolid*) { return {"solid", kTextFillSolidFields}; }
inline constexpr FieldInfo<TextFillGradient> kTextFillGradientFields[] = {
    field<&TextFillGradient::stops>("stops", Need::Required),
    field<&TextFillGradient::angle>("angle"),
};
inline RecordInfo<TextFillGradient> json_record(const TextFillGradient*) {
  return {"gradient", kTextFillGradientFields};
}
inline constexpr std::string_view kTextFillNames[] = {"none", "solid", "gradient"};
inline json::TaggedInfo json_tagged(const decltype(TextFill::v)*) { return {"type", "TextFill", kTextFillNames}; }

inline TextOutline json_default(const TextOutline*) { return {Rgb{0, 0, 0}, 0.75f, 0}; }
inline constexpr FieldInfo<TextOutline> kTextOutlineFields[] = {
    field<&TextOutline::color>("color"),
    field<&TextOutline::width>("width"),
    field<&TextOutline::transparency>("transparency"),
};
inline RecordInfo<TextOutline> json_record(const TextOutline*) { return {"TextOutline", kTextOutlineFields}; }

inline Reflection json_default(const Reflection*) { return {50, 50, 0, 0.5f}; }
inline constexpr FieldInfo<Reflection> kReflectionFields[] = {
    field<&Reflection::transparency>("transparency"),
    field<&Reflection::size>("size"),
    field<&Reflection::distance>("distance"),
    field<&Reflection::blur>("blur"),
};
inline RecordInfo<Reflection> json_record(const Reflection*) { return {"Reflection", kReflectionFields}; }

inline constexpr FieldInfo<TextEffects> kTextEffectsFields[] = {
    field<&TextEffects::fill, When::Present>("fill"),
    field<&TextEffects::outline, When::Present>("outline"),
    field<&TextEffects::shadow, When::Present>("shadow"),
    field<&TextEffects::glow, When::Present>("glow"),
    field<&TextEffects::reflection, When::Present>("reflection"),
};
inline RecordInfo<TextEffects> json_record(const TextEffects*) { return {"TextEffects", kTextEffectsFields}; }

}  // namespace folimo::doc

namespace folimo::json {

// A text fill is its tagged variant.
template <>
struct Codec<doc::TextFill> {
  using V = decltype(doc::TextFill::v);
  static void write(Writer& w, const doc::TextFill& f) { Codec<V>::write(w, f.v); }
  static bool read(Reader& r, doc::TextFill& f) { return Codec<V>::read(r, f.v); }
};

}  // namespace folimo::json
