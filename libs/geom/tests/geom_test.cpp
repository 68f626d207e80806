#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geom/geom.h"

using namespace folimo::geom;

TEST(Unit, NumberAndFormat) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    Unit u;
    char32_t sep;
    float pt;
    const char* want;
  } cases[] = {
      {Unit::inches, '.', 72, "1"},         {Unit::inches, '.', 90, "1.25"},
      {Unit::centimeters, ',', 36, "1,27"}, {Unit::millimeters, '.', 1, "0.35"},
      {Unit::picas, '.', 1000, "83.33"},    {Unit::points, '.', -0.001f, "0"},
      {Unit::points, '.', nan, "0"},        {Unit::centimeters, '.', inf, "0"},
      {Unit::points, '.', -12.5f, "-12.5"}, {Unit::points, U'\u066B', 10.5f, "10\u066B5"},
  };
  for (const auto& c : cases) EXPECT_EQ(number(c.u, c.sep, c.pt), c.want) << c.pt;
  EXPECT_EQ(format_with(Unit::inches, '.', 72), "1\"");
  EXPECT_EQ(format_with(Unit::centimeters, '.', 28.35f), "1 cm");
  EXPECT_EQ(format_with(Unit::picas, '.', 24), "2 pi");
  for (Unit u : kUnits) EXPECT_EQ(unit_from_name(name(u)), u);
  EXPECT_EQ(unit_from_name("Inches"), std::nullopt);
}

TEST(Unit, ParseMeasure) {
  struct Case {
    const char* text;
    Unit def;
    std::optional<float> want;
  } cases[] = {
      {"2,5 cm", Unit::points, 70.866f},
      {"1in", Unit::points, 72},
      {"12", Unit::points, 12},
      {"12", Unit::inches, 864},
      {"3 px", Unit::points, 2.25f},
      {"  \u22121.5\"  ", Unit::points, -108},
      {"-2 CM", Unit::points, -56.692914f},
      {"+1 Lines", Unit::points, 12},
      {".5in", Unit::points, 36},
      {"cm", Unit::points, std::nullopt},
      {"two cm", Unit::points, std::nullopt},
      {"5 km", Unit::points, std::nullopt},
      {"1.000,5", Unit::points, std::nullopt},
      {"2 centimeters", Unit::points, std::nullopt},
      {"1e3", Unit::points, std::nullopt},
      {"-", Unit::points, std::nullopt},
      {"1-2", Unit::points, std::nullopt},
      {"", Unit::points, std::nullopt},
      {"1e30", Unit::points, std::nullopt},
      {"999999999999999999999999999999999999999999 in", Unit::points, std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = parse_measure(c.text, c.def);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_NEAR(*got, *c.want, 0.001f) << c.text;
    }
  }
}

TEST(Paper, Names) {
  EXPECT_EQ(paper_name(612, 792), "Letter");
  EXPECT_EQ(paper_name(842, 595.5f), "A4");
  EXPECT_EQ(paper_name(612.5f, 792), std::nullopt);
  EXPECT_EQ(paper_name(311.8f, 623.6f), "Envelope DL");
  EXPECT_EQ(paper_name(1, 1), std::nullopt);
  EXPECT_EQ(paper_name(std::nanf(""), 792), std::nullopt);
}

TEST(Rect, Expand) {
  EXPECT_EQ((Rect{10, 10, 10, 10}.expand(2)), (Rect{8, 8, 14, 14}));
  EXPECT_EQ((Rect{0, 0, 10, 10}.expand(-6)), (Rect{6, 6, 0, 0}));
  EXPECT_EQ((Rect{0, 0, 10, 10}.expand(std::numeric_limits<float>::infinity())), (Rect{0, 0, 0, 0}));
  EXPECT_EQ(debug_text(Rect{1, 2, 3, 4.5f}), "Rect { x: 1.0, y: 2.0, w: 3.0, h: 4.5 }");
}

TEST(Spin, Identity) {
  EXPECT_TRUE((Spin{0, false, false}.is_identity()));
  EXPECT_TRUE((Spin{360, false, false}.is_identity()));
  EXPECT_TRUE((Spin{-720, false, false}.is_identity()));
  EXPECT_TRUE((Spin{std::nanf(""), false, false}.is_identity()));
  EXPECT_FALSE((Spin{90, false, false}.is_identity()));
  EXPECT_FALSE((Spin{-90, false, false}.is_identity()));
  EXPECT_FALSE((Spin{0, false, true}.is_identity()));
  EXPECT_EQ(debug_text(Spin{90, true, false}), "Spin { deg: 90.0, flip_h: true, flip_v: false }");
}

TEST(Spin, Matrix) {
  auto apply = [](const Affine& m, float x, float y) {
    return std::pair{m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
  };
  auto [x1, y1] = apply(Spin{90, false, false}.matrix(0, 0), 1, 0);
  EXPECT_NEAR(x1, 0, 1e-6);
  EXPECT_NEAR(y1, 1, 1e-6);
  auto [x2, y2] = apply(Spin{0, true, false}.matrix(50, 0), 0, 0);
  EXPECT_FLOAT_EQ(x2, 100);
  EXPECT_FLOAT_EQ(y2, 0);
  // The centre stays where it is, whatever the spin.
  Spin s{33, true, true};
  auto [cx, cy] = apply(s.matrix(40, -7), 40, -7);
  EXPECT_NEAR(cx, 40, 1e-4);
  EXPECT_NEAR(cy, -7, 1e-4);
  EXPECT_EQ(Spin{}.matrix(std::nanf(""), 3), (Affine{1, 0, -0.0f, 1, 0, 0}));
}
