#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "layout/caret.h"
#include "layout/display/hit.h"
#include "pages.h"

using namespace folimo;
using namespace folimo::layout;
using namespace folimo::layout::hit;
using doc::Path;
using doc::StoryRef;
namespace lt = layout_test;

namespace {
float line_h(const lt::ParaRef& pl) { return pl->lines[0].height; }

DocLayout one_page(std::vector<Placed> items) {
  DocLayout dl;
  dl.pages.push_back(lt::page());
  dl.pages[0].items = std::move(items);
  lt::index(dl);
  return dl;
}
}  // namespace

TEST(HitTest, ClicksBesideALineEndCountUpToFourPoints) {
  auto a = lt::laid("alpha", 400), b = lt::laid("beta", 400);
  float end = 100 + a->lines[0].right;
  // b starts 9.5 points after a's end, on the same band.
  auto dl = one_page({lt::lines(a, Path{0}, 100, 100), lt::lines(b, Path{1}, end + 9.5f - b->lines[0].left, 100)});
  float y = 100 + line_h(a) / 2;
  // 3 points beyond a's end costs 0 on a and 2.5 on b.
  EXPECT_EQ(hit::hit(dl, 0, end + 3, y, StoryRef::body()), doc::Pos::body(0, 5));
  // 5 points beyond costs 1 on a and 0.5 on b.
  EXPECT_EQ(hit::hit(dl, 0, end + 5, y, StoryRef::body()), doc::Pos::body(1, 0));
}

TEST(HitTest, VerticalDistanceWeighsFourTimes) {
  auto up = lt::laid("alpha beta gamma", 400), level = lt::laid("ab", 400);
  float h = line_h(up);
  float click_y = 100 + h + 3, click_x = 140;
  // The line above ends 3 points over the click (cost 12); the level line
  // ends 14 points to the left of it (cost 10).
  auto dl = one_page({lt::lines(up, Path{0}, 100, 100),
                      lt::lines(level, Path{1}, click_x - 14 - level->lines[0].right, click_y - h / 2)});
  auto p = hit::hit(dl, 0, click_x, click_y, StoryRef::body());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->path, Path{1});
  EXPECT_EQ(p->off, 2u);
  // No page, or no lines of the story: nothing.
  EXPECT_FALSE(hit::hit(dl, 1, 0, 0, StoryRef::body()));
  EXPECT_FALSE(hit::hit(dl, 0, 0, 0, StoryRef::part(3)));
  // A point that is not a number still lands somewhere, the first line winning.
  auto nan = hit::hit(dl, 0, NAN, NAN, StoryRef::body());
  ASSERT_TRUE(nan);
  EXPECT_EQ(nan->path, Path{0});
}

TEST(HitTest, RightToLeftAndMixedLines) {
  std::string ar = "مرحبا بالعالم";
  auto rtl = lt::laid(ar, 300, true, 12);
  std::string mixed = "abc عربي def";
  auto mx = lt::laid(mixed, 400);
  auto dl = one_page({lt::lines(rtl, Path{0}, 100, 100), lt::lines(mx, Path{1}, 100, 200)});
  float y0 = 100 + line_h(rtl) / 2, y1 = 200 + line_h(mx) / 2;
  // The right end of a right-to-left line is its start, the left end of its text its end.
  EXPECT_EQ(hit::hit(dl, 0, 100 + 300 + 1, y0, StoryRef::body()), doc::Pos::body(0, 0));
  float left = INFINITY;
  for (const auto& v : rtl->lines[0].vis) left = std::min(left, v.x);
  EXPECT_EQ(hit::hit(dl, 0, 100 + left - 1, y0, StoryRef::body()), doc::Pos::body(0, ar.size()));
  // In the mixed line the Arabic word's right edge is its start, its left edge its end.
  size_t a = mixed.find("عربي"), e = a + std::string("عربي").size();
  EXPECT_EQ(hit::hit(dl, 0, 100 + *mx->x_of(0, a), y1, StoryRef::body()), doc::Pos::body(1, a));
  EXPECT_EQ(hit::hit(dl, 0, 100 + *mx->x_of(0, e), y1, StoryRef::body()), doc::Pos::body(1, e));
}

TEST(HitTest, PageLinesReadTheStorysLists) {
  auto pl = lt::laid("text", 400);
  Page pg = lt::page();
  pg.items = {lt::lines(pl, Path{0}, 72, 100), lt::lines(pl, Path{0}, 72, 300, StoryRef::part(2))};
  pg.header_items = {lt::lines(pl, Path{0}, 72, 20, StoryRef::part(2)), lt::lines(pl, Path{1}, 72, 30)};
  pg.footer_items = {lt::lines(pl, Path{0}, 72, 760, StoryRef::part(2))};
  auto body = page_lines(pg, StoryRef::body());
  ASSERT_EQ(body.size(), 1u);  // the body list only
  EXPECT_EQ(body[0].top, 100);
  auto part = page_lines(pg, StoryRef::part(2));
  ASSERT_EQ(part.size(), 3u);  // header, footer, then body
  EXPECT_EQ(part[0].top, 20);
  EXPECT_EQ(part[1].top, 760);
  EXPECT_EQ(part[2].top, 300);
  EXPECT_EQ(part[0].left, 72 + pl->lines[0].left);
  EXPECT_EQ(part[0].bottom, 20 + pl->lines[0].height);
}

TEST(HitTest, NearestLineAtAHeight) {
  auto pl = lt::laid("column text", 200);
  // Two columns side by side, the right one first in the list, and a table line.
  auto dl = one_page(
      {lt::lines(pl, Path{1}, 320, 100), lt::lines(pl, Path{0}, 72, 100), lt::lines(pl, Path{2, 0, 0, 0}, 72, 400)});
  const Page& pg = dl.pages[0];
  auto l = nearest_line_at(pg, 50, false);
  ASSERT_TRUE(l);
  EXPECT_EQ(*l->path, Path{0});  // equal distance: the line further left
  EXPECT_EQ(*nearest_line_at(pg, 405, false)->path, (Path{2, 0, 0, 0}));
  EXPECT_EQ(*nearest_line_at(pg, 405, true)->path, Path{0});
  EXPECT_EQ(body_line_at(dl, 0, 405), doc::Pos::body(0, 0));
  EXPECT_FALSE(nearest_line_at(lt::page(), 10, false));
}

TEST(HitTest, SameRowChoice) {
  auto pl = lt::laid("cell", 200);
  Path p0{1, 0, 0, 0}, p1{1, 0, 1, 0}, p2{1, 1, 0, 0}, p3{2};
  auto row = [&](const Path& p, float x, float top) {
    LineHit h;
    h.path = &p;
    h.para = pl.get();
    h.left = x;
    h.right = x + 50;
    h.top = top;
    h.bottom = top + 10;
    return h;
  };
  LineHit c0 = row(p0, 100, 200), c1 = row(p1, 300, 200), next = row(p2, 100, 220), after = row(p3, 100, 240);
  // Downwards the anchor is the top line; its row holds the other cell, not the next row.
  EXPECT_EQ(in_row(280, {&next, &c0, &c1, &after}, 1), &c1);
  EXPECT_EQ(in_row(0, {&next, &c0, &c1, &after}, 1), &c0);
  // Upwards the anchor is the bottom line, alone in its row.
  EXPECT_EQ(in_row(300, {&next, &c0, &c1, &after}, -1), &after);
  EXPECT_EQ(in_row(300, {}, 1), nullptr);
}

TEST(HitTest, TurnedItems) {
  auto pl = lt::laid("vertical text box", 120);
  // Only lines turned down, in a text box story: a click anywhere resolves.
  Page pg = lt::page();
  pg.items = {lt::lines(pl, Path{0}, 300, 100, StoryRef::part(4), 0, SIZE_MAX, doc::TextDirection::down)};
  DocLayout dl;
  dl.pages.push_back(pg);
  auto bounds = pg.items[0].turned_bounds();
  ASSERT_TRUE(bounds);
  auto far = hit::hit(dl, 0, 10, 700, StoryRef::part(4));
  ASSERT_TRUE(far);
  EXPECT_EQ(far->story, StoryRef::part(4));
  // 1 point outside the bounds still lands in the item, by the turned frame:
  // the top of the item is the start of the text.
  auto near = turned_hit(pg, bounds->x + bounds->w + 1, 101, StoryRef::part(4));
  ASSERT_TRUE(near);
  EXPECT_EQ(near->off, 0u);
  EXPECT_FALSE(turned_hit(pg, bounds->x + bounds->w + 3, 101, StoryRef::part(4)));
  EXPECT_FALSE(nearest_turned(pg, 0, 0, StoryRef::body()));
}

TEST(HitTest, TextUnderAPointLeavesOutTextBoxesAndSeparators) {
  auto pl = lt::laid("some text", 300);
  float h = line_h(pl);
  std::vector<Placed> items = {lt::lines(pl, Path{0}, 100, 100, StoryRef::part(7)),
                               lt::lines(pl, Path{0}, 100, 200, StoryRef::part(kSeparatorPart)),
                               lt::lines(pl, Path{0}, 100, 300), lt::object({90, 90, 200, 50}, Path{0}, 0, 7)};
  EXPECT_FALSE(text_at(items, 110, 100 + h / 2));
  EXPECT_FALSE(text_at(items, 110, 200 + h / 2));
  EXPECT_EQ(text_at(items, 110, 300 + h / 2), StoryRef::body());
  // Up to 40 points beside the line and 2 above it.
  EXPECT_EQ(text_at(items, 100 - 39, 298.5f), StoryRef::body());
  EXPECT_FALSE(text_at(items, 100 - 41, 300));
  EXPECT_FALSE(text_at(items, 110, 297));
  // Without the text box's object its lines count.
  items.pop_back();
  EXPECT_EQ(text_at(items, 110, 100 + h / 2), StoryRef::part(7));
}

TEST(HitTest, ObjectsTopmostFirst) {
  std::vector<Placed> items = {lt::object({0, 0, 10, 10}, Path{0}, 3), lt::object({5, 5, 10, 10}, Path{1}, 6, 9)};
  auto hits = objects_in(items, 4);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].path, Path{1});
  EXPECT_EQ(hits[0].text_box, 9u);
  EXPECT_EQ(hits[0].page, 4u);
  EXPECT_EQ(hits[1].pos(), doc::Pos::body(0, 3));
}

TEST(HitTest, RotatedObjects) {
  ObjectHit o;
  o.rect = {100, 200, 100, 50};
  struct Case {
    float deg;
    bool fh, fv;
  } spins[] = {{0, false, false}, {30, true, false}, {90, false, true}, {-45, true, true}, {NAN, false, false}};
  for (const auto& c : spins) {
    o.spin = {c.deg, c.fh, c.fv};
    Point p = o.unspin({150, 225});
    EXPECT_NEAR(p.x, 150, 1e-3) << c.deg;
    EXPECT_NEAR(p.y, 225, 1e-3) << c.deg;
  }
  o.spin = {90, false, false};
  Rect b = o.bounds();
  EXPECT_NEAR(b.w, 50, 1e-3);
  EXPECT_NEAR(b.h, 100, 1e-3);
  EXPECT_NEAR(b.x + b.w / 2, 150, 1e-3);
  EXPECT_NEAR(b.y + b.h / 2, 225, 1e-3);
  // A quarter turn clockwise: a point right of the centre came from below it.
  Point q = o.unspin({160, 225});
  EXPECT_NEAR(q.x, 150, 1e-3);
  EXPECT_NEAR(q.y, 215, 1e-3);
  o.spin = {0, true, false};
  EXPECT_NEAR(o.unspin({110, 210}).x, 190, 1e-3);
  o.spin = {450, false, false};
  EXPECT_NEAR(o.bounds().w, 50, 1e-3);
  o.rect = {0, 0, INFINITY, -20};
  o.spin = {};
  EXPECT_EQ(o.bounds(), (Rect{0, 0, 0, 20}));
}
