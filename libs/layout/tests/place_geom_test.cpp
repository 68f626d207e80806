#include "layout/place_geom.h"
#include "layout/floats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixture.h"

namespace {

using namespace folimo;
using layout::place::float_rect;
using A = doc::Anchor;
using FA = doc::FloatAlign;

doc::SectionProps sect() {
  doc::SectionProps s;
  s.pageW = 600;
  s.pageH = 800;
  s.marginLeft = 90;
  s.marginRight = 60;
  s.gutter = 10;
  s.marginTop = 70;
  s.marginBottom = 50;
  return s;
}

doc::Float flt(A h, std::optional<FA> ha, A v = A::paragraph, std::optional<FA> va = std::nullopt) {
  doc::Float f;
  f.wrap = doc::Wrap::square;
  f.hRel = h;
  f.hAlign = ha;
  f.vRel = v;
  f.vAlign = va;
  return f;
}

TEST(FloatRect, AnchorsAndAlignments) {
  struct Case {
    const char* name;
    doc::Float f;
    uint32_t page;
    uint8_t mode;
    float x, y;
  };
  // Object 20 x 10; default frames: x0 = 100, fw = 200, y0 = 300.
  const Case cases[] = {
      // Inside margin, centred: the left margin (G = 100 wide) on odd pages,
      // the right margin on even ones; mirrored, the right margin is G wide
      // and the page's shift (R - G = -40) is taken back out.
      {"inside odd", flt(A::insideMargin, FA::center), 1, 0, 40, 300},
      {"inside even", flt(A::insideMargin, FA::center), 2, 0, 540 + 20, 300},
      {"inside even mirrored", flt(A::insideMargin, FA::center), 2, 1, 500 + 40 + 40, 300},
      {"outside page odd", flt(A::page, FA::outside), 1, 0, 580, 300},
      {"outside page even", flt(A::page, FA::outside), 2, 0, 0, 300},
      {"no page: outside is end", flt(A::page, FA::outside), 2, 2, 280, 300},
      {"column offset",
       [] {
         auto f = flt(A::column, std::nullopt);
         f.x = 5;
         f.y = 7;
         return f;
       }(),
       1, 0, 105, 307},
      {"paragraph centred on its top", flt(A::column, FA::end, A::paragraph, FA::center), 1, 0, 280, 295},
      {"margin bottom", flt(A::margin, FA::start, A::margin, FA::end), 1, 0, 100, 740},
      {"bottom margin band", flt(A::rightMargin, FA::start, A::bottomMargin, FA::start), 1, 0, 540, 750},
      {"huge offset clamped",
       [] {
         auto f = flt(A::page, std::nullopt, A::page);
         f.x = 1e9f;
         f.y = std::numeric_limits<float>::quiet_NaN();
         return f;
       }(),
       1, 0, 31680, 0},
  };
  for (const auto& c : cases) {
    auto r = float_rect(sect(), 0, 0, c.page, c.mode, c.f, 100, 200, 300, 20, 10);
    EXPECT_FLOAT_EQ(r[0], c.x) << c.name;
    EXPECT_FLOAT_EQ(r[1], c.y) << c.name;
    EXPECT_FLOAT_EQ(r[2], 20) << c.name;
  }
}

TEST(FloatRect, SizeClampedAndOriginSubtracted) {
  auto r = float_rect(sect(), 100, 36, 1, 0, flt(A::margin, FA::start, A::page, FA::start), 0, 50, 0, 0, 9000);
  EXPECT_FLOAT_EQ(r[0], 0);    // margin left 100 less the origin
  EXPECT_FLOAT_EQ(r[1], -36);  // page top less the origin
  EXPECT_FLOAT_EQ(r[2], 1);
  EXPECT_FLOAT_EQ(r[3], 4000);
}

TEST(TablePosition, FramesAndMirroring) {
  doc::TableFloat tf;
  tf.hRel = A::page;
  tf.hAlign = FA::outside;
  EXPECT_FLOAT_EQ(layout::place::table_x(sect(), 1, false, std::nullopt, tf, 100, 0), 500);
  // Even mirrored page: the page frame starts at -shift (shift = 60 - 100).
  EXPECT_FLOAT_EQ(layout::place::table_x(sect(), 2, true, std::nullopt, tf, 100, 0), 40);
  tf.hRel = A::column;
  tf.hAlign.reset();
  tf.x = 12;
  EXPECT_FLOAT_EQ(layout::place::table_x(sect(), 1, false, std::pair{200.f, 150.f}, tf, 100, 5), 307);
  tf.vRel = A::page;
  tf.vAlign = FA::end;
  EXPECT_FLOAT_EQ(layout::place::table_y(sect(), tf, 123, 60), 740);
  tf.vRel = A::paragraph;
  tf.vAlign.reset();
  tf.y = 4;
  EXPECT_FLOAT_EQ(layout::place::table_y(sect(), tf, 123, 60), 127);
}

TEST(FrameFloat, NamesMapToFloatSettings) {
  doc::TextFrame fr;
  fr.wrap = "notBeside";
  fr.hAnchor = "text";
  fr.vAnchor = "margin";
  fr.xAlign = "right";
  fr.yAlign = "bogus";
  fr.hSpace = 4;
  fr.vSpace = 6;
  auto f = layout::frame_placement(fr);
  EXPECT_EQ(f.wrap, doc::Wrap::topAndBottom);
  EXPECT_EQ(f.hRel, A::column);
  EXPECT_EQ(f.vRel, A::margin);
  EXPECT_EQ(f.hAlign, FA::end);
  EXPECT_FALSE(f.vAlign);
  EXPECT_FLOAT_EQ(f.dist, 4);
  EXPECT_FLOAT_EQ(f.distBottom, 6);
  fr.wrap = "none";
  EXPECT_EQ(layout::frame_placement(fr).wrap, doc::Wrap::inFrontOfText);
}

TEST(GroupTransform, FlippedParentTurnsChildOppositely) {
  doc::Float own;
  own.rot = 30;
  layout::place::Xform p{10, true, false, 50, 50};
  auto [deg, fh, fv] = layout::place::compose_spin(p, own);
  EXPECT_FLOAT_EQ(deg, 340);
  EXPECT_TRUE(fh);
  EXPECT_FALSE(fv);
  // A quarter turn about (50, 50) carries a member centred at (70, 50) to (50, 70).
  auto r = layout::place::apply_xform(layout::place::Xform{90, false, false, 50, 50}, {60, 40, 20, 20});
  EXPECT_NEAR(r[0], 40, 1e-4);
  EXPECT_NEAR(r[1], 60, 1e-4);
  EXPECT_FLOAT_EQ(layout::place::norm_deg(-90), 270);
  EXPECT_FLOAT_EQ(layout::place::norm_deg(std::numeric_limits<float>::infinity()), 0);
}

TEST(TextBoxFrame, InsetsDirectionsAndAnchoring) {
  doc::TextBody b;
  auto in = layout::place::box_insets(b);
  EXPECT_FLOAT_EQ(in[0], 7.2f);
  EXPECT_FLOAT_EQ(in[1], 3.6f);
  // Narrower than its insets: the text still gets 12 pt lines.
  EXPECT_FLOAT_EQ(layout::place::box_frame(b, 10, 50).first, 12);
  b.vert = doc::TextVert::vert;
  auto [along, across] = layout::place::box_frame(b, 100, 200);
  EXPECT_FLOAT_EQ(along, 200 - 7.2f);
  EXPECT_FLOAT_EQ(across, 100 - 14.4f);
  auto [mode, ox, oy] = layout::place::box_turn(b, {10, 20, 100, 200}, 5);
  EXPECT_EQ(mode, 1);
  EXPECT_FLOAT_EQ(ox, 10 + 100 - 7.2f - 5);
  EXPECT_FLOAT_EQ(oy, 20 + 3.6f);
  b.inset = std::array<uint32_t, 4>{12700, 25400, 0, 4000000000u};
  in = layout::place::box_insets(b);
  EXPECT_FLOAT_EQ(in[1], 2);
  EXPECT_FLOAT_EQ(in[3], 1584);
  // A centred box whose content is taller than the box does not move up.
  EXPECT_FLOAT_EQ(layout::place::anchor_offset(doc::VAlign::center, 50, 80), 0);
  EXPECT_FLOAT_EQ(layout::place::anchor_offset(doc::VAlign::bottom, 50, 20), 30);
}

TEST(TableRows, HeadersAndBreaking) {
  auto t = doc::Table::make(4, 2, 200);
  t.rows[0].props.header = true;
  t.rows[1].props.header = true;
  t.rows[3].props.header = true;  // not leading: an ordinary row
  EXPECT_EQ(layout::place::header_rows(t), 2u);
  doc::RowProps r;
  EXPECT_TRUE(layout::place::row_may_break(r));
  r.heightRule = doc::HeightRule::exact;
  r.height = 20;
  EXPECT_FALSE(layout::place::row_may_break(r));
  r.height = 0;
  EXPECT_TRUE(layout::place::row_may_break(r));
  r.cantSplit = true;
  EXPECT_FALSE(layout::place::row_may_break(r));
}

TEST(LeftOutObjects, HiddenAndDeletedRuns) {
  const auto& doc = layout_test::blank();
  doc::Paragraph p = layout_test::para("a");
  p.text = std::string("a") + std::string(doc::kAnchor) + "b" + std::string(doc::kAnchor);
  p.objects.resize(2);
  auto hidden = layout_test::fmt();
  hidden.hidden = true;
  p.runs = {{1 + doc::kAnchorLen, layout_test::fmt()}, {1 + doc::kAnchorLen, hidden}};
  EXPECT_TRUE(layout::left_out_objects(doc, p, nullptr, true, false).empty());
  EXPECT_EQ(layout::left_out_objects(doc, p, nullptr, false, false), (std::vector<bool>{false, true}));
  auto del = layout_test::fmt();
  del.del = 3;
  p.runs[0].props = del;
  EXPECT_EQ(layout::left_out_objects(doc, p, nullptr, true, true), (std::vector<bool>{true, false}));
}

TEST(BalanceSearch, FindsSmallestFittingHeight) {
  // Content that fits any column at least 130 high.
  size_t tries = 0;
  float last = 0;
  auto fits = [&](float h) {
    ++tries;
    last = h;
    return h >= 130;
  };
  auto h = layout::place::balance_search(260, 600, 2, fits);
  ASSERT_TRUE(h);
  EXPECT_GE(*h, 130);
  EXPECT_LT(*h, 131);
  EXPECT_EQ(last, *h);
  EXPECT_LE(tries, 15u);
  // Content that fits no shorter column ends at the full height.
  tries = 0;
  h = layout::place::balance_search(500, 600, 2, [&](float x) { return ++tries, last = x, x >= 600; });
  EXPECT_EQ(h, 600);
  EXPECT_EQ(last, 600);
  EXPECT_LE(tries, 15u);
  EXPECT_FALSE(layout::place::balance_search(260, 600, 1, fits));
  EXPECT_FALSE(layout::place::balance_search(0.5f, 600, 2, fits));
}

}  // namespace
