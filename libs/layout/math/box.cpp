// Boxes, drawing items, caret slots and inter-atom spacing.

#include <fmt/format.h>

#include <cmath>

#include "layout/math/ctx.h"

namespace folimo::layout::math {

MItem::ScreenOnly::ScreenOnly(MItem inner) : item(std::make_shared<const MItem>(std::move(inner))) {}

bool MItem::ScreenOnly::operator==(const ScreenOnly& o) const { return *item == *o.item; }

void MItem::shift(float dx, float dy) {
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Glyphs>) {
          for (auto& g : v.glyphs) {
            g.x += dx;
            g.y += dy;
          }
        } else if constexpr (std::is_same_v<T, Rect>) {
          v.x += dx;
          v.y += dy;
        } else if constexpr (std::is_same_v<T, Line>) {
          v.x0 += dx;
          v.y0 += dy;
          v.x1 += dx;
          v.y1 += dy;
        } else {
          MItem moved = *v.item;
          moved.shift(dx, dy);
          v.item = std::make_shared<const MItem>(std::move(moved));
        }
      },
      v);
}

std::string MItem::debug() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        auto rgb = [](Rgb c) { return fmt::format("Rgb({}, {}, {})", c.r, c.g, c.b); };
        if constexpr (std::is_same_v<T, Glyphs>) {
          std::string gs;
          for (const auto& g : v.glyphs) gs += fmt::format("{}({}, {}, {})", gs.empty() ? "" : ", ", g.id, g.x, g.y);
          return fmt::format(
              "Glyphs {{ face: {}, size: {}, color: {}, synth_bold: {}, synth_italic: {}, glyphs: [{}], text: \"{}\" "
              "}}",
              v.face.debug(), v.size, rgb(v.color), v.synth_bold, v.synth_italic, gs, v.text);
        } else if constexpr (std::is_same_v<T, Rect>) {
          return fmt::format("Rect {{ x: {}, y: {}, w: {}, h: {}, color: {} }}", v.x, v.y, v.w, v.h, rgb(v.color));
        } else if constexpr (std::is_same_v<T, Line>) {
          return fmt::format("Line {{ x0: {}, y0: {}, x1: {}, y1: {}, width: {}, color: {}, dotted: {} }}", v.x0, v.y0,
                             v.x1, v.y1, v.width, rgb(v.color), v.dotted);
        } else {
          return "ScreenOnly(" + v.item->debug() + ")";
        }
      },
      v);
}

namespace {
// Room for n more, growing geometrically: placing many children one by one
// (rows of a large matrix) stays linear.
template <class T>
void make_room(std::vector<T>& v, size_t n) {
  if (v.size() + n > v.capacity()) v.reserve(std::max(v.size() + n, 2 * v.capacity()));
}
}  // namespace

void Bx::put(Bx child, float dx, float dy) {
  descent = fmax(descent, child.descent - dy);
  ascent = fmax(ascent, child.ascent + dy);
  if (items.empty() && dx == 0 && dy == 0) {
    items = std::move(child.items);
  } else {
    make_room(items, child.items.size());
    for (auto& it : child.items) {
      it.shift(dx, dy);
      items.push_back(std::move(it));
    }
  }
  make_room(slots, child.slots.size());
  for (auto& s : child.slots) {
    s.x += dx;
    s.y += dy;
    slots.push_back(std::move(s));
  }
}

void Bx::rule(float x, float y, float w, float h, Rgb c) {
  items.push_back(MItem{MItem::Rect{x, y, w, h, c}});
  ascent = fmax(ascent, y + h);
  descent = fmax(descent, -y);
}

float Ctx::factor(uint32_t level) const {
  if (level == 0) return 1;
  if (level == 1) {
    float p = math ? math->script_percent_scale_down : 0;
    return (p >= 30 && p <= 100 ? p : 70) / 100;
  }
  float p = math ? math->script_script_percent_scale_down : 0;
  return (p >= 20 && p <= 100 ? p : 50) / 100;
}

float Ctx::c(C which, Style s, float fallback) const {
  float e = size_of(s);
  if (!math) return fallback * e;
  return math->at(which) * e / upem;
}

Bx Ctx::placeholder(Style s) const {
  float e = size_of(s);
  float g = 0.05f * e, t = std::max(0.035f * e, kMinRule);
  Bx b;
  b.width = 0.66f * e;
  b.ascent = 0.7f * e;
  b.descent = 0.06f * e;
  const Rgb grey{96, 96, 96};
  auto edge = [&](float x0, float y0, float x1, float y1) {
    b.items.push_back(MItem{MItem::ScreenOnly{MItem{MItem::Line{x0, y0, x1, y1, t, grey, true}}}});
  };
  edge(g, -0.06f * e, 0.61f * e, -0.06f * e);
  edge(0.61f * e, -0.06f * e, 0.61f * e, 0.7f * e);
  edge(0.61f * e, 0.7f * e, g, 0.7f * e);
  edge(g, 0.7f * e, g, -0.06f * e);
  b.slots.push_back(Slot{path, 0, g, 0, 0.72f * e, 0.22f * e});
  return b;
}

void fill_slot_heights(Bx& b, const MPath& path, float e) {
  float A = fmax(b.ascent, 0.72f * e), D = fmax(b.descent, 0.22f * e);
  if (std::isnan(b.ascent)) A = 0.72f * e;
  if (std::isnan(b.descent)) D = 0.22f * e;
  for (auto& s : b.slots)
    if (s.path == path && s.a <= 0 && s.d <= 0) {
      s.a = A - s.y;
      s.d = D + s.y;
    }
}

const Slot* MathLayout::nearest(float px, float py) const {
  if (slots.empty()) return nullptr;
  if (slots.size() == 1) return &slots[0];
  const Slot* best = nullptr;
  float best_score = 0;
  for (const auto& s : slots) {
    float o = py > s.y + s.a ? py - (s.y + s.a) : py < s.y - s.d ? (s.y - s.d) - py : 0;
    float score = std::abs(s.x - px) + 3 * o;
    if (o == 0) score += 0.05f * std::max(s.a + s.d, 0.1f);
    // Total order of floats: a NaN score never wins over a number.
    if (!best || (std::isnan(best_score) && !std::isnan(score)) || score < best_score) {
      best = &s;
      best_score = score;
    }
  }
  return best;
}

std::optional<SlotHit> MathLayout::hit(float x, float y) const {
  const Slot* s = nearest(x, y);
  if (!s) return std::nullopt;
  return SlotHit{s->path, s->off};
}

std::optional<Slot> MathLayout::slot(const MPath& p, size_t k) const {
  const Slot* best = nullptr;
  size_t dist = 0;
  for (const auto& s : slots) {
    if (s.path != p) continue;
    if (s.off == k) return s;
    size_t d = s.off > k ? s.off - k : k - s.off;
    if (!best || d < dist) {
      best = &s;
      dist = d;
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

std::vector<std::pair<uint8_t, uint8_t>> classes(const std::vector<Bx>& boxes) {
  std::vector<std::pair<uint8_t, uint8_t>> cl;
  cl.reserve(boxes.size());
  for (const auto& b : boxes) cl.emplace_back(b.left, b.right);
  std::vector<size_t> part;
  for (size_t i = 0; i < boxes.size(); ++i)
    if (!boxes[i].spacer) part.push_back(i);
  // TeX's rules: a binary operator with nothing to combine on one side is
  // set as an ordinary symbol.
  for (size_t k = 0; k < part.size(); ++k) {
    auto& [l, r] = cl[part[k]];
    uint8_t prev = k ? cl[part[k - 1]].second : kNoCls;
    uint8_t next = k + 1 < part.size() ? cl[part[k + 1]].first : kNoCls;
    bool left_changed = false;
    if (l == Bin &&
        (k == 0 || prev == kNoCls || prev == Op || prev == Bin || prev == Rel || prev == Open || prev == Punct)) {
      l = Ord;
      if (r == Bin) r = Ord;
      left_changed = true;
    }
    if (r == Bin && (next == kNoCls || next == Rel || next == Close || next == Punct)) {
      r = Ord;
      if (l == Bin && !left_changed) l = Ord;
    }
  }
  return cl;
}

namespace {
// Inter-atom spacing in mu; negative: only at script level 0.
constexpr int8_t kSpace[8][8] = {{0, 3, -4, -5, 0, 0, 0, -3},     {3, 3, 0, -5, 0, 0, 0, -3},
                                 {-4, -4, 0, 0, -4, 0, 0, -4},    {-5, -5, 0, 0, -5, 0, 0, -5},
                                 {0, 0, 0, 0, 0, 0, 0, 0},        {0, 3, -4, -5, 0, 0, 0, -3},
                                 {-3, -3, 0, -3, -3, -3, -3, -3}, {-3, 3, -4, -5, -3, 0, -3, -3}};
}  // namespace

std::vector<float> gaps_between(const std::vector<Bx>& boxes, Style s, float f) {
  auto cl = classes(boxes);
  std::vector<float> gaps(boxes.size(), 0);
  size_t prev = SIZE_MAX;
  for (size_t j = 0; j < boxes.size(); ++j) {
    if (boxes[j].spacer) continue;
    if (prev != SIZE_MAX) {
      uint8_t a = cl[prev].second, b = cl[j].first;
      int v = a < 8 && b < 8 ? kSpace[a][b] : 0;
      if (v < 0) v = level_of(s) == 0 ? -v : 0;
      gaps[j] = float(v) * f / 18;
    }
    prev = j;
  }
  return gaps;
}

Bx hcat(std::vector<Bx> boxes) {
  Bx out;
  float x = 0;
  if (!boxes.empty()) {
    out.left = boxes.front().left;
    out.right = boxes.back().right;
  }
  for (auto& b : boxes) {
    float w = b.width;
    out.put(std::move(b), x, 0);
    x += w;
  }
  out.width = x;
  return out;
}

Bx compose(std::vector<Bx> boxes, Style s, float size) {
  if (boxes.size() == 1) return std::move(boxes[0]);
  auto gaps = gaps_between(boxes, s, size);
  Bx out;
  float x = 0;
  bool first = true;
  for (const auto& b : boxes) {
    if (b.spacer) continue;
    if (first) out.left = b.left;
    out.right = b.right;
    first = false;
  }
  if (!boxes.empty()) out.italic = boxes.back().italic;
  for (size_t i = 0; i < boxes.size(); ++i) {
    float w = boxes[i].width;
    float at = x + gaps[i];
    out.put(std::move(boxes[i]), at, 0);
    x = at + w;
  }
  out.width = x;
  return out;
}

}  // namespace folimo::layout::math
