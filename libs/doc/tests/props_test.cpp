#include <gtest/gtest.h>

#include <cmath>

#include "doc/props.h"

using namespace folimo::doc;

TEST(Rgb, ParseAndHex) {
  struct Case {
    const char* in;
    std::optional<Rgb> out;
  } cases[] = {
      {" ##ff0000 ", Rgb{255, 0, 0}},
      {"0f4761", Rgb{0x0F, 0x47, 0x61}},
      {"0F4761", Rgb{0x0F, 0x47, 0x61}},
      {"12345", std::nullopt},
      {"1234567", std::nullopt},
      {"GG0000", std::nullopt},
      {"", std::nullopt},
      {"#é0000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Rgb::parse(c.in), c.out) << c.in;
  EXPECT_EQ(Rgb{}.hex(), "000000");
  EXPECT_EQ(Rgb::parse(Rgb{1, 171, 255}.hex()), (Rgb{1, 171, 255}));
}

TEST(Border, VocabularyAndVisibility) {
  EXPECT_EQ(border_style_from_ooxml("nil"), BorderStyle::none);
  EXPECT_EQ(border_style_from_ooxml("dashSmallGap"), BorderStyle::dashed);
  EXPECT_EQ(border_style_from_ooxml("thinThickSmallGap"), BorderStyle::single);
  EXPECT_EQ(border_style_from_ooxml("Double"), BorderStyle::single);
  EXPECT_FALSE((Border{BorderStyle::single, 0, {}, 0}.visible()));
  EXPECT_FALSE((Border{BorderStyle::none, 2, {}, 0}.visible()));
  EXPECT_EQ(enum_text(BorderStyle::double_), "double");
  EXPECT_EQ(enum_parse<BorderStyle>("dotDash"), BorderStyle::dotDash);
}

TEST(CharProps, OverlayRules) {
  CharProps low;
  low.bold = true;
  low.underline = Underline::single;
  low.highlight = Highlight::yellow;
  CharProps up;
  up.bold = false;
  up.underline = Underline::none;
  up.highlight = Highlight::none;
  auto r = CharProps::overlaid(low, up);
  EXPECT_EQ(r.bold, false);
  EXPECT_EQ(r.underline, Underline::none);
  EXPECT_EQ(r.highlight, Highlight::none);
  EXPECT_EQ(CharProps::overlaid(low, CharProps{}), low);
  EXPECT_EQ(CharProps::overlaid(CharProps{}, low), low);
}

TEST(CharProps, TextEffectsMergeEffectByEffect) {
  CharProps low, up;
  TextEffects g;
  g.glow = Glow{Rgb{1, 2, 3}, 4, 5};
  low.textEffects = g;
  TextEffects s;
  s.shadow = Shadow{};
  up.textEffects = s;
  low.overlay(up);
  ASSERT_TRUE(low.textEffects);
  EXPECT_TRUE(low.textEffects->glow);
  EXPECT_TRUE(low.textEffects->shadow);
}

TEST(CharProps, MinusFormattingCleared) {
  CharProps c;
  c.bold = true;
  c.fontEa = "MS Mincho";
  c.size = 12;
  c.textEffects = TextEffects{};
  c.fmtChange = PropChange<CharProps>{3, CharProps{}};
  auto m = CharProps::minus(c, c);
  CharProps expect;
  expect.fontEa = c.fontEa;
  expect.textEffects = c.textEffects;
  expect.fmtChange = c.fmtChange;
  EXPECT_EQ(m, expect);

  CharProps ins;
  ins.ins = 2;
  EXPECT_TRUE(ins.formatting().is_empty());
  CharProps bold;
  bold.bold = true;
  EXPECT_TRUE(bold.cleared().is_empty());
  CharProps both = c;
  both.link = "x";
  EXPECT_EQ(CharProps::overlaid(both.formatting(), both.cleared()), both);

  CharProps link;
  link.link = "u";
  EXPECT_FALSE(link.is_empty());
  CharProps cs;
  cs.cs = false;
  EXPECT_FALSE(cs.is_empty());
  CharProps n1, n2;
  n1.size = NAN;
  n2.size = NAN;
  EXPECT_NE(n1, n2);
}

TEST(CharProps, Vocabularies) {
  EXPECT_EQ(TextColor::parse("AUTO"), TextColor::Auto());
  EXPECT_EQ(TextColor::parse("Automatic"), TextColor::Auto());
  EXPECT_EQ(TextColor::parse(" auto"), std::nullopt);
  EXPECT_EQ(TextColor::parse("#00ff00"), TextColor::of(Rgb{0, 255, 0}));
  struct {
    const char* t;
    Underline u;
  } u[] = {{"wavyHeavy", Underline::wave},        {"Single", Underline::single}, {"dashLongHeavy", Underline::dash},
           {"wavyDouble", Underline::doubleWave}, {"none", Underline::none},     {"dottedHeavy", Underline::dotted}};
  for (auto c : u) EXPECT_EQ(underline_from_ooxml(c.t), c.u) << c.t;
  EXPECT_EQ(highlight_from_ooxml("cyan"), Highlight::turquoise);
  EXPECT_EQ(highlight_from_ooxml("lightGray"), Highlight::gray25);
  EXPECT_EQ(highlight_from_ooxml("Yellow"), Highlight::none);
  EXPECT_EQ(enum_text(Highlight::gray50), "gray50");
}

TEST(ParaProps, OverlayReplacesWholeAndKeepsChanges) {
  ParaProps low;
  low.tabs = std::vector<TabStop>{{10}, {20}, {30}};
  Borders lb;
  lb.left = Border{};
  low.borders = lb;
  low.numChange = NumChange{1, "1."};
  ParaProps up;
  up.tabs = std::vector<TabStop>{};
  Borders ub;
  ub.top = Border{};
  up.borders = ub;
  up.fmtChange = PropChange<ParaProps>{1, {}};
  ParaProps r = low;
  r.overlay(up);
  EXPECT_TRUE(r.tabs->empty());
  EXPECT_TRUE(r.borders->top && !r.borders->left);
  EXPECT_FALSE(r.fmtChange);
  EXPECT_TRUE(r.numChange);
  ParaProps keep = low;
  keep.overlay(ParaProps{});
  EXPECT_EQ(keep.tabs->size(), 3u);
  ParaProps only;
  only.fmtChange = PropChange<ParaProps>{1, {}};
  EXPECT_EQ(only.formatting(), ParaProps{});
}

TEST(ParaProps, BordersAndDirection) {
  Borders b;
  b.top = Border{BorderStyle::single, 0, {}, 0};
  EXPECT_FALSE(b.any_visible());
  b.top = Border{BorderStyle::none, 1, {}, 0};
  EXPECT_FALSE(b.any_visible());
  Borders c;
  c.between = Border{BorderStyle::single, 1, {}, 0};
  EXPECT_TRUE(c.any_visible());
  EXPECT_EQ(text_direction_from_ooxml("tbLrV"), TextDirection::down);
  EXPECT_EQ(text_direction_from_ooxml("btLr"), TextDirection::up);
  EXPECT_EQ(text_direction_from_ooxml("TBRL"), TextDirection::horizontal);
}

TEST(TableProps, CopiesOwnAndCompare) {
  RowProps r;
  TableProps ex;
  ex.indent = 5;
  r.exceptions = ex;
  r.fmtChange = PropChange<RowProps>{1, {}};
  RowProps c = r;
  c.exceptions->indent = 9;
  EXPECT_EQ(r.exceptions->indent, 5);
  TableProps a, b;
  a.fmtChange = PropChange<TableProps>{1, {}};
  b.fmtChange = PropChange<TableProps>{1, {}};
  EXPECT_EQ(a, b);
  b.fmtChange->old.indent = 1;
  EXPECT_NE(a, b);
  TableProps n;
  n.width = NAN;
  EXPECT_NE(n, n);
  EXPECT_EQ(float_align_from_ooxml("bottom"), FloatAlign::end);
  EXPECT_EQ(float_align_from_ooxml("Left"), std::nullopt);
}
