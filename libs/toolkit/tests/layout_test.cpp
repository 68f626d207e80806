#include <gtest/gtest.h>

#include "harness.h"
#include "toolkit/render.h"

using namespace folimo::toolkit;
using folimo::toolkit::testing::Harness;

TEST(Layout, RowsColumnsAndMirroring) {
  Rect a, b, c, d;
  Harness h([&](Ui& ui) {
    ui.horizontal([&](Ui& row) {
      a = row.button("One").rect;
      b = row.button("Two").rect;
    });
    c = ui.button("Below").rect;
    ui.with_layout(Layout::right_to_left(), [&](Ui& row) { d = row.button("End").rect; });
  });
  h.frame();
  EXPECT_LT(a.max.x, b.min.x);
  EXPECT_FLOAT_EQ(a.min.y, b.min.y);
  EXPECT_GT(c.min.y, a.max.y);
  EXPECT_NEAR(d.max.x, 600 - h.ctx.style().spacing.window_margin.x, 0.5);
  // A right-to-left interface mirrors every layout.
  h.ctx.set_right_to_left(true);
  h.frame();
  EXPECT_GT(a.min.x, b.max.x);
  EXPECT_GT(c.min.x, 300);
  EXPECT_LT(d.min.x, 100);
}

TEST(Layout, WrappingRowAndSizingPass) {
  std::vector<Rect> rects;
  Vec2 measured;
  Harness h([&](Ui& ui) {
    rects.clear();
    ui.set_width(200);
    measured = ui.measure([&](Ui& m) {
      m.button("Measured only");
      m.label("and never drawn");
    });
    ui.horizontal_wrapped([&](Ui& row) {
      for (int i = 0; i < 6; ++i) rects.push_back(row.button("Button " + std::to_string(i)).rect);
    });
  });
  FullOutput out = h.frame();
  EXPECT_GT(measured.x, 50);
  EXPECT_GT(measured.y, 30);
  EXPECT_GT(rects.back().min.y, rects.front().max.y) << "the row wrapped";
  for (const Rect& r : rects) EXPECT_LE(r.max.x, 600);
  for (const auto& s : out.shapes)
    if (auto* t = std::get_if<shape::Text>(&s.shape)) {
      EXPECT_NE(t->galley->job().text, "and never drawn");
    }
  // The sizing pass does not react to the pointer either.
  EXPECT_TRUE(h.ctx.accessibility_tree()->nodes.size() >= 6);
}

TEST(Layout, GridAlignsColumns) {
  std::vector<Rect> cells;
  Harness h([&](Ui& ui) {
    cells.clear();
    Grid("g").striped(true).show(ui, [&](Ui& g) {
      cells.push_back(g.label("Short").rect);
      cells.push_back(g.label("x").rect);
      g.end_row();
      cells.push_back(g.label("A much longer first cell").rect);
      cells.push_back(g.label("y").rect);
      g.end_row();
    });
  });
  h.frame();
  h.frame();  // columns take last frame's widths
  EXPECT_FLOAT_EQ(cells[1].min.x, cells[3].min.x);
  EXPECT_GT(cells[1].min.x, cells[2].max.x);
  EXPECT_GT(cells[2].min.y, cells[0].max.y);
}

TEST(Memory, ValuesOfAnyTypePerId) {
  IdTypeMap m;
  Id a = Id::from("a"), b = Id::from("b");
  m.insert_temp(a, 5);
  m.insert_temp(a, std::string("five"));
  m.insert_temp(b, std::vector<int>{1, 2});
  EXPECT_EQ(m.get_temp<int>(a), 5);
  EXPECT_EQ(m.get_temp<std::string>(a), "five");
  EXPECT_FALSE(m.get_temp<int>(b));
  m.get_temp_mut_or_default<std::vector<int>>(b).push_back(3);
  EXPECT_EQ(m.get_temp<std::vector<int>>(b)->size(), 3u);
  m.remove_all(a);
  EXPECT_FALSE(m.get_temp<std::string>(a));
  EXPECT_NE(a.with("x"), b.with("x"));
  EXPECT_EQ(a.with(3), Id::from("a").with(3));
}

TEST(Text, DisplayOrderIsNotReorderedAgain) {
  Harness h;
  Fonts& f = h.ctx.fonts();
  FontId font{16, FontFamily::proportional()};
  // Logical Arabic: the first word stands at the right.
  GalleyRef logical = f.layout("كتاب قلم", font);
  EXPECT_TRUE(logical->first_row_rtl());
  EXPECT_GT(logical->pos_from_byte(0).min.x, logical->size().x * 0.7f);
  // The same text taken as display order: the first word stays at the left,
  // its letters still set right to left.
  LayoutJob j = LayoutJob::simple("كتاب قلم", font);
  j.display_order = true;
  GalleyRef display = f.layout_job(j);
  EXPECT_FALSE(display->first_row_rtl());
  float space_x = display->pos_from_byte(std::string("كتاب").size()).min.x;
  EXPECT_LT(space_x, display->size().x * 0.7f);
  EXPECT_NEAR(display->size().x, logical->size().x, 1.0f);
  // The layout cache gives back the same galley for the same job.
  EXPECT_EQ(f.layout("كتاب قلم", font), logical);
}

TEST(Text, FallbackFontsAddedAtRunTime) {
  FontDefinitions d = FontDefinitions::defaults();
  d.families[FontFamily::named("medium")] = {};
  d.add_fallback("extra", FontData::from_owned({1, 2, 3}));
  for (const auto& [fam, names] : d.families) EXPECT_EQ(names.back(), "extra");
  Harness h;
  h.ctx.set_fonts(d);  // bad font bytes are left out, never fatal
  EXPECT_FALSE(h.ctx.fonts().has_font("extra"));
  EXPECT_TRUE(h.ctx.fonts().has_glyph({14, FontFamily::proportional()}, U'A'));
}

TEST(Render, ImageFromRgbaPixels) {
  Harness h;
  std::vector<uint8_t> px;
  for (int i = 0; i < 16; ++i) px.insert(px.end(), {0, 200, 0, 255});
  TextureHandle tex = h.ctx.load_texture("green", ColorImage::from_rgba_unmultiplied(4, 4, px));
  ASSERT_TRUE(tex.valid());
  Rect at;
  h.body = [&](Ui& ui) { at = ui.image(tex.id(), {40, 40}).rect; };
  FullOutput out = h.frame();
  QImage img = render_to_image(h.ctx, out, h.size, Color32::white());
  QRgb p = img.pixel(static_cast<int>(at.center().x), static_cast<int>(at.center().y));
  EXPECT_EQ(qGreen(p), 200);
  EXPECT_EQ(qRed(p), 0);
  EXPECT_FALSE(h.ctx.load_texture("bad", ColorImage{4, 4, {1, 2}}).valid());
}

TEST(Memory, PersistedValuesOutliveTemporaryOnes) {
  IdTypeMap m;
  m.insert_temp(Id::from("t"), 1);
  m.insert_persisted(Id::from("p"), 2);
  m.clear_temp();
  EXPECT_FALSE(m.get_temp<int>(Id::from("t")));
  EXPECT_EQ(m.get_persisted<int>(Id::from("p")), 2);
}

TEST(Render, TexturesReplacedInPlaceAndReleased) {
  Harness h;
  auto solid = [](uint8_t r, int side) {
    std::vector<uint8_t> px;
    for (int i = 0; i < side * side; ++i) px.insert(px.end(), {r, 0, 0, 255});
    return ColorImage::from_rgba_unmultiplied(side, side, px);
  };
  TextureHandle tex = h.ctx.load_texture("t", solid(10, 2));
  TextureId id = tex.id();
  ASSERT_TRUE(h.ctx.replace_texture(tex, solid(200, 3)));
  EXPECT_EQ(tex.id(), id);
  EXPECT_EQ(tex.size(), (Vec2{3, 3}));
  EXPECT_EQ(qRed(h.ctx.texture(id).pixel(0, 0)), 200);
  EXPECT_FALSE(h.ctx.replace_texture(tex, ColorImage{Context::kMaxTextureSide + 1, 1, {}}));
  tex = TextureHandle();
  EXPECT_TRUE(h.ctx.texture(id).isNull()) << "dropping the last handle releases the texture";
}
