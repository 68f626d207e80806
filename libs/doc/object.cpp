// Inline objects and floating placement.
#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "doc/para.h"

namespace folimo::doc {

std::optional<WrapPolygon> WrapPolygon::make(const std::vector<std::array<int64_t, 2>>& pts, bool edited) {
  WrapPolygon p;
  p.edited = edited;
  for (size_t i = 0; i < pts.size() && i < kMaxWrapPoints; ++i)
    p.points.push_back({int32_t(std::clamp<int64_t>(pts[i][0], -kWrapLimit, kWrapLimit)),
                        int32_t(std::clamp<int64_t>(pts[i][1], -kWrapLimit, kWrapLimit))});
  if (p.points.size() < 3) return std::nullopt;
  return p;
}

std::optional<WrapPolygon> WrapPolygon::from_unit(const std::vector<std::pair<float, float>>& pts) {
  WrapPolygon p;
  auto conv = [](float v) {
    double d = std::round(double(v) * kWrapUnit);
    return int32_t(std::clamp(d, double(-kWrapLimit), double(kWrapLimit)));
  };
  for (auto [x, y] : pts) {
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (p.points.size() == kMaxWrapPoints) break;
    p.points.push_back({conv(x), conv(y)});
  }
  if (p.points.size() < 3) return std::nullopt;
  return p;
}

std::vector<std::pair<float, float>> WrapPolygon::unit() const {
  std::vector<std::pair<float, float>> out;
  for (size_t i = 0; i < points.size() && i < kMaxWrapPoints; ++i)
    out.emplace_back(float(points[i][0]) / kWrapUnit, float(points[i][1]) / kWrapUnit);
  return out;
}

std::array<float, 4> Float::effect_extent() const {
  std::array<float, 4> r;
  for (int i = 0; i < 4; ++i) r[i] = std::isfinite(effect[i]) ? std::clamp(effect[i], 0.0f, 1584.0f) : 0.0f;
  return r;
}

std::pair<float, float> Float::spin_pad(float w, float h) const {
  float a = std::isfinite(rot) ? std::fmod(rot, 360.0f) : 0.0f;
  if (a < 0) a += 360;
  if (!(a >= 0 && a < 360)) a = 0;
  a *= 0.017453292f;
  auto fix = [](float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, kMaxMemberExtent); };
  w = fix(w);
  h = fix(h);
  float s = std::fabs(std::sin(a)), c = std::fabs(std::cos(a));
  return {(w * c + h * s - w) / 2, (w * s + h * c - h) / 2};
}

std::optional<RubyAlign> ruby_align_from_ooxml(std::string_view token) { return enum_parse<RubyAlign>(token); }

bool ShapeExtra::is_empty() const { return id == 0 && !warp && !start && !end && !corner && !arrowStart && !arrowEnd; }

bool obj::Group::operator==(const Group&) const = default;

std::string_view InlineObject::type() const {
  static constexpr std::string_view tags[] = {"image",         "graphic",     "shape",        "group",      "field",
                                              "fieldStart",    "fieldEnd",    "controlStart", "controlEnd", "noteRef",
                                              "bookmarkStart", "bookmarkEnd", "commentStart", "commentEnd", "permStart",
                                              "permEnd",       "equation",    "ruby",         "opaque"};
  return tags[v.index()];
}

std::string_view InlineObject::plain_text() const {
  if (auto* f = as<obj::Field>()) return f->result;
  if (auto* e = as<obj::Equation>()) return e->linear;
  if (auto* r = as<obj::Ruby>()) return r->base;
  if (auto* o = as<obj::Opaque>()) return o->text;
  return {};
}

bool InlineObject::set_alt_text(std::string_view text) {
  size_t end = 0, n = 0;
  while (end < text.size() && n < kMaxAltTextChars) {
    end = base::utf8::next_char_start(text, end);
    ++n;
  }
  std::string t(text.substr(0, end));
  if (auto* i = as<obj::Image>())
    i->alt = std::move(t);
  else if (auto* g = as<obj::Graphic>())
    g->alt = std::move(t);
  else if (auto* s = as<obj::Shape>())
    s->float_.alt.text = std::move(t);
  else if (auto* gr = as<obj::Group>())
    gr->float_.alt.text = std::move(t);
  else
    return false;
  return true;
}

InlineObject InlineObject::note_separator(bool continuation) {
  std::string xml = std::string("<w:r><") + (continuation ? "w:continuationSeparator" : "w:separator") + "/></w:r>";
  return InlineObject{obj::Opaque{"docx", std::move(xml), ""}};
}

std::vector<uint32_t> InlineObject::text_boxes() const {
  std::vector<uint32_t> out;
  if (auto* s = as<obj::Shape>()) {
    if (s->story) out.push_back(*s->story);
  } else if (auto* g = as<obj::Group>()) {
    for (const auto& c : g->children)
      if (auto* cs = c.obj.as<obj::Shape>(); cs && cs->story) out.push_back(*cs->story);
  }
  return out;
}

const Float* InlineObject::float_of() const {
  if (auto* i = as<obj::Image>()) return &i->float_;
  if (auto* g = as<obj::Graphic>()) return &g->float_;
  if (auto* s = as<obj::Shape>()) return &s->float_;
  if (auto* gr = as<obj::Group>()) return &gr->float_;
  return nullptr;
}

std::vector<std::pair<std::array<float, 4>, const InlineObject*>> InlineObject::group_rects(float x, float y, float w,
                                                                                            float h,
                                                                                            bool groups) const {
  std::vector<std::pair<std::array<float, 4>, const InlineObject*>> out;
  auto* g = as<obj::Group>();
  if (!g) return out;
  auto scale = [](float frame, float ch) {
    if (ch > 0 && std::isfinite(ch)) return (std::isfinite(frame) ? frame : 0.0f) / ch;
    return 1.0f;
  };
  float sx = scale(w, g->ch_w), sy = scale(h, g->ch_h);
  auto fin = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  for (size_t i = 0; i < g->children.size() && i < kMaxGroupMembers; ++i) {
    const auto& c = g->children[i];
    float cw, chh;
    if (auto* im = c.obj.as<obj::Image>())
      cw = im->w, chh = im->h;
    else if (auto* gr = c.obj.as<obj::Graphic>())
      cw = gr->w, chh = gr->h;
    else if (auto* s = c.obj.as<obj::Shape>())
      cw = s->w, chh = s->h;
    else if (auto* sub = c.obj.as<obj::Group>(); sub && groups)
      cw = sub->w, chh = sub->h;
    else
      continue;
    out.push_back({{x + fin(c.x) * sx, y + fin(c.y) * sy, std::min(std::max(fin(cw) * sx, 0.0f), kMaxMemberExtent),
                    std::min(std::max(fin(chh) * sy, 0.0f), kMaxMemberExtent)},
                   &c.obj});
  }
  return out;
}

}  // namespace folimo::doc
