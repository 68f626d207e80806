#include <gtest/gtest.h>

#include <cmath>

#include "doc/chart.h"
#include "doc/control.h"
#include "doc/freeform.h"
#include "doc/para.h"
#include "doc/smart_art.h"

using namespace folimo::doc;

TEST(Float, ExtentAndSpin) {
  Float f;
  f.effect = {-3, 2000, NAN, 10};
  EXPECT_EQ(f.effect_extent(), (std::array<float, 4>{0, 1584, 0, 10}));
  Float a, b;
  a.rot = 450;
  b.rot = 90;
  EXPECT_EQ(a.spin_pad(100, 50), b.spin_pad(100, 50));
  auto [px, py] = b.spin_pad(100, 50);
  EXPECT_NEAR(px, -25, 1e-3);
  EXPECT_NEAR(py, 25, 1e-3);
  Float c;
  c.rot = 45;
  auto [qx, qy] = c.spin_pad(100, 50);
  EXPECT_NEAR(qx, 3.03, 0.01);
  EXPECT_NEAR(qy, 28.03, 0.01);
  Float m, n;
  m.rot = -90;
  n.rot = 270;
  EXPECT_EQ(m.spin_pad(10, 20), n.spin_pad(10, 20));
  EXPECT_EQ(c.spin_pad(10000, 50), c.spin_pad(4000, 50));
  EXPECT_EQ(c.spin_pad(NAN, 50), c.spin_pad(0, 50));
}

TEST(WrapPolygon, Construction) {
  EXPECT_FALSE(WrapPolygon::from_unit({{0, 0}, {NAN, 1}, {1, 1}}));
  auto p = WrapPolygon::from_unit({{1.5f, -0.25f}, {0, 0}, {1, 1}});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->points[0], (std::array<int32_t, 2>{32400, -5400}));
  auto q = WrapPolygon::make({{100000, 0}, {0, 0}, {1, 1}}, true);
  EXPECT_EQ(q->points[0][0], 86400);
}

TEST(InlineObject, GroupRects) {
  obj::Group g;
  g.w = 100;
  g.h = 100;
  for (int i = 0; i < 1200; ++i) g.children.push_back({0, 0, InlineObject{obj::Image{}}});
  for (float bad : {0.0f, -1.0f, INFINITY, NAN}) {
    g.ch_w = bad;
    g.ch_h = bad;
    InlineObject o{g};
    EXPECT_EQ(o.group_rects(0, 0, 50, 50).size(), 1000u);
  }
  obj::Group g2;
  g2.ch_w = 1;
  g2.ch_h = 1;
  obj::Image wide;
  wide.w = 10000;
  g2.children.push_back({NAN, 5, InlineObject{wide}});
  InlineObject o2{g2};
  auto r = o2.group_rects(7, 9, 1, 1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first, (std::array<float, 4>{7, 14, 4000, 0}));
  obj::Group nested;
  for (int i = 0; i < 1000; ++i) nested.children.push_back({0, 0, InlineObject{obj::Group{}}});
  nested.children.push_back({0, 0, InlineObject{obj::Image{}}});
  EXPECT_TRUE(InlineObject{nested}.group_rects(0, 0, 1, 1).empty());
  EXPECT_EQ(InlineObject{nested}.group_rects(0, 0, 1, 1, true).size(), 1000u);
}

TEST(InlineObject, TextsAndAlt) {
  InlineObject img{obj::Image{}};
  std::string arabic;
  for (int i = 0; i < 12000; ++i) arabic += "ب";
  EXPECT_TRUE(img.set_alt_text(arabic));
  EXPECT_EQ(img.as<obj::Image>()->alt.size(), 20000u);
  InlineObject bm{obj::BookmarkStart{"x"}};
  EXPECT_FALSE(bm.set_alt_text("a"));
  EXPECT_EQ(bm, (InlineObject{obj::BookmarkStart{"x"}}));
  EXPECT_EQ(InlineObject{obj::NoteRef{}}.plain_text(), "");
  EXPECT_EQ((InlineObject{obj::Field{"PAGE", "3", true, false, false, ""}}.plain_text()), "3");
  EXPECT_EQ(InlineObject::note_separator(false).as<obj::Opaque>()->xml, "<w:r><w:separator/></w:r>");
  EXPECT_EQ(ruby_align_from_ooxml("Center"), std::nullopt);
  EXPECT_EQ(ruby_align_from_ooxml("rightVertical"), RubyAlign::rightVertical);
  EXPECT_EQ(InlineObject{obj::Group{}}.type(), "group");
  EXPECT_EQ(enum_text(Wrap::inline_), "inline");
}

TEST(InlineObject, CopySharesGraphicAndDeepCopiesMath) {
  obj::Equation e;
  math::MRun one;
  one.text = "1";
  math::Frac frac;
  frac.num.push_back(math::MNode{one});
  e.math.nodes.push_back(math::MNode{frac});
  InlineObject a{e};
  InlineObject b = a;
  std::get<math::Frac>(b.as<obj::Equation>()->math.nodes[0].v).num.clear();
  EXPECT_NE(a, b);
  obj::Graphic g;
  InlineObject ga{g};
  InlineObject gb = ga;
  EXPECT_TRUE(ga.as<obj::Graphic>()->graphic.ptr_eq(gb.as<obj::Graphic>()->graphic));
}

TEST(ContentControl, Records) {
  EXPECT_EQ(ContentControl::make(control_kind::Date{}).placeholderText, "Pick a date.");
  EXPECT_EQ(ContentControl::make(control_kind::CheckBox{}).placeholderText, "");
  EXPECT_EQ(ContentControl::make(control_kind::DropDown{}).placeholderText, "Pick an option.");
  ContentControl c;
  c.lock = ControlLock::sdtLocked;
  EXPECT_TRUE(c.fillable());
  c.lock = ControlLock::contentLocked;
  EXPECT_FALSE(c.fillable());
}

TEST(SmartArt, IdsSanitiseParents) {
  EXPECT_EQ(smart_art_layout_from_id("  LIST "), SmartArtLayout::basicList);
  EXPECT_EQ(smart_art_layout_from_id("basic list"), std::nullopt);
  EXPECT_EQ(smart_art_colors_from_id("Accent7"), std::nullopt);
  SmartArtSpec s;
  for (int l : {3, 5, 1, 9, 9, 9, 9, 9, 9, 9, 9}) s.items.push_back({"x", uint8_t(l)});
  s.sanitize();
  std::vector<int> lv;
  for (auto& i : s.items) lv.push_back(i.level);
  EXPECT_EQ(lv, (std::vector<int>{0, 1, 1, 2, 3, 4, 5, 6, 7, 7, 7}));
  EXPECT_EQ(smart_art::clean_text("\tA\nB   "), "A B");
  EXPECT_EQ(smart_art::clean_text("\x01 \x02  "), "");
  EXPECT_EQ(smart_art::clean_text(std::string(300, 'a')).size(), 255u);
  auto p = SmartArtSpec::sample(SmartArtLayout::hierarchy).parents();
  std::vector<std::optional<size_t>> want = {std::nullopt, 0, 1, 0, 3, 3};
  EXPECT_EQ(p, want);
  SmartArtSpec big;
  big.items.resize(150);
  big.sanitize();
  EXPECT_EQ(big.items.size(), 100u);
}

TEST(Chart, Sanitise) {
  ChartSpec c;
  c.categories = {"a", "b", "c"};
  c.series = {{"s", {1, 2, 3, INFINITY, NAN}}};
  c.title = " \x01 ";
  c.sanitize();
  EXPECT_EQ(c.categories.size(), 5u);
  EXPECT_EQ(c.categories[4], "");
  EXPECT_FALSE(c.series[0].values[3]);
  EXPECT_FALSE(c.title);
  ChartSpec big;
  big.categories.resize(6000);
  big.series.resize(300);
  big.sanitize();
  EXPECT_EQ(big.categories.size(), 4000u);
  EXPECT_EQ(big.series.size(), 25u);
  ChartSpec empty;
  empty.series.resize(300);
  empty.sanitize();
  EXPECT_EQ(empty.series.size(), 255u);
  EXPECT_EQ(chart_type_from_id("COLUMNSTACKED"), ChartType::columnStacked);
  EXPECT_EQ(chart_type_from_id("column stacked"), std::nullopt);
  EXPECT_EQ(legend_pos_from_id(" Bottom "), LegendPos::bottom);
}

TEST(Freeform, SanitiseAndDistance) {
  Freeform f;
  f.w = NAN;
  f.alpha = 1.5f;
  FreePath p;
  for (int i = 0; i < 6000; ++i) p.pts.push_back({i < 100 ? NAN : float(i), 0});
  f.paths.push_back(p);
  f.paths.push_back(FreePath{{{NAN, NAN}}, false});
  auto s = std::move(f).sanitized();
  EXPECT_EQ(s.w, 0);
  EXPECT_EQ(s.alpha, 1);
  ASSERT_EQ(s.paths.size(), 1u);
  EXPECT_EQ(s.paths[0].pts.size(), 5000u);
  EXPECT_EQ(s.paths[0].pts[0].first, 100);
  Freeform tri;
  tri.paths.push_back({{{0, 0}, {10, 0}, {10, 10}}, false});
  EXPECT_NEAR(*tri.distance(0, 0, 0, 0, 0, 10), 10, 1e-4);
  tri.paths[0].closed = true;
  EXPECT_NEAR(*tri.distance(0, 0, 0, 0, 0, 10), std::sqrt(50.0f), 1e-4);
  tri.paths[0].pts = {{0, 0}, {10, 0}};
  EXPECT_NEAR(*tri.distance(0, 0, 0, 0, 20, 0), 10, 1e-4);
  EXPECT_FALSE(Freeform{}.distance(0, 0, 1, 1, 0, 0));
  EXPECT_EQ(ink_tool_parse("PENCIL"), InkTool::pencil);
  EXPECT_EQ(ink_tool_parse("pen "), std::nullopt);
  auto ink = Freeform::make_ink(InkTool::highlighter, {{0, 0}, {1, 1}}, 10, 10);
  EXPECT_EQ(ink.alpha, 0.5f);
  EXPECT_FALSE(ink.paths[0].closed);
}
