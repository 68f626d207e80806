#include <gtest/gtest.h>

#include <cmath>

#include "fonts/word.h"
#include "layout/display/curve.h"
#include "layout/display/draw.h"

using namespace folimo::layout::display;

TEST(DisplayDraw, KindsKeepTheirIndexOrder) {
  auto face = folimo::fonts::word::resolve("DejaVu Sans", false, false).face;
  EXPECT_EQ(Draw(Draw::Glyphs{.face = face}).kind(), 0u);
  EXPECT_EQ(Draw(Draw::Fill{}).kind(), 1u);
  EXPECT_EQ(Draw(Draw::Line{}).kind(), 2u);
  EXPECT_EQ(Draw(Draw::Image{}).kind(), 3u);
  EXPECT_EQ(Draw(Draw::Shape{}).kind(), 4u);
  EXPECT_EQ(Draw(Draw::Polyline{}).kind(), 5u);
  EXPECT_EQ(Draw(Draw::Path{}).kind(), 6u);
  EXPECT_EQ(Draw(Draw::Group{}).kind(), 7u);
  EXPECT_EQ(Draw(Draw::Mark{}).kind(), 8u);
  EXPECT_EQ(Draw(Draw::Turned{}).kind(), 9u);
  EXPECT_EQ(Draw(Draw::Spun{}).kind(), 10u);
  EXPECT_EQ(Draw(Draw::Clip{}).kind(), 11u);
  EXPECT_EQ(Draw(Draw::ArtText{}).kind(), 12u);
  EXPECT_EQ(Draw(Draw::Label{}).kind(), 13u);
}

TEST(DisplayDraw, NestedListsCompareAndCopyDeeply) {
  Draw inner = Draw::Fill{{1, 2, 3, 4}, 1, {}, false};
  Draw a = Draw::Clip{{inner, Draw::Group{"alt", {inner}, 1}}, {0, 0, 10, 10}};
  Draw b = a;
  EXPECT_EQ(a, b);
  b.children()->at(1).children()->at(0).as<Draw::Fill>()->alpha = 0.5f;
  EXPECT_NE(a, b);
  EXPECT_EQ(Draw(Draw::Line{}).children(), nullptr);
}

TEST(DisplayGlyphSource, SubsetAndSlicePickPerGlyphEntries) {
  GlyphSource s;
  s.path = {3};
  s.base_y = 7;
  s.ranges = {{0, 1}, {1, 2}, {2, 4}};
  s.marks = {0, 1};
  s.extents = {{0, 1}, {1, 2}, {2, 3}};
  GlyphSource sub = s.subset({2, 0, 5});
  EXPECT_EQ(sub.path, s.path);
  EXPECT_EQ(sub.base_y, 7);
  EXPECT_EQ(sub.ranges, (std::vector<ByteRange>{{2, 4}, {0, 1}, {0, 0}}));
  EXPECT_EQ(sub.marks, (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(sub.extents[0], (std::pair<float, float>{2, 3}));
  EXPECT_EQ(sub.extents[2], (std::pair<float, float>{0, 0}));
  EXPECT_EQ(s.slice(1, 10).ranges, (std::vector<ByteRange>{{1, 2}, {2, 4}}));
  EXPECT_EQ(s.slice(1, 10).marks, (std::vector<uint8_t>{1, 0}));
  EXPECT_TRUE(s.slice(3, 5).ranges.empty());
}

TEST(DisplayCurve, BoundsAreTightAroundCurves) {
  using namespace curve;
  Path p = {move_to(0, 0), quad_to({5, 10}, {10, 0}), close()};
  auto b = bounds(p);
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->y1, 5);  // the control point at 10 is not reached
  EXPECT_DOUBLE_EQ(b->x1, 10);
  Path c = {move_to(0, 0), cubic_to({0, -10}, {10, -10}, {10, 0})};
  auto cb = bounds(c);
  ASSERT_TRUE(cb);
  EXPECT_NEAR(cb->y0, -7.5, 1e-9);
  EXPECT_FALSE(bounds({}));
}

TEST(DisplayCurve, FlatteningStaysWithinTolerance) {
  using namespace curve;
  // A quarter circle of radius 100 as a cubic.
  double k = 55.228474983;
  Path p = {move_to(100, 0), cubic_to({100, k}, {k, 100}, {0, 100}), close()};
  Path f = flatten(p, 0.05);
  ASSERT_GT(f.size(), 4u);
  EXPECT_EQ(f.front().kind, PathEl::Kind::MoveTo);
  EXPECT_EQ(f.back().kind, PathEl::Kind::Close);
  for (size_t i = 1; i + 1 < f.size(); ++i) {
    ASSERT_EQ(f[i].kind, PathEl::Kind::LineTo);
    // Midpoints of the chords stay near the circle.
    Point a = f[i - 1].p[0], b = f[i].p[0];
    double r = std::hypot((a.x + b.x) / 2, (a.y + b.y) / 2);
    EXPECT_GT(r, 100 - 0.1);
  }
  EXPECT_EQ(f[f.size() - 2].p[0], (Point{0, 100}));
}
