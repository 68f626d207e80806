#include <gtest/gtest.h>

#include <cmath>

#include "doc/effects.h"
#include "doc/wordart.h"

using namespace folimo::doc;

TEST(Shadow, AngleNormalisation) {
  struct {
    float in, out;
  } cases[] = {{450, 90}, {-45, 315}, {NAN, 45}, {2000000, 280}};
  for (auto c : cases) EXPECT_FLOAT_EQ((Shadow{{}, 0, 0, 0, c.in, false}.sanitized().angle), c.out) << c.in;
  auto [dx, dy] = Shadow{{}, 0, 0, 300, 90, false}.offset();
  EXPECT_NEAR(dx, 0, 1e-3);
  EXPECT_NEAR(dy, 200, 1e-3);
  EXPECT_TRUE(Shadow::preset("offsetTop"));
  EXPECT_FALSE(Shadow::preset("OffsetTop"));
}

TEST(ShapeEffects, SanitiseAndExtent) {
  ShapeEffects e;
  e.glow = Glow{{}, NAN, 0};
  e.softEdge = -2;
  auto s = e.sanitized();
  EXPECT_FALSE(s.glow);
  EXPECT_FALSE(s.softEdge);
  ShapeEffects sh;
  sh.shadow = Shadow{{}, 0, 4, 3, 0, false};
  EXPECT_EQ(sh.extent(), (std::array<float, 4>{0, 2, 5, 2}));
  sh.glow = Glow{{}, 6, 0};
  EXPECT_EQ(sh.extent(), (std::array<float, 4>{6, 6, 6, 6}));
  sh.glow = Glow{{}, 2, 0};
  EXPECT_EQ(sh.extent(), (std::array<float, 4>{2, 2, 5, 2}));
}

TEST(Bands, Cases) {
  auto one = bands(0, 0.2f, 0.5f);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FLOAT_EQ(one[0].first, 0.1f);
  auto three = bands(0, 3, 0.6f);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_FLOAT_EQ(three[0].first, 2.5f);
  EXPECT_NEAR(three[0].second, 0.2, 1e-5);
  EXPECT_NEAR(three[1].second, 0.25, 1e-5);
  EXPECT_NEAR(three[2].second, 1.0 / 3, 1e-5);
  EXPECT_EQ(bands(0, 30, 0.5f).size(), 12u);
  EXPECT_TRUE(bands(0, 3, 0).empty());
  EXPECT_TRUE(bands(0, 3, NAN).empty());
}

TEST(TextEffects, Sanitise) {
  TextFillGradient g;
  for (int i = 0; i < 12; ++i) g.stops.push_back({float(100 - i), Rgb{uint8_t(i), 0, 0}, 0});
  g.angle = -30;
  TextEffects e;
  e.fill = TextFill{g};
  e.outline = TextOutline{{}, 50, 0};
  e.glow = Glow{{}, 0, 0};
  auto s = e.sanitized();
  auto& sg = std::get<TextFillGradient>(s.fill->v);
  ASSERT_EQ(sg.stops.size(), 10u);
  EXPECT_EQ(sg.stops.front().pos, 91);
  EXPECT_EQ(sg.angle, 330);
  EXPECT_EQ(s.outline->width, 20);
  EXPECT_FALSE(s.glow);
  e.outline->width = INFINITY;
  EXPECT_EQ(e.sanitized().outline->width, 0.75f);
  TextEffects empty_grad;
  empty_grad.fill = TextFill{TextFillGradient{}};
  EXPECT_FALSE(empty_grad.sanitized().fill);
  for (auto [in, out] : {std::pair{725.f, 5.f}, {NAN, 0.f}}) {
    TextFill f{TextFillGradient{{{0, {}, 0}}, in}};
    EXPECT_EQ(std::get<TextFillGradient>(f.sanitized()->v).angle, out);
  }
  TextFill three{TextFillGradient{{{0, Rgb{1, 0, 0}, 0}, {50, Rgb{2, 0, 0}, 0}, {100, Rgb{3, 0, 0}, 0}}, 0}};
  EXPECT_EQ(three.main_color(), (Rgb{2, 0, 0}));
  TextFill two{TextFillGradient{{{0, Rgb{1, 0, 0}, 0}, {100, Rgb{2, 0, 0}, 0}}, 0}};
  EXPECT_EQ(two.main_color(), (Rgb{2, 0, 0}));
}

TEST(TextEffects, OverlayKeepsOthers) {
  TextEffects low;
  low.fill = TextFill{TextFillSolid{Rgb{1, 1, 1}, 0}};
  low.shadow = Shadow{};
  TextEffects up;
  up.glow = Glow{{}, 3, 0};
  low.overlay(up);
  EXPECT_TRUE(low.fill && low.shadow && low.glow);
}

TEST(TextWarp, Adjustments) {
  TextWarp w{"textArchUp", {}};
  w.set_adj("a b", 1);
  w.set_adj("abcdefghijklmnopq", 1);
  EXPECT_TRUE(w.adj.empty());
  for (int i = 0; i < 9; ++i) w.set_adj("adj" + std::to_string(i), i);
  EXPECT_EQ(w.adj.size(), 8u);
  EXPECT_FALSE(w.adj_value("adj8"));
  w.set_adj("adj0", 500000000);
  EXPECT_EQ(w.adj_value("adj0"), 100000000);
  EXPECT_TRUE(w.sanitized());
  EXPECT_FALSE((TextWarp{"TextArchUp", {}}.sanitized()));
}

TEST(ArtStyle, PaletteFallback) {
  std::vector<Rgb> five = {Rgb{1, 0, 0}, Rgb{2, 0, 0}, Rgb{3, 0, 0}, Rgb{4, 0, 0}, Rgb{5, 0, 0}};
  auto e = art_style("sunset", five);
  ASSERT_TRUE(e);
  auto& g = std::get<TextFillGradient>(e->fill->v);
  EXPECT_EQ(g.stops[0].color, default_palette()[5]);
  EXPECT_EQ(art_style("solid", five)->fill->main_color(), (Rgb{5, 0, 0}));
  EXPECT_FALSE(art_style("Solid", five));
}
