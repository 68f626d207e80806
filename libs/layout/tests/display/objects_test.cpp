#include <gtest/gtest.h>

#include <cmath>

#include "fonts/word.h"
#include "layout/display/inline_rect.h"
#include "layout/display/objects.h"
#include "layout/display/spin.h"

using namespace folimo::layout::display;
namespace doc = folimo::doc;
namespace ps = folimo::doc::path_seg;

namespace {

const Rgb kRed{0xFF, 0, 0};

std::vector<std::pair<float, float>> points(const Draw& d) {
  std::vector<std::pair<float, float>> out;
  for (auto& s : d.as<Draw::Path>()->segs) {
    if (auto* m = std::get_if<ps::Move>(&s)) out.emplace_back(m->x, m->y);
    if (auto* l = std::get_if<ps::Line>(&s)) out.emplace_back(l->x, l->y);
  }
  return out;
}

doc::ShapeExtra arrows(bool start, bool end) {
  doc::ShapeExtra e;
  e.arrowStart = start;
  e.arrowEnd = end;
  return e;
}

}  // namespace

TEST(DisplayObjects, StraightConnectorArrowheadsAtBothEnds) {
  DrawList out;
  shape_draws({10, 20, 100, 0}, doc::ShapeKind::straightConnector, std::nullopt, kRed, {}, nullptr, 1,
              arrows(true, true), false, out);
  ASSERT_EQ(out.size(), 3u);
  ASSERT_TRUE(out[0].is<Draw::Path>());
  auto start = points(out[1]);
  auto end = points(out[2]);
  EXPECT_EQ(start[0], (std::pair<float, float>{10, 20}));
  EXPECT_FLOAT_EQ(start[1].first, 17);  // length 7, pointing back
  EXPECT_FLOAT_EQ(start[1].second, 20 - 3.15f);
  EXPECT_EQ(end[0], (std::pair<float, float>{110, 20}));
  EXPECT_FLOAT_EQ(end[1].first, 103);
  EXPECT_EQ(out[1].as<Draw::Path>()->fill, kRed);
  EXPECT_FALSE(out[1].as<Draw::Path>()->stroke);
}

TEST(DisplayObjects, LineArrowheadsFollowTheDrawnDiagonal) {
  // The line kind is drawn from the top-left to the bottom-right corner; its
  // arrowheads sit on those ends and point along that line.
  struct Case {
    Rect rect;
    std::pair<float, float> start_tip, end_tip;
  } cases[] = {
      {{0, 0, 30, 40}, {0, 0}, {30, 40}},
      {{5, 5, 0, 50}, {5, 5}, {5, 55}},
      {{0, 0, 80, 0}, {0, 0}, {80, 0}},
  };
  for (const Case& c : cases) {
    DrawList out;
    shape_draws(c.rect, doc::ShapeKind::line, std::nullopt, kRed, {}, nullptr, 2, arrows(true, true), false, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(out[0].is<Draw::Shape>());
    EXPECT_FALSE(out[0].as<Draw::Shape>()->fill);
    auto s = points(out[1]), e = points(out[2]);
    EXPECT_EQ(s[0], c.start_tip);
    EXPECT_EQ(e[0], c.end_tip);
    // The end arrowhead's base lies back along the line from its tip.
    float len = std::hypot(c.rect.w, c.rect.h);
    float bx = (e[1].first + e[2].first) / 2, by = (e[1].second + e[2].second) / 2;
    EXPECT_NEAR(bx, c.end_tip.first - 7 * c.rect.w / len, 1e-4);
    EXPECT_NEAR(by, c.end_tip.second - 7 * c.rect.h / len, 1e-4);
  }
}

TEST(DisplayObjects, ArrowheadLengthAndMissingStroke) {
  struct Case {
    float width, len;
  } cases[] = {{10, 35}, {500, 700}, {NAN, 7}, {0.1f, 7}};
  for (const Case& c : cases) {
    auto p = points(arrowhead(0, 0, 1, 0, kRed, c.width));
    EXPECT_FLOAT_EQ(p[1].first, -c.len) << c.width;
  }
  DrawList out;
  shape_draws({0, 0, 10, 10}, doc::ShapeKind::elbowConnector, std::nullopt, std::nullopt, {}, nullptr, 1,
              arrows(true, true), false, out);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_FALSE(path_arrowhead({{1, 1}, {1, 1}, {1, 1}}, kRed, 1));
  EXPECT_TRUE(path_arrowhead({{0, 0}, {4, 1}, {4, 1}}, kRed, 1));
}

TEST(DisplayObjects, ShadowKeepsItsPageDirection) {
  doc::Shadow sh;
  sh.angle = 45;
  doc::ShapeEffects fx;
  fx.shadow = sh;
  EXPECT_FLOAT_EQ(page_shadow(fx, {90, false, false}).shadow->angle, 315);
  EXPECT_FLOAT_EQ(page_shadow(fx, {0, false, false}).shadow->angle, 45);
  fx.shadow->rotWithShape = true;
  EXPECT_FLOAT_EQ(page_shadow(fx, {90, false, false}).shadow->angle, 45);
  Spin acc = compose({10, true, false}, {30, false, false});
  EXPECT_FLOAT_EQ(acc.deg, 340);
  EXPECT_TRUE(acc.flip_h);
}

TEST(DisplayObjects, GroupsScaleClampAndSkipHiddenChildren) {
  doc::obj::Group g;
  g.w = 100;
  g.h = 100;
  doc::obj::Shape wide;
  wide.w = 5000;
  wide.h = 10;
  doc::obj::Shape hidden = wide;
  hidden.float_.hidden = true;
  g.children.push_back({0, 0, doc::InlineObject{wide}});
  g.children.push_back({0, 0, doc::InlineObject{hidden}});
  DrawList out;
  object_draws(doc::InlineObject{g}, {0, 0, 100, 100}, {}, false, out, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0].as<Draw::Shape>()->rect.w, 4000);

  g.float_.rot = 360;
  g.canvas = doc::CanvasStyle{kRed, std::nullopt, 1};
  out.clear();
  object_draws(doc::InlineObject{g}, {0, 0, 100, 100}, {}, false, out, 1);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].as<Draw::Shape>()->fill, kRed);
  EXPECT_TRUE(out[1].is<Draw::Clip>());

  g.float_.rot = 0;
  g.float_.flipH = true;
  out.clear();
  object_draws(doc::InlineObject{g}, {0, 0, 100, 100}, {}, false, out, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].is<Draw::Spun>());
}

TEST(DisplayObjects, FreeformInkAndPolygons) {
  doc::Freeform ff;
  ff.w = 10;
  ff.h = 10;
  ff.ink = doc::InkTool::pen;
  ff.paths.push_back({{{0, 0}, {10, 10}}, false});
  DrawList out;
  shape_draws({0, 0, 20, 20}, doc::ShapeKind::freeform, std::nullopt, kRed, {}, &ff, 2, {}, true, out);
  EXPECT_TRUE(out.empty());
  shape_draws({0, 0, 20, 20}, doc::ShapeKind::freeform, std::nullopt, std::nullopt, {}, &ff, 2, {}, false, out);
  EXPECT_TRUE(out.empty());
  shape_draws({0, 0, 20, 20}, doc::ShapeKind::freeform, std::nullopt, kRed, {}, &ff, 2, {}, false, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].as<Draw::Polyline>()->points.back(), (std::pair<float, float>{20, 20}));

  ff.ink.reset();
  ff.paths.assign(300, {{{0, 0}, {5, 0}, {5, 5}}, true});
  out.clear();
  shape_draws({0, 0, 10, 10}, doc::ShapeKind::freeform, kRed, kRed, {}, &ff, 1, {}, false, out);
  EXPECT_EQ(out.size(), 256u);
  EXPECT_EQ(out[0].as<Draw::Path>()->fill, kRed);
}

TEST(DisplayObjects, GraphicItemsScaleIntoTheFrame) {
  doc::Graphic g;
  g.w = 50;
  g.h = 100;
  g.items.push_back(doc::graphic_item::Shape{{0, 0, 10, 10}, doc::ShapeKind::ellipse, kRed, std::nullopt, 2});
  doc::graphic_item::Path p;
  p.segs = {ps::Move{0, 0}, ps::Line{NAN, 1}, ps::Line{10, 10}, ps::Close{}, ps::Line{1, 1}};
  g.items.push_back(p);
  doc::graphic_item::Text t;
  t.rect = {0, 0, 50, 20};
  t.text = "Hi";
  t.size = 1000;
  t.align = doc::TextAlign::right;
  t.font = "DejaVu Sans";
  g.items.push_back(t);
  auto out = graphic_draws("DejaVu Sans", g, {100, 0, 100, 100}, 1);
  ASSERT_EQ(out.size(), 3u);
  auto* s = out[0].as<Draw::Shape>();
  EXPECT_EQ(s->rect, (Rect{100, 0, 20, 10}));
  EXPECT_FLOAT_EQ(s->stroke_width, 3);
  auto* path = out[1].as<Draw::Path>();
  ASSERT_EQ(path->segs.size(), 3u);  // the non-finite line and the line after close are dropped
  EXPECT_EQ(std::get<ps::Line>(path->segs[1]), (ps::Line{120, 10}));
  auto* run = out[2].as<Draw::Glyphs>();
  EXPECT_FLOAT_EQ(run->size, 400);
  EXPECT_EQ(run->text, "Hi");
}

TEST(DisplayObjects, SegPathKeepsOneElementPerSegment) {
  auto p = seg_path({ps::Move{1, 2}, ps::Cubic{1, 2, 3, 4, 5, 6}, ps::Line{7, 8}, ps::Close{}});
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[1].kind, folimo::fonts::PathEl::Kind::CubicTo);
  EXPECT_EQ(p[1].p[2], (folimo::fonts::Point{5, 6}));
  EXPECT_EQ(p[3].kind, folimo::fonts::PathEl::Kind::Close);
}

TEST(DisplayObjects, InlineRectTakesDistancesAndFitsRotation) {
  EXPECT_EQ(inline_rect(nullptr, 10, 50, 20, 30), (Rect{10, 20, 20, 30}));
  doc::obj::Image im;
  im.w = 40;
  im.h = 20;
  im.float_.dist = 2;
  im.float_.distTop = 3;
  im.float_.distBottom = 1;
  doc::InlineObject obj{im};
  EXPECT_EQ(inline_rect(&obj, 10, 50, 44, 24), (Rect{12, 29, 40, 20}));
  // Turned a quarter: the 40 x 20 picture is scaled by 20 / 20 into a 20-wide room.
  std::get<doc::obj::Image>(obj.v).float_ = {};
  std::get<doc::obj::Image>(obj.v).float_.rot = 90;
  Rect r = inline_rect(&obj, 0, 40, 20, 40);
  EXPECT_NEAR(r.w, 40, 1e-3);
  EXPECT_NEAR(r.h, 20, 1e-3);
  EXPECT_NEAR(r.x, -10, 1e-3);
  EXPECT_NEAR(r.y, 10, 1e-3);
  EXPECT_EQ(inline_rect(nullptr, NAN, 10, -5, 3), (Rect{0, 7, 0, 3}));
}
