#include "layout/place_geom.h"

#include <algorithm>
#include <cmath>

namespace folimo::layout::place {

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }

float clamp_offset(float v) { return std::isfinite(v) ? std::clamp(v, -kMaxOffset, kMaxOffset) : 0.0f; }

float clamp_dist(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, kMaxTextDist) : 0.0f; }

float text_width(const doc::SectionProps& s) {
  float w = s.pageW - s.marginLeft - s.marginRight - s.gutter;
  return std::isfinite(w) ? std::max(w, doc::kMinTextExtent) : doc::kMinTextExtent;
}

float norm_deg(float deg) {
  if (!std::isfinite(deg)) return 0;
  float d = std::fmod(deg, 360.0f);
  if (d < 0) d += 360.0f;
  return d >= 360.0f ? 0.0f : d;
}

namespace {

float clamp_size(float v) { return std::isfinite(v) ? std::clamp(v, kMinFloatSize, kMaxFloatSize) : kMinFloatSize; }

bool is_odd(uint32_t page) { return page % 2 == 1; }

// Position along an axis by alignment; inside and outside are resolved by
// the caller into start or end.
float aligned(std::optional<doc::FloatAlign> a, float offset, Span frame, float size) {
  if (!a) return frame.start + clamp_offset(offset);
  switch (*a) {
    case doc::FloatAlign::start:
      return frame.start;
    case doc::FloatAlign::center:
      return frame.start + (frame.extent - size) / 2;
    case doc::FloatAlign::end:
      return frame.start + frame.extent - size;
    default:
      return frame.start;
  }
}

// Inside and outside as start or end on a page of the given parity.
std::optional<doc::FloatAlign> sided(std::optional<doc::FloatAlign> a, bool odd) {
  if (!a) return a;
  if (*a == doc::FloatAlign::inside) return odd ? doc::FloatAlign::start : doc::FloatAlign::end;
  if (*a == doc::FloatAlign::outside) return odd ? doc::FloatAlign::end : doc::FloatAlign::start;
  return a;
}

}  // namespace

std::array<float, 4> float_rect(const doc::SectionProps& s, float origin_x, float origin_y, uint32_t page, uint8_t mode,
                                const doc::Float& f, float x0, float fw, float y0, float w, float h) {
  float W = clamp_size(w), H = clamp_size(h);
  Span hf{x0, fw}, vf{y0, 0};
  bool odd = is_odd(page);
  if (mode != kNoPage) {
    float G = s.marginLeft + s.gutter, R = s.marginRight;
    bool mirrored = (mode & kMirrorBit) && !odd && std::isfinite(R - G);
    float left = mirrored ? R : G, right = mirrored ? G : R, shift = mirrored ? R - G : 0;
    std::optional<Span> own;
    switch (f.hRel) {
      case doc::Anchor::margin:
        own = Span{left, std::max(s.pageW - s.marginLeft - s.marginRight - s.gutter, doc::kMinTextExtent)};
        break;
      case doc::Anchor::page:
        own = Span{0, s.pageW};
        break;
      case doc::Anchor::leftMargin:
        own = Span{0, left};
        break;
      case doc::Anchor::rightMargin:
        own = Span{s.pageW - right, right};
        break;
      case doc::Anchor::insideMargin:
        own = odd ? Span{0, G} : Span{s.pageW - right, right};
        break;
      case doc::Anchor::outsideMargin:
        own = odd ? Span{s.pageW - s.marginRight, s.marginRight} : Span{0, left};
        break;
      default:
        break;
    }
    // Frames of the page move with the page's mirror shift; the caller's
    // frames are already where the content goes.
    if (own) hf = Span{own->start - (shift + origin_x), own->extent};
    std::optional<Span> vown;
    switch (f.vRel) {
      case doc::Anchor::margin:
        vown = Span{s.marginTop, s.pageH - s.marginTop - s.marginBottom};
        break;
      case doc::Anchor::page:
        vown = Span{0, s.pageH};
        break;
      case doc::Anchor::topMargin:
      case doc::Anchor::insideMargin:
        vown = Span{0, s.marginTop};
        break;
      case doc::Anchor::bottomMargin:
      case doc::Anchor::outsideMargin:
        vown = Span{s.pageH - s.marginBottom, s.marginBottom};
        break;
      default:
        break;
    }
    if (vown) vf = Span{vown->start - origin_y, vown->extent};
  }
  // Without a page, inside counts as start and outside as end.
  float x = aligned(sided(f.hAlign, mode == kNoPage || odd), f.x, hf, W);
  std::optional<doc::FloatAlign> va = f.vAlign;
  if (va == doc::FloatAlign::inside) va = doc::FloatAlign::start;
  if (va == doc::FloatAlign::outside) va = doc::FloatAlign::end;
  float y = aligned(va, f.y, vf, H);
  return {fin(x), fin(y), W, H};
}

float table_x(const doc::SectionProps& s, uint32_t page, bool mirror, std::optional<std::pair<float, float>> column,
              const doc::TableFloat& tf, float width, float left_off) {
  float G = s.marginLeft + s.gutter;
  bool odd = is_odd(page);
  float shift = 0;
  if (mirror && !odd && std::isfinite(s.marginRight - G)) shift = s.marginRight - G;
  Span frame;
  if (tf.hRel == doc::Anchor::margin)
    frame = {G, text_width(s)};
  else if (tf.hRel == doc::Anchor::page)
    frame = {-shift, s.pageW};
  else if (column)
    frame = {G + column->first, column->second};
  else
    frame = {G, text_width(s)};
  if (!tf.hAlign) return fin(frame.start + clamp_offset(tf.x) - left_off);
  return fin(aligned(sided(tf.hAlign, odd), 0, frame, width));
}

float table_y(const doc::SectionProps& s, const doc::TableFloat& tf, float cursor, float height) {
  Span frame{cursor, 0};
  if (tf.vRel == doc::Anchor::margin)
    frame = {s.marginTop, std::max(s.pageH - s.marginTop - s.marginBottom, doc::kMinTextExtent)};
  else if (tf.vRel == doc::Anchor::page)
    frame = {0, s.pageH};
  std::optional<doc::FloatAlign> va = tf.vAlign;
  if (va == doc::FloatAlign::inside) va = doc::FloatAlign::start;
  if (va == doc::FloatAlign::outside) va = doc::FloatAlign::end;
  return fin(aligned(va, tf.y, frame, height));
}

float table_frame_left(const doc::SectionProps& s, std::optional<std::pair<float, float>> column,
                       const doc::TableFloat& tf) {
  float G = s.marginLeft + s.gutter;
  if (tf.hRel == doc::Anchor::margin || !column) return G;
  if (tf.hRel == doc::Anchor::page) return 0;
  return G + column->first;
}

std::tuple<float, bool, bool> compose_spin(const std::optional<Xform>& parent, const doc::Float& own) {
  float rot = norm_deg(own.rot);
  if (!parent) return {rot, own.flipH, own.flipV};
  if (parent->flip_h != parent->flip_v) rot = -rot;
  return {norm_deg(parent->deg + rot), parent->flip_h != own.flipH, parent->flip_v != own.flipV};
}

std::array<float, 4> apply_xform(const std::optional<Xform>& parent, std::array<float, 4> r) {
  r[2] = std::max(fin(r[2]), 0.0f);
  r[3] = std::max(fin(r[3]), 0.0f);
  if (parent) {
    float cx = r[0] + r[2] / 2, cy = r[1] + r[3] / 2;
    float dx = cx - parent->cx, dy = cy - parent->cy;
    if (parent->flip_h) dx = -dx;
    if (parent->flip_v) dy = -dy;
    double a = double(parent->deg) * M_PI / 180.0;
    float c = float(std::cos(a)), sn = float(std::sin(a));
    float nx = parent->cx + (dx * c - dy * sn), ny = parent->cy + (dx * sn + dy * c);
    r[0] = nx - r[2] / 2;
    r[1] = ny - r[3] / 2;
  }
  for (auto& v : r) v = fin(v);
  return r;
}

std::array<float, 4> box_insets(const doc::TextBody& body) {
  if (!body.inset) return {7.2f, 3.6f, 7.2f, 3.6f};
  constexpr uint32_t kMaxInset = 20116800;
  std::array<float, 4> out{};
  for (size_t i = 0; i < 4; ++i) out[i] = float(std::min((*body.inset)[i], kMaxInset)) / kEmuPerPoint;
  return out;
}

std::pair<float, float> box_frame(const doc::TextBody& body, float w, float h) {
  auto in = box_insets(body);
  float iw = fin(w) - in[0] - in[2], ih = fin(h) - in[1] - in[3];
  bool turned = body.vert == doc::TextVert::vert || body.vert == doc::TextVert::vert270;
  float along = turned ? ih : iw, across = turned ? iw : ih;
  return {std::max(fin(along), kMinLineLength), fin(across)};
}

float anchor_offset(doc::VAlign anchor, float across, float content) {
  switch (anchor) {
    case doc::VAlign::center:
      return std::max((across - content) * 0.5f, 0.0f);
    case doc::VAlign::bottom:
      return std::max(across - content, 0.0f);
    default:
      return 0;
  }
}

std::tuple<uint8_t, float, float> box_turn(const doc::TextBody& body, const std::array<float, 4>& rect, float offset) {
  auto in = box_insets(body);
  auto [x, y, w, h] = rect;
  switch (body.vert) {
    case doc::TextVert::vert:
      return {uint8_t(1), x + w - in[2] - offset, y + in[1]};
    case doc::TextVert::vert270:
      return {uint8_t(2), x + in[0] + offset, y + h - in[3]};
    default:
      return {uint8_t(0), x + in[0], y + in[1] + offset};
  }
}

size_t header_rows(const doc::Table& t) {
  size_t n = 0;
  while (n < t.rows.size() && t.rows[n].props.header) ++n;
  return n;
}

bool row_may_break(const doc::RowProps& r) {
  if (r.header || r.cantSplit) return false;
  return !(r.heightRule == doc::HeightRule::exact && r.height && *r.height > 0);
}

std::optional<float> balance_search(float used, float full, size_t columns, const std::function<bool(float)>& trial) {
  if (columns < 2 || !(used > 1) || !(full > 1)) return std::nullopt;
  float lo = std::max(used / float(columns) - 1, 0.0f), hi = full;
  std::optional<std::pair<float, bool>> last;  // (height, fitted) of the last trial
  auto run = [&](float h) {
    bool ok = trial(h);
    last = {h, ok};
    return ok;
  };
  if (used < full - 0.5f) hi = run(used) ? used : full;
  for (size_t tries = 0; hi - lo > 1 && tries < kMaxBalanceTries; ++tries) {
    float mid = (lo + hi) * 0.5f;
    if (run(mid))
      hi = mid;
    else
      lo = mid;
  }
  if (last && last->first == hi && last->second) return hi;
  if (!run(hi) && hi < full) run(full);
  return last->first;
}

}  // namespace folimo::layout::place
