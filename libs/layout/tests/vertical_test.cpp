#include <gtest/gtest.h>

#include "layout/caret.h"
#include "layout/display/hit.h"
#include "layout/vertical.h"
#include "pages.h"

using namespace folimo;
using namespace folimo::layout;
using doc::Path;
using doc::StoryRef;
using doc::TextDirection;
namespace lt = layout_test;

namespace {
doc::SectionProps a4() {
  doc::SectionProps s;
  s.pageW = 595;
  s.pageH = 842;
  return s;
}

// The page as the pass lays it out: width and height exchanged.
Page unturned() {
  Page p;
  p.w = 842;
  p.h = 595;
  p.body = {72, 72, 698, 451};
  return p;
}

Placed image(Rect r) {
  Image i;
  i.rect = r;
  return Placed{i};
}

Rect centred(float cx, float cy, float w, float h) { return Rect{cx - w / 2, cy - h / 2, w, h}; }
}  // namespace

TEST(VerticalPages, HorizontalSectionsStayAsTheyAre) {
  Page p = unturned();
  p.items = {image({10, 20, 30, 40})};
  vertical::turn_page(p, TextDirection::horizontal, a4());
  EXPECT_EQ(p.w, 842);
  EXPECT_EQ(p.body, (Rect{72, 72, 698, 451}));
  EXPECT_EQ(std::get<Image>(p.items[0].v).rect, (Rect{10, 20, 30, 40}));
}

TEST(VerticalPages, BodyAndUprightObjects) {
  for (auto dir : {TextDirection::down, TextDirection::up}) {
    Page p = unturned();
    auto pl = lt::laid("vertical text", 600);
    p.items = {image(centred(200, 300, 100, 50)), lt::lines(pl, Path{0}, 72, 72),
               lt::object(centred(200, 300, 100, 50), Path{0}, 0)};
    p.header_items = {image({10, 10, 5, 5})};
    vertical::turn_page(p, dir, a4());
    EXPECT_EQ(p.w, 595);
    EXPECT_EQ(p.h, 842);
    bool down = dir == TextDirection::down;
    EXPECT_EQ(p.body, down ? (Rect{72, 72, 451, 698}) : (Rect{72, 842 - 72 - 698, 451, 698}));
    // A picture keeps its size; its centre maps.
    Rect want = down ? centred(595 - 300, 200, 100, 50) : centred(300, 842 - 200, 100, 50);
    EXPECT_EQ(std::get<Image>(p.items[0].v).rect, want);
    EXPECT_EQ(std::get<Object>(p.items[2].v).rect, want);
    EXPECT_EQ(std::get<Object>(p.items[2].v).origin, down ? (Point{595 - 275, 150}) : (Point{275, 842 - 150}));
    // Text turns with its lines.
    const auto& l = std::get<Lines>(p.items[1].v);
    EXPECT_EQ(l.turn, dir);
    EXPECT_EQ(l.x, down ? 595 - 72 : 72);
    EXPECT_EQ(l.y, down ? 72 : 842 - 72);
    // Headers and footers are not turned.
    EXPECT_EQ(std::get<Image>(p.header_items[0].v).rect, (Rect{10, 10, 5, 5}));
  }
}

TEST(VerticalPages, TextBoxContentMovesWithItsBox) {
  Page p = unturned();
  auto pl = lt::laid("box text", 80);
  Rect box = centred(400, 200, 100, 60);
  Fill shade;
  shade.rect = {box.x, box.y, 100, 10};
  Fill outside;
  outside.rect = {box.x - 5, box.y, 10, 10};
  p.items = {lt::lines(pl, Path{0}, box.x + 5, box.y + 5, StoryRef::part(12)), Placed{shade}, Placed{outside},
             lt::object(box, Path{0}, 0, 12)};
  vertical::turn_page(p, TextDirection::down, a4());
  Rect moved = std::get<Object>(p.items[3].v).rect;
  EXPECT_EQ(moved, centred(595 - 200, 400, 100, 60));
  float dx = moved.x - box.x, dy = moved.y - box.y;
  const auto& l = std::get<Lines>(p.items[0].v);
  EXPECT_EQ(l.turn, TextDirection::horizontal);
  EXPECT_EQ(l.x, box.x + 5 + dx);
  EXPECT_EQ(l.y, box.y + 5 + dy);
  EXPECT_EQ(std::get<Fill>(p.items[1].v).rect, (Rect{box.x + dx, box.y + dy, 100, 10}));
  // A fill reaching 5 points out of the box is turned with the page.
  EXPECT_EQ(std::get<Fill>(p.items[2].v).rect.w, 10);
  EXPECT_EQ(std::get<Fill>(p.items[2].v).rect.x, 595 - box.y - 10);
}

TEST(VerticalPages, CaretsAndClicksFollowTurnedLines) {
  std::string text = "one two three four nine six seven";  // no ligatures
  for (auto dir : {TextDirection::down, TextDirection::up}) {
    auto pl = lt::laid(text, 120);
    ASSERT_GT(pl->lines.size(), 1u);
    DocLayout dl;
    dl.pages.push_back(unturned());
    dl.pages[0].items = {lt::lines(pl, Path{0}, 72, 72)};
    vertical::turn_page(dl.pages[0], dir, a4());
    lt::index(dl);
    for (size_t li = 0; li < pl->lines.size(); ++li)
      for (size_t off : pl->line_offsets(li)) {
        if (hit::caret_line(*pl, off) != li) continue;
        auto c = hit::caret_on(dl, doc::Pos::body(0, off), 0);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->v_ext, 0);
        EXPECT_GT(c->h_ext, 0);
        auto back = hit::hit(dl, 0, c->x + c->h_ext / 2, c->y, StoryRef::body());
        EXPECT_EQ(back, doc::Pos::body(0, off)) << off;
      }
  }
}
