#pragma once
// JSON form of graphics (charts, diagrams and ink kept as drawable items with
// their source markup) and of the editable chart and diagram descriptions.

#include <variant>

#include "doc/chart.h"
#include "doc/graphic.h"
#include "doc/json/common.h"
#include "doc/smart_art.h"
#include "json/codec.h"

namespace folimo::doc {

using json::field;
using json::FieldInfo;
using json::Need;
using json::RecordInfo;
using json::When;

// The chart and diagram names are also read as {"pie": {}}.
template <class E>
using UnitOrEmpty = json::EnumCodec<E, true>;

// ---- Charts and diagrams ----

inline constexpr FieldInfo<ChartSeries> kChartSeriesFields[] = {
    field<&ChartSeries::name>("name", Need::Required),
    field<&ChartSeries::values>("values"),
};
inline RecordInfo<ChartSeries> json_record(const ChartSeries*) { return {"ChartSeries", kChartSeriesFields}; }

// Reads a legend position that may be null.
struct OptLegendCodec {
  static void write(json::Writer& w, const std::optional<LegendPos>& v) {
    json::Codec<std::optional<LegendPos>>::write(w, v);
  }
  static bool read(json::Reader& r, std::optional<LegendPos>& v) {
    json::Kind k = r.peek();
    if (k == json::Kind::Error) return false;
    if (k == json::Kind::Null) {
      v.reset();
      return r.read_null();
    }
    LegendPos p;
    if (!UnitOrEmpty<LegendPos>::read(r, p)) return false;
    v = p;
    return true;
  }
};

inline constexpr FieldInfo<ChartSpec> kChartSpecFields[] = {
    field<&ChartSpec::type, When::Always, UnitOrEmpty<ChartType>>("type", Need::Required),
    field<&ChartSpec::categories>("categories"),
    field<&ChartSpec::series>("series"),
    field<&ChartSpec::title>("title"),
    field<&ChartSpec::legend, When::Always, OptLegendCodec>("legend"),
    field<&ChartSpec::dataLabels>("dataLabels"),
};
inline RecordInfo<ChartSpec> json_record(const ChartSpec*) { return {"ChartSpec", kChartSpecFields}; }

inline constexpr FieldInfo<SmartArtItem> kSmartArtItemFields[] = {
    field<&SmartArtItem::text>("text", Need::Required),
    field<&SmartArtItem::level>("level"),
};
inline RecordInfo<SmartArtItem> json_record(const SmartArtItem*) { return {"SmartArtItem", kSmartArtItemFields}; }

inline constexpr FieldInfo<SmartArtSpec> kSmartArtSpecFields[] = {
    field<&SmartArtSpec::layout, When::Always, UnitOrEmpty<SmartArtLayout>>("layout", Need::Required),
    field<&SmartArtSpec::items>("items"),
    field<&SmartArtSpec::colors, When::Always, UnitOrEmpty<SmartArtColors>>("colors"),
};
inline RecordInfo<SmartArtSpec> json_record(const SmartArtSpec*) { return {"SmartArtSpec", kSmartArtSpecFields}; }

// ---- Kept source markup ----

inline constexpr FieldInfo<EmbeddedRef> kEmbeddedRefFields[] = {
    field<&EmbeddedRef::id>("id", Need::Required),
    field<&EmbeddedRef::kind>("kind", Need::Required),
    field<&EmbeddedRef::target>("target", Need::Required),
    field<&EmbeddedRef::external>("external", Need::Required),
};
inline RecordInfo<EmbeddedRef> json_record(const EmbeddedRef*) { return {"EmbeddedRef", kEmbeddedRefFields}; }

inline constexpr FieldInfo<Embedded> kEmbeddedFields[] = {
    field<&Embedded::xml>("xml", Need::Required),
    field<&Embedded::refs>("refs", Need::Required),
};
inline RecordInfo<Embedded> json_record(const Embedded*) { return {"Embedded", kEmbeddedFields}; }

// ---- Drawable items ----

namespace graphic_item {

inline constexpr FieldInfo<Shape> kShapeFields[] = {
    field<&Shape::rect>("rect", Need::Required),
    field<&Shape::kind>("kind", Need::Required),
    field<&Shape::fill>("fill"),
    field<&Shape::stroke>("stroke"),
    field<&Shape::stroke_width>("stroke_width"),
};
inline RecordInfo<Shape> json_record(const Shape*) { return {"Shape", kShapeFields}; }

// A text item read without "align" is centred.
inline Text json_default(const Text*) {
  Text t;
  t.align = TextAlign::center;
  return t;
}
inline constexpr FieldInfo<Text> kTextFields[] = {
    field<&Text::rect>("rect", Need::Required),
    field<&Text::text>("text", Need::Required),
    field<&Text::size>("size", Need::Required),
    field<&Text::color>("color", Need::Required),
    field<&Text::bold>("bold"),
    field<&Text::align>("align"),
    field<&Text::font>("font"),
};
inline RecordInfo<Text> json_record(const Text*) { return {"Text", kTextFields}; }

inline constexpr FieldInfo<Image> kImageFields[] = {
    field<&Image::rect>("rect", Need::Required),
    field<&Image::media, When::Always, MediaName>("media", Need::Required),
};
inline RecordInfo<Image> json_record(const Image*) { return {"Image", kImageFields}; }

inline constexpr FieldInfo<Path> kPathFields[] = {
    field<&Path::segs>("segs", Need::Required),
    field<&Path::fill>("fill"),
    field<&Path::stroke>("stroke"),
    field<&Path::stroke_width>("stroke_width"),
};
inline RecordInfo<Path> json_record(const Path*) { return {"Path", kPathFields}; }

// In the order of the variant's alternatives.
inline constexpr std::string_view kGraphicItemNames[] = {"shape", "text", "image", "path"};
inline json::TaggedInfo json_tagged(const GraphicItem*) { return {"type", "GraphicItem", kGraphicItemNames}; }

}  // namespace graphic_item

inline constexpr FieldInfo<Graphic> kGraphicFields[] = {
    field<&Graphic::kind>("kind", Need::Required),
    field<&Graphic::items>("items"),
    field<&Graphic::w>("w"),
    field<&Graphic::h>("h"),
    field<&Graphic::source, When::Present>("source"),
    field<&Graphic::smartArt, When::Present>("smartArt"),
    field<&Graphic::chart, When::Present>("chart"),
};
inline RecordInfo<Graphic> json_record(const Graphic*) { return {"Graphic", kGraphicFields}; }

}  // namespace folimo::doc

namespace folimo::json {

// A path segment: {"move": [x, y]}, {"line": [x, y]}, {"cubic": [6 numbers]}
// or "close" (also {"close": null}).
template <>
struct Codec<doc::PathSeg> {
  static void write(Writer& w, const doc::PathSeg& s);
  static bool read(Reader& r, doc::PathSeg& s);
};

inline void Codec<doc::PathSeg>::write(Writer& w, const doc::PathSeg& s) {
  using namespace doc::path_seg;
  auto numbers = [&](std::string_view name, std::initializer_list<float> v) {
    w.begin_object();
    w.key(name);
    w.begin_array();
    for (float f : v) w.f32(f);
    w.end_array();
    w.end_object();
  };
  if (auto* m = std::get_if<Move>(&s)) return numbers("move", {m->x, m->y});
  if (auto* l = std::get_if<Line>(&s)) return numbers("line", {l->x, l->y});
  if (auto* c = std::get_if<Cubic>(&s)) return numbers("cubic", {c->x1, c->y1, c->x2, c->y2, c->x, c->y});
  w.string("close");
}

inline bool Codec<doc::PathSeg>::read(Reader& r, doc::PathSeg& s) {
  using namespace doc::path_seg;
  static constexpr std::string_view kNames[] = {"move", "line", "cubic", "close"};
  Kind k = r.peek();
  if (k == Kind::Error) return false;
  const size_t at = r.pos();
  if (k == Kind::String) {
    std::string_view name;
    if (!r.read_string_view(name)) return false;
    if (name == "close") {
      s = Close{};
      return true;
    }
    if (name == "move" || name == "line" || name == "cubic")
      return r.fail_at(at, msg::invalid_type("unit variant", "tuple variant"));
    return r.fail_at(at, msg::unknown_variant(name, kNames));
  }
  if (k != Kind::Object) return r.type_error("enum PathSeg");
  r.begin_object();
  std::string_view key;
  if (!r.next_key(key)) return r.ok() && r.fail_at(r.pos() - 1, msg::invalid_length(0, "map with a single key"));
  const size_t key_at = r.key_start();
  std::string name(key);
  bool ok = false;
  if (name == "move" || name == "line") {
    std::array<float, 2> v{};
    ok = Codec<std::array<float, 2>>::read(r, v);
    if (name == "move")
      s = Move{v[0], v[1]};
    else
      s = Line{v[0], v[1]};
  } else if (name == "cubic") {
    std::array<float, 6> v{};
    ok = Codec<std::array<float, 6>>::read(r, v);
    s = Cubic{v[0], v[1], v[2], v[3], v[4], v[5]};
  } else if (name == "close") {
    ok = r.read_null();
    s = Close{};
  } else {
    return r.fail_at(key_at, msg::unknown_variant(name, kNames));
  }
  if (!ok) return false;
  if (r.next_key(key)) return r.fail_at(r.key_start(), msg::invalid_length(2, "map with a single key"));
  return r.ok();
}

}  // namespace folimo::json
