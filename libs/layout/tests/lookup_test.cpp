#include <gtest/gtest.h>

#include <cmath>

#include "layout/lookup.h"
#include "layout/outline_view.h"
#include "pages.h"

using namespace folimo;
using namespace folimo::layout;
using namespace folimo::layout::hit;
using doc::Path;
using doc::StoryRef;
namespace lt = layout_test;

namespace {
DocLayout pages(size_t n) {
  DocLayout dl;
  dl.pages.assign(n, lt::page());
  return dl;
}
}  // namespace

TEST(Lookup, TextBoxesAreGrabbedOnTheirBorder) {
  auto dl = pages(1);
  dl.pages[0].items = {lt::object({100, 100, 200, 100}, Path{0}, 0, 3), lt::object({400, 100, 50, 10}, Path{0}, 3, 4)};
  struct Case {
    float x, y;
    bool grabbed;
  } cases[] = {
      {101, 150, true},                        // 1 point inside the border
      {97, 150, true},                         // within the margin outside it
      {110, 150, false},                       // 10 points inside: its text
      {200, 103.5f, true}, {200, 104, false},  // the inner edge belongs to the text
      {95, 150, false},
  };
  for (const auto& c : cases) EXPECT_EQ(object_at_in(dl, 0, std::nullopt, c.x, c.y, 4).has_value(), c.grabbed) << c.x;
  // A box at most three margins tall is grabbed anywhere.
  auto small = object_at_in(dl, 0, std::nullopt, 425, 105, 4);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->text_box, 4u);
  EXPECT_FALSE(object_at_in(dl, 3, std::nullopt, 425, 105, 4));
}

TEST(Lookup, ObjectsBehindTextYieldToTheText) {
  auto pl = lt::laid("body text over a picture", 400);
  auto dl = pages(1);
  dl.pages[0].items = {lt::object({72, 90, 300, 200}, Path{0}, 0, std::nullopt, doc::Wrap::behindText),
                       lt::lines(pl, Path{0}, 72, 100)};
  EXPECT_FALSE(object_at_in(dl, 0, std::nullopt, 100, 103, 4));
  auto away = object_at_in(dl, 0, std::nullopt, 100, 250, 4);
  ASSERT_TRUE(away);
  EXPECT_EQ(away->wrap, doc::Wrap::behindText);
  // A rotated object is grabbed in its own frame.
  dl.pages[0].items = {lt::object({100, 100, 100, 20}, Path{0}, 0)};
  std::get<Object>(dl.pages[0].items[0].v).spin = {90, false, false};
  EXPECT_TRUE(object_at_in(dl, 0, std::nullopt, 150, 150, 0));
  EXPECT_FALSE(object_at_in(dl, 0, std::nullopt, 105, 110, 0));
  // The frame test the on-page tools' drag of objects behind text uses.
  auto o = objects_in(dl.pages[0].items, 0).at(0);
  EXPECT_TRUE(frame_holds(o, 150, 163, 3));
  EXPECT_FALSE(frame_holds(o, 150, 164, 3));
  EXPECT_TRUE(frame_holds(o, 141, 110, 0));
}

TEST(Lookup, EditingAHeaderGrabsItsOwnObjects) {
  auto pl = lt::laid("header text", 400);
  auto dl = pages(1);
  dl.pages[0].items = {lt::object({100, 500, 50, 50}, Path{0}, 0)};
  dl.pages[0].header_items = {
      lt::object({100, 20, 50, 50}, Path{0}, 0, std::nullopt, doc::Wrap::behindText, StoryRef::part(2)),
      lt::lines(pl, Path{0}, 72, 30, StoryRef::part(2))};
  EXPECT_FALSE(object_at_in(dl, 0, 2, 125, 525, 4));  // a body object
  EXPECT_FALSE(object_at_in(dl, 0, 2, 125, 35, 4));   // behind the header's text
  EXPECT_TRUE(object_at_in(dl, 0, 2, 125, 65, 4));
  EXPECT_TRUE(object_at_in(dl, 0, std::nullopt, 125, 525, 4));
}

TEST(Lookup, ObjectsAndTextBoxesAcrossPages) {
  auto dl = pages(4);
  dl.pages[3].items = {lt::object({100, 100, 50, 50}, Path{7}, 12)};
  for (size_t p = 0; p < 3; ++p)
    dl.pages[p].header_items = {lt::object({100, 20, 50, 50}, Path{0}, 0, 6, doc::Wrap::square, StoryRef::part(2))};
  auto o = object(dl, StoryRef::body(), Path{7}, 12, 0);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->page, 3u);
  EXPECT_FALSE(object(dl, StoryRef::body(), Path{7}, 13, 0));
  EXPECT_EQ(text_box(dl, 6, 2)->page, 2u);
  EXPECT_EQ(text_box(dl, 6, 0)->page, 0u);
  EXPECT_EQ(text_box(dl, 6, 3)->page, 0u);
  EXPECT_FALSE(text_box(dl, 5, 0));
  // The on-page tools' link click: a text box whose rectangle holds the point.
  EXPECT_TRUE(find_object(
      dl, [](const ObjectHit& h) { return box_at(h, 150, 70); }, 1));
  EXPECT_FALSE(find_object(
      dl, [](const ObjectHit& h) { return box_at(h, 151, 70); }, 1));
  EXPECT_EQ(header_footer_text_box_at(dl, 1, 120, 30), 6u);
  EXPECT_FALSE(header_footer_text_box_at(dl, 3, 120, 30));
}

TEST(Lookup, StoryUnderAPoint) {
  auto pl = lt::laid("body text", 400);
  auto box = lt::laid("box text", 100);
  auto dl = pages(1);
  dl.pages[0].items = {lt::lines(pl, Path{0}, 72, 100), lt::lines(box, Path{0}, 300, 300, StoryRef::part(5)),
                       lt::object({295, 295, 110, 40}, Path{0}, 0, 5),
                       lt::object({60, 95, 40, 40}, Path{0}, 3, 6, doc::Wrap::behindText)};
  EXPECT_EQ(story_at(dl, 0, 300, 305), StoryRef::part(5));
  EXPECT_EQ(story_at(dl, 0, 80, 103), StoryRef::body());  // the text wins over a box behind it
  EXPECT_EQ(story_at(dl, 0, 65, 130), StoryRef::part(6));
  EXPECT_FALSE(story_at(dl, 0, 500, 700));
}

TEST(Lookup, HeaderAndFooterZones) {
  auto dl = pages(1);
  dl.pages[0].footer = 9;
  EXPECT_EQ(header_footer_zone(dl, 0, 30), (Zone{std::nullopt, false}));
  EXPECT_EQ(header_footer_zone(dl, 0, 780), (Zone{9, true}));
  EXPECT_FALSE(header_footer_zone(dl, 0, 72));
  EXPECT_FALSE(header_footer_zone(dl, 0, 720));
  EXPECT_FALSE(header_footer_zone(dl, 0, NAN));
  EXPECT_FALSE(header_footer_zone(dl, 1, 30));
}

TEST(Lookup, EquationPlaces) {
  // A paragraph whose only cluster is an equation 20 wide.
  auto pl = std::make_shared<para::ParaLayout>();
  para::Cluster c;
  c.start = 0;
  c.end = 3;
  c.kind = para::ClKind::obj(0);
  pl->clusters = {c};
  para::Line l;
  l.c0 = 0;
  l.c1 = 1;
  l.xs = {5, 25};
  l.start = 0;
  l.stop = 3;
  l.top = 2;
  l.height = 12;
  l.baseline = 11;
  l.right = 25;
  pl->lines = {l};
  auto m = std::make_shared<math::MathLayout>();
  m->width = 20;
  m->ascent = 8;
  m->descent = 3;
  pl->maths = {{0, m}};
  auto dl = pages(1);
  dl.pages[0].items = {lt::lines(pl, Path{0}, 100, 200)};
  lt::index(dl);
  auto g = equation_geom(dl, doc::Pos::body(0, 0), 0);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->origin, (Point{105, 209}));
  EXPECT_EQ(g->math, m);
  EXPECT_FALSE(equation_geom(dl, doc::Pos::body(0, 1), 0));
  // The equations cannot place a point inside themselves in this build.
  EXPECT_FALSE(equation_hit(dl, 0, 110, 205, StoryRef::body()));
}

TEST(Lookup, OutlineSymbols) {
  auto heading = lt::laid("Heading", 400, false, 5);
  ASSERT_LT(heading->lines[0].height, 8);
  auto dl = pages(1);
  dl.pages[0].items = {lt::lines(heading, Path{4}, 100, 100), lt::lines(heading, Path{5, 0, 0, 0}, 100, 200)};
  EXPECT_EQ(outline::outline_symbol_at(dl, 0, 90, 107.5f), 4u);  // 8 points tall
  EXPECT_FALSE(outline::outline_symbol_at(dl, 0, 90, 108.5f));
  EXPECT_FALSE(outline::outline_symbol_at(dl, 0, 83, 102));
  EXPECT_FALSE(outline::outline_symbol_at(dl, 0, 90, 202));  // not a top-level paragraph
  EXPECT_FALSE(outline::outline_symbol_at(dl, 2, 90, 102));
}
