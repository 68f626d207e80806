#include <gtest/gtest.h>

#include <cmath>

#include "fonts/word.h"
#include "layout/display/curve.h"
#include "layout/display/wordart.h"

using namespace folimo::layout::display;
using namespace folimo::layout::display::wordart;
namespace doc = folimo::doc;

namespace {

doc::TextWarp warp(std::string name, std::optional<int64_t> adj = std::nullopt) {
  doc::TextWarp w;
  w.preset = std::move(name);
  if (adj) w.adj.push_back({"adj", *adj});
  return w;
}

CurvePath square(double x0, double y0, double x1, double y1) {
  return {curve::move_to(x0, y0), curve::line_to(x1, y0), curve::line_to(x1, y1), curve::line_to(x0, y1),
          curve::close()};
}

}  // namespace

TEST(DisplayWarp, EnvelopeAdjustmentsAndBands) {
  auto w = Warp::make(warp("textWave1"), 0, 0, 100, 100, 1);
  ASSERT_TRUE(w);
  EXPECT_FLOAT_EQ(w->adj(), 0.125f);
  EXPECT_NEAR(w->map(0.25f, 0).second, 0, 1e-4);
  EXPECT_NEAR(w->map(0.25f, 1).second, 75, 1e-4);
  EXPECT_NEAR(w->map(0.75f, 0).second, 25, 1e-4);
  EXPECT_NEAR(w->map(0.75f, 1).second, 100, 1e-4);
  struct Case {
    int64_t adj;
    float want;
  } cases[] = {{50000, 0.5f}, {200000, 0.9f}, {-5, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Warp::make(warp("textSlantUp", c.adj), 0, 0, 10, 10, 1)->adj(), c.want);
}

TEST(DisplayWarp, RefusedBoxesAndPresets) {
  EXPECT_FALSE(Warp::make(warp("textWave1"), 0, 0, 0.4f, 10, 1));
  EXPECT_FALSE(Warp::make(warp("textWave1"), 0, 0, INFINITY, 10, 1));
  EXPECT_FALSE(Warp::make(warp("textWave1"), 0, 0, 10, NAN, 1));
  EXPECT_FALSE(Warp::make(warp("textPlain"), 0, 0, 10, 10, 1));
  EXPECT_FALSE(Warp::make(warp("textNoShape"), 0, 0, 10, 10, 1));
}

TEST(DisplayWarp, ArchesAndRingThickness) {
  auto w = Warp::make(warp("textArchUp"), 0, 0, 200, 100, 0.01f);
  ASSERT_TRUE(w);
  EXPECT_FLOAT_EQ(w->thickness(), 0.08f);
  auto [lx, ly] = w->map(0, 0);
  auto [tx, ty] = w->map(0.5f, 0);
  auto [rx, ry] = w->map(1, 0);
  EXPECT_NEAR(lx, 0, 1e-3);
  EXPECT_NEAR(ly, 50, 1e-3);
  EXPECT_NEAR(tx, 100, 1e-3);
  EXPECT_NEAR(ty, 0, 1e-3);
  EXPECT_NEAR(rx, 200, 1e-3);
  EXPECT_NEAR(ry, 50, 1e-3);
  EXPECT_FLOAT_EQ(Warp::make(warp("textArchUp"), 0, 0, 10, 10, 100)->thickness(), 0.6f);
  EXPECT_FLOAT_EQ(Warp::make(warp("textArchUp"), 0, 0, 10, 10, NAN)->thickness(), 0.6f);
  EXPECT_NEAR(Warp::make(warp("textArchUp", 600000), 0, 0, 10, 10, 1)->sweep(), -10 * 0.017453292f, 1e-6);
  EXPECT_NEAR(Warp::make(warp("textArchUp", 30000), 0, 0, 10, 10, 1)->sweep(), -10 * 0.017453292f, 1e-6);
}

TEST(DisplayWarp, WarpPathSubdividesLongEdges) {
  auto w = Warp::make(warp("textSlantUp", 0), 0, 0, 1000, 10, 1);
  ASSERT_TRUE(w);
  CurvePath line = {curve::move_to(0, 0), curve::line_to(1000, 0)};
  auto out = warp_path(line, 0, 0, 192, 10, *w);  // step 2: 500 pieces capped at 256
  EXPECT_EQ(out.size(), 257u);
  EXPECT_EQ(out[0].kind, folimo::fonts::PathEl::Kind::MoveTo);
}

TEST(DisplayWarp, GlyphPathSkipsUnplacedGlyphs) {
  auto face = folimo::fonts::word::resolve("DejaVu Sans", false, false).face;
  uint32_t gid = face->glyph_for(U'H');
  auto p = glyph_path(*face, {{gid, 10, 20}, {gid, NAN, 20}}, false, 10);
  auto one = glyph_path(*face, {{gid, 10, 20}}, false, 10);
  EXPECT_EQ(p, one);
  ASSERT_FALSE(p.empty());
  auto b = curve::bounds(p);
  EXPECT_LT(b->y0, 20);  // above the baseline
  EXPECT_GE(b->x0, 10);
  auto it = glyph_path(*face, {{gid, 10, 20}}, true, 10);
  EXPECT_GT(curve::bounds(it)->x1, b->x1);  // leans right at the top
}

TEST(DisplayArtLayers, LayerOrderAndPaints) {
  CurvePath p = square(0, 0, 100, 20);
  doc::TextEffects fx;
  EXPECT_TRUE(art_layers({}, fx, {}, 1).empty());
  auto plain = art_layers(p, fx, Rgb{1, 2, 3}, 2);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(std::get<Solid>(plain[0].paint), (Solid{Rgb{1, 2, 3}, 1}));

  fx.fill = doc::TextFill{doc::TextFillNone{}};
  fx.outline = doc::TextOutline{Rgb{9, 9, 9}, 0.1f, 0};
  auto outlined = art_layers(p, fx, {}, NAN);
  ASSERT_EQ(outlined.size(), 1u);
  EXPECT_EQ(outlined[0].stroke, 0.25f);

  doc::Shadow sh;
  sh.distance = 500;
  sh.angle = NAN;
  sh.blur = 0;
  doc::TextEffects s;
  s.shadow = sh;
  auto shadowed = art_layers(p, s, {}, 1);
  ASSERT_EQ(shadowed.size(), 2u);
  auto b = curve::bounds(shadowed[0].path);
  EXPECT_GT(b->x0, 0);
  EXPECT_GT(b->y0, 0);

  doc::TextEffects g;
  g.fill = doc::TextFill{doc::TextFillGradient{{{0, Rgb{0, 0, 0}, 0}, {100, Rgb{255, 255, 255}, 0}}, 0}};
  auto grad = std::get<Gradient>(art_layers(p, g, {}, 1)[0].paint);
  EXPECT_EQ(grad.from, (std::pair<float, float>{0, 10}));
  EXPECT_EQ(grad.to, (std::pair<float, float>{100, 10}));

  doc::TextEffects r;
  r.reflection = doc::Reflection{0, 0, 0, 0};
  auto refl = art_layers(p, r, {}, 1);
  ASSERT_EQ(refl.size(), 2u);
  auto rg = std::get<Gradient>(refl[0].paint);
  EXPECT_NEAR(rg.to.second - rg.from.second, 0.2f, 1e-5);
}
