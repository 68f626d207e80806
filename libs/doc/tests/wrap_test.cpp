#include <gtest/gtest.h>

#include <cmath>

#include "doc/wrap.h"

using namespace folimo::doc;
using namespace folimo::doc::wrap;

TEST(Wrap, ConvexHull) {
  struct Case {
    std::vector<Point> in, want;
  } cases[] = {
      {{}, {}},
      {{{5, 5}}, {{5, 5}}},
      {{{2, 2}, {2, 2}, {1, 1}}, {{1, 1}, {2, 2}}},
      {{{10, 10}, {0, 0}, {5, 5}, {0, 10}, {10, 0}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {{{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {2, 2}}},
      {{{0, 0}, {4, 0}, {2, 0}, {4, 4}}, {{0, 0}, {4, 0}, {4, 4}}},
  };
  for (const auto& c : cases) EXPECT_EQ(convex_hull(c.in), c.want);
}

TEST(Wrap, SimplifyConvex) {
  std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (size_t limit : {0, 1, 2, 3}) EXPECT_EQ(simplify_convex(square, limit).size(), 3u) << limit;
  EXPECT_EQ(simplify_convex(square, 9), square);
  // A regular octagon loses every other vertex, the first one on ties first.
  std::vector<Point> octagon{{3, 0}, {7, 0}, {10, 3}, {10, 7}, {7, 10}, {3, 10}, {0, 7}, {0, 3}};
  auto four = simplify_convex(octagon, 4);
  EXPECT_EQ(four.size(), 4u);
  // A vertex nearly on the line of its neighbours goes first.
  EXPECT_EQ(simplify_convex({{0, 0}, {5, 1}, {10, 0}, {10, 10}, {0, 10}}, 4),
            (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

TEST(Wrap, AlphaOutline) {
  EXPECT_EQ(alpha_outline(4, 4, [](uint32_t, uint32_t) { return true; }), std::nullopt);
  EXPECT_EQ(alpha_outline(4, 4, [](uint32_t, uint32_t) { return false; }), std::nullopt);
  auto one = alpha_outline(10, 10, [](uint32_t x, uint32_t y) { return x == 2 && y == 3; });
  ASSERT_TRUE(one);
  std::vector<UnitPoint> want{{0.2f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.4f}, {0.2f, 0.4f}};
  EXPECT_EQ(*one, want);
  // Every row full but one: not the whole frame.
  EXPECT_TRUE(alpha_outline(3, 3, [](uint32_t, uint32_t y) { return y != 1; }));
  // Zero sizes count as one cell; the grid is capped at 1024 a side.
  EXPECT_EQ(alpha_outline(0, 0, [](uint32_t, uint32_t) { return true; }), std::nullopt);
  uint32_t widest = 0;
  auto big = alpha_outline(5000, 2, [&](uint32_t x, uint32_t y) {
    widest = std::max(widest, x);
    return y == 0 && x < 10;
  });
  EXPECT_EQ(widest, kMaxGrid - 1);
  ASSERT_TRUE(big);
  EXPECT_LE(big->size(), kMaxContour);
  // A disc on a fine grid is reduced to at most 64 points.
  auto disc = alpha_outline(500, 500, [](uint32_t x, uint32_t y) {
    float dx = float(x) - 250, dy = float(y) - 250;
    return dx * dx + dy * dy < 200 * 200;
  });
  ASSERT_TRUE(disc);
  EXPECT_EQ(disc->size(), kMaxContour);
}

TEST(Wrap, ShapeOutlines) {
  auto rr = shape_outline(ShapeKind::roundedRectangle, std::nullopt, 200, 100);
  ASSERT_TRUE(rr);
  ASSERT_EQ(rr->size(), 28u);
  // First corner arc starts at angle 0 from its centre (1 - rx, 1 - ry).
  EXPECT_NEAR((*rr)[0].first, 1.0f, 1e-6);
  EXPECT_NEAR((*rr)[0].second, 1 - 0.16f, 1e-6);
  EXPECT_NEAR((*rr)[6].first, 1 - 0.08f, 1e-6);
  EXPECT_NEAR((*rr)[6].second, 1.0f, 1e-6);
  auto capped = shape_outline(ShapeKind::roundedRectangle, 80000, 200, 100);
  EXPECT_NEAR((*capped)[6].first, 1 - 0.25f, 1e-6);  // radius 50 of 200
  auto flat = shape_outline(ShapeKind::roundedRectangle, std::nullopt, 0, NAN);
  EXPECT_EQ((*flat)[0], (UnitPoint{1, 1}));

  auto head = [](float w, float h) { return (*shape_outline(ShapeKind::arrow, std::nullopt, w, h))[1].first; };
  EXPECT_FLOAT_EQ(head(100, 100), 0.5f);
  EXPECT_FLOAT_EQ(head(0, 100), 0.5f);
  EXPECT_FLOAT_EQ(head(400, 100), 0.875f);
  EXPECT_FLOAT_EQ(head(10, 100), 0.0f);

  struct Count {
    ShapeKind kind;
    size_t points;
  } counts[] = {{ShapeKind::ellipse, 48},      {ShapeKind::flowchartOr, 48}, {ShapeKind::triangle, 3},
                {ShapeKind::rightTriangle, 3}, {ShapeKind::diamond, 4},      {ShapeKind::arrow, 7},
                {ShapeKind::star, 10},         {ShapeKind::heart, 40}};
  for (auto [kind, n] : counts) EXPECT_EQ(shape_outline(kind, std::nullopt, 50, 50)->size(), n);
  for (auto kind : {ShapeKind::rectangle, ShapeKind::line, ShapeKind::textBox, ShapeKind::freeform,
                    ShapeKind::straightConnector, ShapeKind::elbowConnector, ShapeKind::curvedConnector})
    EXPECT_EQ(shape_outline(kind, std::nullopt, 50, 50), std::nullopt);
  auto heart = *shape_outline(ShapeKind::heart, std::nullopt, 50, 50);
  EXPECT_EQ(heart[0], (UnitPoint{0.5f, 0.3f}));
  EXPECT_EQ(heart[10], (UnitPoint{0, 0.3f}));
  EXPECT_EQ(heart[20], (UnitPoint{0.5f, 1}));
}
