#include "layout/display/hit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "fonts/text.h"
#include "layout/display/spin.h"

namespace folimo::layout::hit {

namespace {

using fonts::text::total_order_key;

// Distance from v to the band [lo, hi]: 0 inside, not a number when v is not.
float band_dist(float v, float lo, float hi) {
  if (v >= lo && v <= hi) return 0;
  return v < lo ? lo - v : v - hi;
}

bool contains(const Rect& r, float x, float y) { return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h; }

// The item lists a story's lines are read from, in order; unused ones null.
std::array<const std::vector<Placed>*, 3> lists_of(const Page& page, doc::StoryRef story) {
  if (story.is_body()) return {&page.items, nullptr, nullptr};
  return {&page.header_items, &page.footer_items, &page.items};
}

// Whether a `Lines` item shows a valid range of its paragraph's lines.
bool valid_range(const Lines& l) { return l.para && l.l0 < l.l1 && l.l0 < l.para->lines.size(); }

// Calls `f` with every line of a story's horizontal `Lines` items on a page,
// in `page_lines` order.
template <class F>
void each_line(const Page& page, doc::StoryRef story, F&& f) {
  for (const auto* list : lists_of(page, story)) {
    if (!list) continue;
    for (const Placed& item : *list) {
      const auto* l = std::get_if<Lines>(&item.v);
      if (!l || l->story != story || l->turn != doc::TextDirection::horizontal || !valid_range(*l)) continue;
      const auto& lines = l->para->lines;
      float t0 = lines[l->l0].top;
      for (size_t i = l->l0; i < l->l1 && i < lines.size(); ++i) {
        const para::Line& ln = lines[i];
        LineHit h;
        h.story = l->story;
        h.path = &l->path;
        h.para = l->para.get();
        h.line = i;
        h.x = l->x;
        h.top = l->y + ln.top - t0;
        h.bottom = h.top + ln.height;
        h.left = l->x + ln.left;
        h.right = l->x + ln.right;
        f(h);
      }
    }
  }
}

// The turned `Lines` items of a story with their bounds, in list order.
std::vector<std::pair<const Lines*, Rect>> turned_items(const Page& page, doc::StoryRef story) {
  std::vector<std::pair<const Lines*, Rect>> out;
  for (const auto* list : lists_of(page, story)) {
    if (!list) continue;
    for (const Placed& item : *list) {
      const auto* l = std::get_if<Lines>(&item.v);
      if (!l || l->story != story || l->turn == doc::TextDirection::horizontal) continue;
      if (auto b = item.turned_bounds()) out.emplace_back(l, *b);
    }
  }
  return out;
}

// The position under a page point in a turned item.
std::optional<doc::Pos> in_turned(const Lines& l, float x, float y) {
  if (!valid_range(l)) return std::nullopt;
  float u, v;
  if (l.turn == doc::TextDirection::up) {
    u = l.y - y;
    v = x - l.x;
  } else {
    u = y - l.y;
    v = l.x - x;
  }
  const auto& lines = l.para->lines;
  float t0 = lines[l.l0].top;
  size_t best = l.l0;
  int32_t best_key = 0;
  for (size_t i = l.l0; i < l.l1 && i < lines.size(); ++i) {
    float top = lines[i].top - t0;
    int32_t k = total_order_key(band_dist(v, top, top + lines[i].height));
    if (i == l.l0 || k < best_key) {
      best = i;
      best_key = k;
    }
  }
  return doc::Pos{l.story, l.path, l.para->off_at_x(best, u)};
}

// The first entry of minimal key; `later` lets the last of equal keys win.
template <class T, class Key>
const T* pick(const std::vector<T>& v, Key key, bool later = false) {
  const T* best = nullptr;
  decltype(key(v.front())) best_k{};
  for (const T& e : v) {
    auto k = key(e);
    if (!best || k < best_k || (later && !(best_k < k))) {
      best = &e;
      best_k = k;
    }
  }
  return best;
}

}  // namespace

doc::Pos LineHit::start() const { return doc::Pos{story, *path, para->lines[line].start}; }

doc::Pos LineHit::at_x(float px) const { return doc::Pos{story, *path, para->off_at_x(line, px - x)}; }

std::vector<LineHit> page_lines(const Page& page, doc::StoryRef story) {
  std::vector<LineHit> out;
  each_line(page, story, [&](const LineHit& h) { out.push_back(h); });
  return out;
}

std::optional<doc::Pos> hit(const DocLayout& dl, size_t page, float x, float y, doc::StoryRef story) {
  if (page >= dl.pages.size()) return std::nullopt;
  const Page& pg = dl.pages[page];
  if (auto p = turned_hit(pg, x, y, story)) return p;
  // The least cost wins, the earlier line on a tie.
  std::optional<LineHit> best;
  int32_t best_cost = 0;
  each_line(pg, story, [&](const LineHit& l) {
    float dy = band_dist(y, l.top, l.bottom);
    float dx = band_dist(x, l.left - kLineReach, l.right + kLineReach);
    int32_t cost = total_order_key(kVerticalWeight * dy + dx);
    if (!best || cost < best_cost) {
      best = l;
      best_cost = cost;
    }
  });
  if (!best) return nearest_turned(pg, x, y, story);
  return best->at_x(x);
}

std::optional<LineHit> nearest_line_at(const Page& page, float y, bool outside_tables) {
  auto lines = page_lines(page, doc::StoryRef::body());
  if (outside_tables) std::erase_if(lines, [](const LineHit& l) { return l.path->size() != 1; });
  if (lines.empty()) return std::nullopt;
  return *pick(lines, [&](const LineHit& l) {
    return std::pair{total_order_key(band_dist(y, l.top, l.bottom)), total_order_key(l.left)};
  });
}

namespace {
// Whether two paths first differ at a cell index: another cell of the same row.
bool same_row_other_cell(const doc::Path& a, const doc::Path& b) {
  size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a.ix[i] == b.ix[i]) ++i;
  return i < n && i % 3 == 2;
}
}  // namespace

const LineHit* in_row(float x, const std::vector<const LineHit*>& lines, int dir) {
  if (lines.empty()) return nullptr;
  bool up = dir < 0;
  // Up: the lowest line (largest top), the later on a tie; down: the highest, the earlier.
  const LineHit* anchor = *pick(
      lines,
      [&](const LineHit* l) { return up ? -int64_t(total_order_key(l->top)) : int64_t(total_order_key(l->top)); }, up);
  const LineHit* best = nullptr;
  std::pair<int32_t, int64_t> best_k{};
  for (const LineHit* l : lines) {
    bool row = (l->story == anchor->story && *l->path == *anchor->path && l->line == anchor->line) ||
               same_row_other_cell(*l->path, *anchor->path);
    if (!row) continue;
    std::pair<int32_t, int64_t> k{total_order_key(band_dist(x, l->left, l->right)),
                                  up ? -int64_t(total_order_key(l->top)) : int64_t(total_order_key(l->top))};
    if (!best || k < best_k) {
      best = l;
      best_k = k;
    }
  }
  return best;
}

std::optional<doc::Pos> turned_hit(const Page& page, float x, float y, doc::StoryRef story) {
  for (const auto& [l, b] : turned_items(page, story))
    if (contains(b.expand(kTextSlack), x, y)) return in_turned(*l, x, y);
  return std::nullopt;
}

std::optional<doc::Pos> nearest_turned(const Page& page, float x, float y, doc::StoryRef story) {
  auto items = turned_items(page, story);
  if (items.empty()) return std::nullopt;
  const auto* best = pick(items, [&](const std::pair<const Lines*, Rect>& e) {
    const Rect& b = e.second;
    return total_order_key(std::hypot(band_dist(x, b.x, b.x + b.w), band_dist(y, b.y, b.y + b.h)));
  });
  return in_turned(*best->first, x, y);
}

std::optional<doc::StoryRef> text_at(const std::vector<Placed>& items, float x, float y) {
  std::set<uint32_t> boxes;
  for (const ObjectHit& o : objects_in(items, 0))
    if (o.text_box) boxes.insert(*o.text_box);
  for (const Placed& item : items) {
    const auto* l = std::get_if<Lines>(&item.v);
    if (!l) continue;
    if (auto part = l->story.part_id(); part && (*part == kSeparatorPart || boxes.contains(*part))) continue;
    if (l->turn == doc::TextDirection::horizontal) {
      if (!valid_range(*l)) continue;
      const auto& lines = l->para->lines;
      const para::Line& last = lines[std::min(l->l1, lines.size()) - 1];
      float h = last.top + last.height - lines[l->l0].top;
      if (y >= l->y - kTextSlack && y <= l->y + h + kTextSlack && x >= l->x - kTextReach &&
          x <= l->x + last.right + kTextReach)
        return l->story;
    } else if (auto b = item.turned_bounds(); b && contains(b->expand(kTextSlack), x, y)) {
      return l->story;
    }
  }
  return std::nullopt;
}

std::vector<ObjectHit> objects_in(const std::vector<Placed>& items, size_t page) {
  std::vector<ObjectHit> out;
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (const auto* o = std::get_if<Object>(&it->v))
      out.push_back(ObjectHit{o->path, o->story, o->text_box, o->spin, page, o->rect, o->off, o->origin, o->wrap});
  return out;
}

// ---- ObjectHit ----

namespace {
constexpr float kRadians = 0.017453292f;

// The rotation in radians.
float angle_of(const Spin& s) { return display::reduce_deg(s.deg) * kRadians; }

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

doc::Pos ObjectHit::pos() const { return doc::Pos{story, path, off}; }

Rect ObjectHit::bounds() const {
  float a = angle_of(spin);
  float c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
  float w = std::isfinite(rect.w) ? std::fabs(rect.w) : 0;
  float h = std::isfinite(rect.h) ? std::fabs(rect.h) : 0;
  float W = s * h + c * w, H = c * h + s * w;
  Rect r{fin(rect.x + (w - W) / 2), fin(rect.y + (h - H) / 2), fin(W), fin(H)};
  r.w = std::max(r.w, 0.0f);
  r.h = std::max(r.h, 0.0f);
  return r;
}

Point ObjectHit::unspin(Point p) const {
  float a = angle_of(spin);
  float c = std::cos(a), s = std::sin(a);
  float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
  float fh = spin.flip_h ? -1.0f : 1.0f, fv = spin.flip_v ? -1.0f : 1.0f;
  float dx = p.x - cx, dy = p.y - cy;
  return Point{cx + fh * (c * dx + s * dy), cy + fv * (c * dy - s * dx)};
}

}  // namespace folimo::layout::hit
