#include "layout/lookup.h"

#include <algorithm>
#include <cmath>

#include "layout/caret.h"

namespace folimo::layout::hit {

namespace {

bool contains(const Rect& r, float x, float y) { return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h; }

// The objects of one page: body, header, footer, each topmost first.
std::vector<ObjectHit> page_objects(const Page& pg, size_t page) {
  auto out = objects_in(pg.items, page);
  for (const auto* list : {&pg.header_items, &pg.footer_items}) {
    auto more = objects_in(*list, page);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

// Whether a grab at a point takes the object: inside its frame grown by the
// margin, and for a text box of some size only on the band along its border.
bool grabs(const ObjectHit& o, float x, float y, float m) {
  if (!frame_holds(o, x, y, m)) return false;
  if (!o.text_box || std::min(o.rect.w, o.rect.h) <= 3 * m) return true;
  Point p = o.unspin(Point{x, y});
  const Rect& r = o.rect;
  bool inner = p.x >= r.x + m && p.x <= r.x + r.w - m && p.y >= r.y + m && p.y <= r.y + r.h - m;
  return !inner;
}

// The line-box test of text under a point, for horizontal `Lines` items.
bool text_box_test(const Lines& l, float x, float y) {
  if (!l.para || l.l0 >= l.l1 || l.l0 >= l.para->lines.size()) return false;
  const auto& lines = l.para->lines;
  const para::Line& last = lines[std::min(l.l1, lines.size()) - 1];
  float h = last.top + last.height - lines[l.l0].top;
  return y >= l.y - kTextSlack && y <= l.y + h + kTextSlack && x >= l.x - kTextReach &&
         x <= l.x + last.right + kTextReach;
}

// The x of a cluster's left edge on its line.
std::optional<float> cluster_x(const para::Line& line, size_t k) {
  size_t j = k - line.c0;
  if (!line.vis.empty()) return j < line.vis.size() ? std::optional(line.vis[j].x) : std::nullopt;
  return j < line.xs.size() ? std::optional(line.xs[j]) : std::nullopt;
}

// The laid-out equation of an object cluster.
std::shared_ptr<const math::MathLayout> math_of(const para::ParaLayout& pl, const para::Cluster& c) {
  if (!c.kind.is(para::ClKindTag::Object)) return nullptr;
  for (const auto& [obj, m] : pl.maths)
    if (obj == c.kind.object) return m;
  return nullptr;
}

}  // namespace

bool box_at(const ObjectHit& o, float x, float y) { return o.text_box && contains(o.rect, x, y); }

bool frame_holds(const ObjectHit& o, float x, float y, float margin) {
  Point p = o.unspin(Point{x, y});
  return contains(o.rect.expand(margin), p.x, p.y);
}

std::optional<ObjectHit> find_object(const DocLayout& dl, const ObjectPred& pred, size_t hint) {
  size_t n = dl.pages.size();
  for (size_t k = 0; k <= n; ++k) {
    size_t page = k == 0 ? hint : k - 1;
    if (page >= n || (k > 0 && page == hint)) continue;
    for (ObjectHit& o : page_objects(dl.pages[page], page))
      if (pred(o)) return std::move(o);
  }
  return std::nullopt;
}

std::optional<ObjectHit> object(const DocLayout& dl, doc::StoryRef story, const doc::Path& path, size_t off,
                                size_t hint) {
  return find_object(
      dl, [&](const ObjectHit& o) { return o.story == story && o.path == path && o.off == off; }, hint);
}

std::optional<ObjectHit> text_box(const DocLayout& dl, uint32_t part, size_t hint) {
  return find_object(
      dl, [&](const ObjectHit& o) { return o.text_box == part; }, hint);
}

std::optional<ObjectHit> object_at_in(const DocLayout& dl, size_t page, std::optional<uint32_t> editing, float x,
                                      float y, float margin) {
  if (page >= dl.pages.size()) return std::nullopt;
  const Page& pg = dl.pages[page];
  std::vector<ObjectHit> candidates;
  bool text = false;
  if (!editing) {
    candidates = objects_in(pg.items, page);
    text = text_at(pg.items, x, y).has_value();
  } else {
    doc::StoryRef story = doc::StoryRef::part(*editing);
    candidates = page_objects(pg, page);
    std::erase_if(candidates, [&](const ObjectHit& o) { return o.story != story; });
    for (const auto* list : {&pg.header_items, &pg.footer_items})
      for (const Placed& item : *list)
        if (const auto* l = std::get_if<Lines>(&item.v);
            l && l->story == story && l->turn == doc::TextDirection::horizontal && text_box_test(*l, x, y))
          text = true;
  }
  for (bool behind : {false, true}) {
    if (behind && text) return std::nullopt;
    for (const ObjectHit& o : candidates)
      if ((o.wrap == doc::Wrap::behindText) == behind && grabs(o, x, y, margin)) return o;
  }
  return std::nullopt;
}

std::optional<doc::StoryRef> story_at(const DocLayout& dl, size_t page, float x, float y) {
  if (page >= dl.pages.size()) return std::nullopt;
  const Page& pg = dl.pages[page];
  auto objects = objects_in(pg.items, page);
  auto box = [&](bool behind) -> std::optional<doc::StoryRef> {
    for (const ObjectHit& o : objects)
      if ((o.wrap == doc::Wrap::behindText) == behind && box_at(o, x, y)) return doc::StoryRef::part(*o.text_box);
    return std::nullopt;
  };
  if (auto s = box(false)) return s;
  if (auto s = text_at(pg.items, x, y)) return s;
  return box(true);
}

std::optional<Zone> header_footer_zone(const DocLayout& dl, size_t page, float y) {
  if (page >= dl.pages.size() || !std::isfinite(y)) return std::nullopt;
  const Page& pg = dl.pages[page];
  if (y >= pg.body.y && y <= pg.body.y + pg.body.h) return std::nullopt;
  if (y < pg.body.y) return Zone{pg.header, false};
  return Zone{pg.footer, true};
}

std::optional<uint32_t> header_footer_text_box_at(const DocLayout& dl, size_t page, float x, float y) {
  if (page >= dl.pages.size()) return std::nullopt;
  const Page& pg = dl.pages[page];
  for (const auto* list : {&pg.header_items, &pg.footer_items})
    for (const ObjectHit& o : objects_in(*list, page))
      if (box_at(o, x, y)) return o.text_box;
  return std::nullopt;
}

std::optional<EquationHit> equation_hit(const DocLayout& dl, size_t page, float x, float y, doc::StoryRef story) {
  if (page >= dl.pages.size()) return std::nullopt;
  for (const LineHit& lh : page_lines(dl.pages[page], story)) {
    const para::ParaLayout& pl = *lh.para;
    const para::Line& line = pl.lines[lh.line];
    for (size_t k = line.c0; k < line.c1 && k < pl.clusters.size(); ++k) {
      auto m = math_of(pl, pl.clusters[k]);
      auto cx = m ? cluster_x(line, k) : std::nullopt;
      if (!cx) continue;
      float left = *cx + lh.x;
      float base = lh.top + (line.baseline - line.top);
      if (!(x >= left - 2 && x <= left + m->width + 2 && y >= base - m->ascent - 2 && y <= base + m->descent + 2))
        continue;
      auto place = m->hit(x - left, base - y);
      if (!place) return std::nullopt;
      return EquationHit{doc::Pos{lh.story, *lh.path, pl.clusters[k].start}, std::move(*place)};
    }
  }
  return std::nullopt;
}

std::optional<EquationGeom> equation_geom(const DocLayout& dl, const doc::Pos& anchor, size_t hint) {
  for (const auto& [page, l] : pieces(dl, anchor.story, anchor.path, hint)) {
    if (l->turn != doc::TextDirection::horizontal || !l->para) continue;
    const para::ParaLayout& pl = *l->para;
    auto li = caret_line(pl, size_t(anchor.off));
    if (!li || *li < l->l0 || *li >= l->l1) continue;
    const para::Line& line = pl.lines[*li];
    for (size_t k = line.c0; k < line.c1 && k < pl.clusters.size(); ++k) {
      if (pl.clusters[k].start != anchor.off) continue;
      auto m = math_of(pl, pl.clusters[k]);
      auto cx = m ? cluster_x(line, k) : std::nullopt;
      if (!cx) return std::nullopt;
      return EquationGeom{page, Point{l->x + *cx, l->y + line.baseline - pl.lines[l->l0].top}, m};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace folimo::layout::hit
