#include "layout/vertical.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace folimo::layout::vertical {

namespace {

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }

Rect clean(Rect r) { return Rect{fin(r.x), fin(r.y), std::max(fin(r.w), 0.0f), std::max(fin(r.h), 0.0f)}; }

// A text box's frame before the turn and how far it moved.
struct MovedBox {
  Rect old;
  uint32_t part = 0;
  float dx = 0, dy = 0;
};

struct Turn {
  doc::TextDirection dir;
  float w, h;  // the section's page size

  Point map(float x, float y) const { return dir == doc::TextDirection::down ? Point{w - y, x} : Point{y, h - x}; }
  // The rectangle of the same size whose centre goes where its centre maps.
  Rect upright(const Rect& r) const {
    Point c = map(r.x + r.w / 2, r.y + r.h / 2);
    return clean(Rect{c.x - r.w / 2, c.y - r.h / 2, r.w, r.h});
  }
};

// The rectangle an item covers before the turn; none for lines without a
// valid range and turned lines without bounds.
std::optional<Rect> extent(const Placed& item) {
  if (const auto* l = std::get_if<Lines>(&item.v)) {
    if (l->turn != doc::TextDirection::horizontal) return item.turned_bounds();
    if (!l->para || l->l0 >= l->l1 || l->l1 > l->para->lines.size()) return std::nullopt;
    const auto& lines = l->para->lines;
    float right = 0;
    for (size_t i = l->l0; i < l->l1; ++i) right = std::max(right, lines[i].right);
    const para::Line& last = lines[l->l1 - 1];
    return Rect{l->x, l->y, right, last.top + last.height - lines[l->l0].top};
  }
  if (const auto* r = std::get_if<Rule>(&item.v))
    return Rect{std::min(r->x0, r->x1), std::min(r->y0, r->y1), std::fabs(r->x1 - r->x0), std::fabs(r->y1 - r->y0)};
  return std::visit(
      [](const auto& v) -> std::optional<Rect> {
        if constexpr (requires { v.rect; })
          return v.rect;
        else
          return std::nullopt;
      },
      item.v);
}

bool inside(const Rect& r, const Rect& outer) {
  return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w && r.y + r.h <= outer.y + outer.h;
}

}  // namespace

void turn_page(Page& page, doc::TextDirection dir, const doc::SectionProps& section) {
  if (dir == doc::TextDirection::horizontal) return;
  Turn t{dir, section.pageW, section.pageH};
  page.w = fin(t.w);
  page.h = fin(t.h);
  const Rect& b = page.body;
  page.body = clean(dir == doc::TextDirection::down ? Rect{t.w - b.y - b.h, b.x, b.h, b.w}
                                                    : Rect{b.y, t.h - b.x - b.w, b.h, b.w});

  // Floating objects stand upright and move; text boxes take their content along.
  std::vector<MovedBox> boxes;
  for (Placed& item : page.items) {
    auto* o = std::get_if<Object>(&item.v);
    if (!o) continue;
    Rect old = o->rect;
    o->rect = t.upright(old);
    Point origin = t.map(o->origin.x, o->origin.y);
    o->origin = Point{fin(origin.x), fin(origin.y)};
    if (o->text_box) boxes.push_back(MovedBox{old, *o->text_box, o->rect.x - old.x, o->rect.y - old.y});
  }
  auto box_of_part = [&](doc::StoryRef s) -> const MovedBox* {
    for (const MovedBox& m : boxes)
      if (s.part_id() == m.part) return &m;
    return nullptr;
  };

  float ox = dir == doc::TextDirection::down ? t.w : 0;
  float oy = dir == doc::TextDirection::down ? 0 : t.h;
  for (Placed& item : page.items) {
    if (std::holds_alternative<Object>(item.v)) continue;
    if (const auto* l = std::get_if<Lines>(&item.v); l && !l->story.is_body())
      if (const MovedBox* m = box_of_part(l->story)) {
        item.translate(m->dx, m->dy);
        continue;
      }
    if (auto r = extent(item)) {
      const MovedBox* within = nullptr;
      for (const MovedBox& m : boxes)
        if (inside(*r, m.old.expand(kBoxSlack))) {
          within = &m;
          break;
        }
      if (within) {
        item.translate(within->dx, within->dy);
        continue;
      }
      bool moved = std::visit(
          [&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Image> || std::is_same_v<T, Shape> || std::is_same_v<T, Graphic>) {
              v.rect = t.upright(v.rect);
              return true;
            }
            return false;
          },
          item.v);
      if (moved) continue;
    }
    item.turn(dir, ox, oy);
  }
}

}  // namespace folimo::layout::vertical
