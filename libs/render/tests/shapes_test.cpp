#include <gtest/gtest.h>

#include <cmath>

#include "golden.h"
#include "render/shapes.h"

using namespace folimo::render;
using folimo::doc::ShapeKind;
using K = folimo::fonts::PathEl::Kind;

namespace {
std::vector<Point> points(const Path& p) {
  std::vector<Point> out;
  for (const auto& el : p)
    if (el.kind == K::MoveTo || el.kind == K::LineTo) out.push_back(el.p[0]);
  return out;
}
// Largest distance of the curve points from the ellipse, sampled.
double ellipse_error(const Path& p, double cx, double cy, double rx, double ry) {
  double worst = 0;
  Point cur{};
  for (const auto& el : p) {
    if (el.kind == K::MoveTo) cur = el.p[0];
    if (el.kind != K::CubicTo) continue;
    for (int i = 0; i <= 20; ++i) {
      double t = i / 20.0, u = 1 - t;
      double x = u * u * u * cur.x + 3 * u * u * t * el.p[0].x + 3 * u * t * t * el.p[1].x + t * t * t * el.p[2].x;
      double y = u * u * u * cur.y + 3 * u * u * t * el.p[0].y + 3 * u * t * t * el.p[1].y + t * t * t * el.p[2].y;
      double a = std::atan2((y - cy) / ry, (x - cx) / rx);
      worst = std::max(worst, std::hypot(x - cx - rx * std::cos(a), y - cy - ry * std::sin(a)));
    }
    cur = el.p[2];
  }
  return worst;
}
}  // namespace

TEST(ShapePath, PolygonsFollowTheirCorners) {
  auto rect = shape_path(ShapeKind::rectangle, 100, 50, 10, 20, std::nullopt);  // not normalised
  EXPECT_EQ(points(rect), (std::vector<Point>{{100, 50}, {10, 50}, {10, 20}, {100, 20}}));
  EXPECT_EQ(rect.back().kind, K::Close);
  auto line = shape_path(ShapeKind::line, 10, 50, 100, 20, std::nullopt);
  EXPECT_EQ(points(line), (std::vector<Point>{{10, 50}, {100, 20}}));
  EXPECT_NE(line.back().kind, K::Close);
  auto arrow = shape_path(ShapeKind::arrow, 0, 0, 100, 20, std::nullopt);
  EXPECT_EQ(points(arrow), (std::vector<Point>{{0, 6}, {90, 6}, {90, 0}, {100, 10}, {90, 20}, {90, 14}, {0, 14}}));
  auto star = points(shape_path(ShapeKind::star, 0, 0, 100, 100, std::nullopt));
  ASSERT_EQ(star.size(), 10u);
  EXPECT_NEAR(star[0].x, 50, 1e-9);
  EXPECT_NEAR(star[0].y, 0, 1e-9);
  EXPECT_NEAR(std::hypot(star[1].x - 50, star[1].y - 50), 20, 1e-9);
}

TEST(ShapePath, CurvesStayWithinTolerance) {
  auto e = shape_path(ShapeKind::ellipse, 0, 0, 2000, 600, std::nullopt);
  EXPECT_LE(ellipse_error(e, 1000, 300, 1000, 300), 0.1);
  EXPECT_EQ(e.front().kind, K::MoveTo);
  EXPECT_NE(e.back().kind, K::Close);
  EXPECT_NEAR(e.back().p[2].x, e.front().p[0].x, 1e-9);
  auto orr = shape_path(ShapeKind::flowchartOr, 0, 0, 10, 10, std::nullopt);
  EXPECT_EQ(std::count_if(orr.begin(), orr.end(), [](auto& el) { return el.kind == K::MoveTo; }), 3);
}

TEST(ShapePath, RoundedCornerRadius) {
  // Adjustment 80000 is capped at half: radius half the shorter side.
  auto capped = shape_path(ShapeKind::roundedRectangle, 0, 0, 100, 40, 80000u);
  EXPECT_EQ(capped.front().p[0], (Point{20, 0}));
  auto plain = shape_path(ShapeKind::roundedRectangle, 0, 0, 100, 50, std::nullopt);
  EXPECT_EQ(plain.front().p[0], (Point{8, 0}));
  // A reversed box is normalised.
  auto reversed = shape_path(ShapeKind::roundedRectangle, 100, 50, 0, 0, std::nullopt);
  EXPECT_EQ(reversed.front().p[0], (Point{0, 0}));  // w, h negative: radius 0
  EXPECT_EQ(points(reversed).size(), 4u);
}

TEST(ShapePath, WindingTellsInsideFromOutside) {
  auto star = shape_path(ShapeKind::star, 0, 0, 100, 100, std::nullopt);
  EXPECT_NE(winding(star, 50, 50), 0);
  EXPECT_EQ(winding(star, 12, 20), 0);  // between two arms
  auto heart = shape_path(ShapeKind::heart, 0, 0, 100, 100, std::nullopt);
  EXPECT_NE(winding(heart, 50, 60), 0);
  EXPECT_EQ(winding(heart, 50, 5), 0);
}

TEST(ShapePath, GoldenOfEveryKind) {
  Canvas c(16 * 24, 24, 0);
  c.set_stroke(Stroke{1, Join::Round, Cap::Round, 4, {}, 0});
  for (int k = 0; k < 16; ++k) {
    auto kind = ShapeKind(k);
    auto p = shape_path(kind, k * 24 + 3, 3, k * 24 + 21, 21, std::nullopt);
    c.set_paint(Color{0.2, 0.4, 0.8, 1});
    c.fill_path(p);
    c.set_paint(Color{0, 0, 0, 1});
    c.stroke_path(p);
  }
  EXPECT_TRUE(render_test::matches_golden(c.finish(), "shapes"));
}

namespace {
using folimo::layout::display::Draw;
Draw rect(float x, float y, float w, float h, folimo::doc::Rgb c, float alpha = 1) {
  return Draw(Draw::Fill{{x, y, w, h}, alpha, c, false});
}
}  // namespace

TEST(Background, BlendsFillsUnderThePoint) {
  auto doc = folimo::doc::Document::make();
  doc.settings.pageColor = folimo::doc::Rgb{0, 0, 0};
  RenderOptions o;
  std::vector<Draw> list = {rect(0, 0, 10, 10, {255, 255, 255}, 0.5f)};
  EXPECT_EQ(background_over(doc, list, o, 10, 10), (Rgb{128, 128, 128}));  // edge included, 127.5 rounds up
  EXPECT_EQ(background_over(doc, list, o, 10.5f, 10), (Rgb{0, 0, 0}));
  EXPECT_EQ(background_over(doc, list, o, NAN, 1), (Rgb{0, 0, 0}));
  // A star fills its arms, not the space between them.
  std::vector<Draw> star = {
      Draw(Draw::Shape{{}, std::nullopt, Rgb{0, 0, 255}, std::nullopt, {0, 0, 100, 100}, 1, ShapeKind::star})};
  EXPECT_EQ(background_over(doc, star, o, 50, 50), (Rgb{0, 0, 255}));
  EXPECT_EQ(background_over(doc, star, o, 12, 20), (Rgb{0, 0, 0}));
  // Nesting deeper than 16 groups is ignored; clips only count around the point.
  Draw deep = rect(0, 0, 100, 100, {255, 0, 0});
  for (int i = 0; i < 20; ++i) deep = Draw(Draw::Group{"", {deep}, 0});
  EXPECT_EQ(background_over(doc, {&deep, 1}, o, 5, 5), (Rgb{0, 0, 0}));
  Draw shallow = rect(0, 0, 100, 100, {255, 0, 0});
  for (int i = 0; i < 16; ++i) shallow = Draw(Draw::Group{"", {shallow}, 0});
  EXPECT_EQ(background_over(doc, {&shallow, 1}, o, 5, 5), (Rgb{255, 0, 0}));
  Draw clip(Draw::Clip{{rect(0, 0, 100, 100, {0, 255, 0})}, {0, 0, 10, 10}});
  EXPECT_EQ(background_over(doc, {&clip, 1}, o, 5, 5), (Rgb{0, 255, 0}));
  EXPECT_EQ(background_over(doc, {&clip, 1}, o, 50, 50), (Rgb{0, 0, 0}));
  // Dark pages map the page colour and every fill through the ink rule.
  o.dark = true;
  doc.settings.pageColor.reset();
  EXPECT_EQ(background_over(doc, {}, o, 5, 5), (Rgb{0x33, 0x33, 0x33}));
  EXPECT_EQ(background_over(doc, list, o, 5, 5), (Rgb{0x33, 0x33, 0x33}));
}
