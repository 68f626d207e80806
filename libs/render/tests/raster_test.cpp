#include <gtest/gtest.h>

#include <cmath>

#include "golden.h"
#include "image/image.h"
#include "render/raster.h"

using namespace folimo::render;
using render_test::px;

TEST(Rendered, PngUnpremultipliesAndPads) {
  Rendered r{{64, 0, 0, 128, 200, 0, 0, 100, 10, 20, 30, 255}, 2, 2};  // 12 bytes for 4 pixels
  auto img = folimo::image::decode(r.to_png());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 2u);
  EXPECT_EQ(img->height, 2u);
  std::vector<uint8_t> want = {128, 0, 0, 128, 255, 0, 0, 100, 10, 20, 30, 255, 0, 0, 0, 0};
  EXPECT_EQ(img->rgba, want);
  EXPECT_EQ(r.rgba.size(), 12u);  // the image itself is untouched
}

TEST(Rendered, PngOfOpaqueImageKeepsBytesAndEmptyOnBadSize) {
  Rendered r;
  r.width = r.height = 3;
  for (int i = 0; i < 9; ++i) r.rgba.insert(r.rgba.end(), {uint8_t(i * 20), uint8_t(255 - i), 7, 255});
  auto img = folimo::image::decode(r.to_png());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->rgba, r.rgba);
  EXPECT_TRUE((Rendered{{}, 0, 5}.to_png().empty()));
  EXPECT_TRUE((Rendered{{}, 0xFFFFFFFF, 0xFFFFFFFF}.to_png().empty()));
}

TEST(Workers, CountRule) {
  EXPECT_EQ(workers_for(0), 2u);
  EXPECT_EQ(workers_for(1), 1u);
  EXPECT_EQ(workers_for(2), 1u);
  EXPECT_EQ(workers_for(4), 3u);
  EXPECT_EQ(workers_for(16), 8u);
  EXPECT_GE(default_workers(), 1u);
  EXPECT_LE(default_workers(), 8u);
}

namespace {
void expect_covers(const std::vector<Tile>& tiles, uint32_t w, uint32_t h) {
  uint64_t area = 0;
  for (const auto& t : tiles) {
    EXPECT_LE(t.width, kMaxSurfaceSide);
    EXPECT_LE(t.height, kMaxSurfaceSide);
    EXPECT_LE(t.x + t.width, w);
    EXPECT_LE(t.y + t.height, h);
    area += uint64_t(t.width) * t.height;
  }
  EXPECT_EQ(area, uint64_t(w) * h);
}
}  // namespace

TEST(Workers, BandsAndTilesCoverTheImage) {
  auto one = plan_tiles(1224, 1584, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (Tile{0, 0, 1224, 1584}));
  auto eight = plan_tiles(1224, 1584, 8);
  EXPECT_EQ(eight.size(), 16u);
  expect_covers(eight, 1224, 1584);
  for (const auto& t : eight) EXPECT_EQ(t.width, 1224u);
  // Beyond a surface's reach the image is cut into columns and rows of tiles.
  auto wide = plan_tiles(40000, 10, 1);
  EXPECT_EQ(wide.size(), 2u);
  expect_covers(wide, 40000, 10);
  auto huge = plan_tiles(70000, 70000, 3);
  expect_covers(huge, 70000, 70000);
  EXPECT_GE(huge.size(), 9u);
  EXPECT_EQ(plan_tiles(5, 3, 8).size(), 1u);
}

TEST(Canvas, BandsGiveTheSameImageAsOneSurface) {
  auto paint = [](unsigned workers) {
    Canvas c(200, 300, workers);
    c.set_transform(Transform::scale(2, 2));
    c.set_paint(Color{1, 0, 0, 1});
    c.fill_rect(10, 10, 90, 140);
    c.set_paint(LinearPaint{{0, 0}, {100, 0}, {{0, {0, 0, 1, 1}}, {1, {0, 1, 0, 0.5}}}, Extend::Pad});
    Path tri = {{folimo::fonts::PathEl::Kind::MoveTo, {{50, 5}}},
                {folimo::fonts::PathEl::Kind::LineTo, {{95, 145}}},
                {folimo::fonts::PathEl::Kind::LineTo, {{5, 145}}},
                {folimo::fonts::PathEl::Kind::Close, {}}};
    c.push_layer(rect_path(0, 0, 100, 80), 0.5);
    c.fill_path(tri);
    c.pop_layer();
    c.set_stroke(Stroke{3, Join::Round, Cap::Round, 4, {6, 3}, 0});
    c.set_paint(Color{0, 0, 0, 1});
    c.stroke_path(tri);
    return c.finish();
  };
  Rendered a = paint(1), b = paint(8);
  ASSERT_EQ(a.rgba.size(), 200u * 300 * 4);
  EXPECT_EQ(a.rgba, b.rgba);
  EXPECT_EQ(px(a, 100, 250), (std::array<int, 4>{255, 0, 0, 255}));  // red rect, below the layer's clip
  EXPECT_EQ(px(a, 0, 299), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_TRUE(render_test::matches_golden(a, "canvas_basic"));
}

TEST(Canvas, LayersBalanceAndOpacity) {
  Canvas c(10, 10, 0);
  c.set_paint(Color{1, 1, 1, 1});
  c.push_layer(std::nullopt, 0.5);
  c.push_layer(std::nullopt, 1.0);
  c.fill_rect(0, 0, 10, 10);
  EXPECT_EQ(c.open_layers(), 2u);
  auto r = c.finish();  // closes what is open
  EXPECT_EQ(px(r, 5, 5), (std::array<int, 4>{128, 128, 128, 128}));
}

TEST(Canvas, SweepGradientTurnsAroundTheCentre) {
  Canvas c(64, 64, 0);
  c.set_paint(SweepPaint{{32, 32}, 0, 2 * M_PI, {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}}, Extend::Pad});
  c.fill_rect(0, 0, 64, 64);
  auto r = c.finish();
  auto right_below = px(r, 60, 34);  // just past angle 0: red
  auto right_above = px(r, 60, 30);  // just before a full turn: blue
  EXPECT_GT(right_below[0], 200);
  EXPECT_GT(right_above[2], 200);
  auto left = px(r, 2, 32);  // half way
  EXPECT_NEAR(left[0], 128, 20);
  EXPECT_NEAR(left[2], 128, 20);
}

TEST(Canvas, ImagePaintMapsPixmapPixels) {
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0};
  auto pm = Pixmap::from_straight_rgba(2, 2, rgba);
  ASSERT_TRUE(pm);
  Canvas c(20, 20, 0);
  c.set_paint(ImagePaint{std::make_shared<const Pixmap>(std::move(*pm)), Transform::scale(10, 10), false, 1});
  c.fill_rect(0, 0, 20, 20);
  auto r = c.finish();
  EXPECT_EQ(px(r, 2, 2), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(px(r, 17, 2), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(px(r, 2, 17), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(px(r, 17, 17)[3], 0);
}

TEST(Canvas, NonFiniteGeometryPaintsNothing) {
  Canvas c(10, 10, 0);
  c.fill_rect(NAN, 0, 10, 10);
  c.set_transform(Transform{INFINITY, 0, 0, 1, 0, 0});
  c.fill_rect(0, 0, 10, 10);
  auto r = c.finish();
  for (uint8_t b : r.rgba) ASSERT_EQ(b, 0);
}

TEST(Canvas, PixmapsWiderThanASurfaceAreReduced) {
  std::vector<uint8_t> rgba(40000 * 4);
  for (size_t x = 0; x < 40000; ++x) {
    rgba[x * 4] = x < 20000 ? 255 : 0;
    rgba[x * 4 + 2] = x < 20000 ? 0 : 255;
    rgba[x * 4 + 3] = 255;
  }
  auto pm = std::make_shared<const Pixmap>(*Pixmap::from_straight_rgba(40000, 1, rgba));
  EXPECT_LE(pm->fitting().width(), kMaxSurfaceSide);
  Canvas c(100, 4, 0);
  c.set_paint(ImagePaint{pm, Transform::scale(100.0 / 40000, 4), false, 1});
  c.fill_rect(0, 0, 100, 4);
  auto r = c.finish();
  EXPECT_EQ(px(r, 10, 2), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(px(r, 90, 2), (std::array<int, 4>{0, 0, 255, 255}));
}
