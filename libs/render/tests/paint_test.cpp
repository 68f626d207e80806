#include <gtest/gtest.h>

#include <cmath>

#include "base/log.h"
#include "fonts/word.h"
#include "golden.h"
#include "image/encode.h"
#include "layout/display/wordart.h"
#include "render/media.h"
#include "render/render.h"
#include "render/shapes.h"

using namespace folimo;
using namespace folimo::render;
using layout::display::Draw;
using layout::display::DrawList;
using render_test::px;

namespace {

using Px = std::array<int, 4>;

doc::Document blank() { return doc::Document::make(); }

Draw fill(float x, float y, float w, float h, doc::Rgb c, float alpha = 1, bool backdrop = false) {
  return Draw(Draw::Fill{{x, y, w, h}, alpha, c, backdrop});
}

// Items painted at one pixel per point over a transparent 100 x 100 region.
Rendered items(const DrawList& list, const RenderOptions& o = {}, const doc::Document& d = blank()) {
  return render_items(d, list, o, 0, 0, 100, 100, 1);
}

RenderOptions dark() {
  RenderOptions o;
  o.dark = true;
  return o;
}

}  // namespace

TEST(DarkPage, ColourRules) {
  RenderOptions o = dark();
  EXPECT_EQ(o.ink({0xFF, 0xFF, 0xFF}), (Rgb{0x33, 0x33, 0x33}));
  EXPECT_EQ(o.ink({0, 0, 0}), (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(o.ink({0xFF, 0, 0}), (Rgb{0xFF, 0x33, 0x33}));
  EXPECT_EQ(o.ink_bg({0xFF, 0xFF, 0xFF}), (Rgb{0x4A, 0x4A, 0x4A}));
  EXPECT_EQ(o.ink_bg({0, 0, 0}), (Rgb{0x10, 0x10, 0x10}));
  EXPECT_EQ(o.ink_text({0, 0, 0}, Rgb{0xFF, 0xFF, 0xFF}), (Rgb{0xFF, 0xFF, 0xFF}));
  Rgb blue = o.ink_text({0, 0, 0x80}, std::nullopt);
  EXPECT_GT(blue.b, blue.r);
  EXPECT_GT(int(blue.r), 0x80);
  // Already lighter than its mapping: kept.
  EXPECT_EQ(o.ink({0xCC, 0xCC, 0xCC}), (Rgb{0x5B, 0x5B, 0x5B}));
  EXPECT_EQ(o.ink_text({0xCC, 0xCC, 0xCC}, Rgb{0, 0, 0}), (Rgb{0xCC, 0xCC, 0xCC}));
  // Too little contrast with the mapped background: white.
  EXPECT_EQ(o.ink({0x80, 0x80, 0x80}), (Rgb{0x98, 0x98, 0x98}));
  EXPECT_EQ(o.ink_text({0x80, 0x80, 0x80}, Rgb{0xFF, 0xFF, 0xFF}), (Rgb{0xFF, 0xFF, 0xFF}));
  RenderOptions light;
  EXPECT_EQ(light.ink_text({1, 2, 3}, Rgb{4, 5, 6}), (Rgb{1, 2, 3}));
  EXPECT_EQ(alpha_byte(0.5f), 127);
  EXPECT_EQ(alpha_byte(NAN), 0);
  EXPECT_EQ(alpha_byte(7), 255);
}

TEST(RenderPage, SizesAndScale) {
  auto d = blank();
  PageGeometry small{10, 20, 0};
  for (float scale : {0.0f, -1.0f, NAN, INFINITY}) {
    auto r = render_list_page(d, small, {}, {}, scale);
    EXPECT_EQ(r.width, 10u);
    EXPECT_EQ(r.height, 20u);
  }
  EXPECT_EQ(pixel_count(612, 2), 1224u);
  EXPECT_EQ(pixel_count(792, 2), 1584u);
  EXPECT_EQ(pixel_count(-5, 2), 0u);
  EXPECT_EQ(pixel_count(1e30f, 1e10f), UINT32_MAX);
  auto thin = render_list(d, small, {}, 0, 5, Transform{}, {});
  EXPECT_EQ(thin.width, 1u);
  // The page colour fills the image; white paper turns 33 33 33 on a dark page.
  EXPECT_EQ(px(thin, 0, 0), (Px{255, 255, 255, 255}));
  EXPECT_EQ(px(render_list(d, small, {}, 4, 4, Transform{}, dark()), 1, 1), (Px{0x33, 0x33, 0x33, 255}));
  d.settings.pageColor = Rgb{10, 20, 30};
  EXPECT_EQ(px(render_list(d, small, {}, 4, 4, Transform{}, {}), 1, 1), (Px{10, 20, 30, 255}));
  auto empty = render_items(d, {}, {}, 0, 0, 0, 3, 2);
  EXPECT_EQ(empty.width, 1u);
  EXPECT_EQ(empty.height, 6u);
  for (uint8_t b : empty.rgba) ASSERT_EQ(b, 0);
}

TEST(Dispatch, GroupsTransformTheirChildren) {
  // A turned group (down) at (50, 20) puts child point (10, 0) at (50, 30).
  Draw turned(Draw::Turned{{fill(10, 0, 2, 2, {255, 0, 0})}, {50, 20}, 1});
  auto r = items({turned});
  EXPECT_EQ(px(r, 49, 31), (Px{255, 0, 0, 255}));
  // 450 degrees turns like 90; NaN not at all.
  Draw spun(Draw::Spun{{fill(60, 48, 10, 4, {0, 0, 255})}, {450, false, false}, {50, 50}});
  auto s = items({spun});
  EXPECT_EQ(px(s, 49, 62), (Px{0, 0, 255, 255}));
  Draw still(Draw::Spun{{fill(60, 48, 10, 4, {0, 0, 255})}, {NAN, false, false}, {50, 50}});
  EXPECT_EQ(px(items({still}), 65, 50), (Px{0, 0, 255, 255}));
  // Both flips mirror through the centre.
  Draw mirrored(Draw::Spun{{fill(60, 48, 10, 4, {0, 0, 255})}, {0, true, true}, {50, 50}});
  EXPECT_EQ(px(items({mirrored}), 35, 50), (Px{0, 0, 255, 255}));
  // Nested: a group inside a turned group inside a spun group.
  Draw nested(
      Draw::Spun{{Draw(Draw::Turned{{Draw(Draw::Group{"", {fill(10, 0, 2, 2, {0, 255, 0})}, 0})}, {50, 20}, 1})},
                 {180, false, false},
                 {50, 50}});
  EXPECT_EQ(px(items({nested}), 50, 68), (Px{0, 255, 0, 255}));
}

TEST(Dispatch, ClipGroupsAndCulling) {
  Draw clip(Draw::Clip{{fill(0, 0, 100, 100, {255, 0, 0})}, {20, 20, 10, 10}});
  auto r = items({clip});
  EXPECT_EQ(px(r, 25, 25), (Px{255, 0, 0, 255}));
  EXPECT_EQ(px(r, 35, 35)[3], 0);
  // Entirely left of the visible rectangle: nothing, though the child reaches in.
  Draw away(Draw::Clip{{fill(-500, 0, 700, 100, {255, 0, 0})}, {-300, 0, 10, 10}});
  EXPECT_EQ(px(items({away}), 5, 5)[3], 0);
  Draw infinite(Draw::Clip{{fill(0, 0, 100, 100, {255, 0, 0})}, {0, 0, 10, INFINITY}});
  EXPECT_EQ(px(items({infinite}), 5, 5)[3], 0);
  // A rectangle whose right edge meets the visible rectangle's left edge counts as touching.
  Box vis{10, 10, 20, 20};
  EXPECT_TRUE((Box{0, 10, 10, 20}).touches(vis));
  EXPECT_FALSE((Box{0, 10, 9.99, 20}).touches(vis));
}

TEST(Marks, RectanglesLinesInkAndPaths) {
  // Background rectangles use the background range on a dark page.
  auto bg = items({fill(0, 0, 10, 10, {255, 255, 255}, 1, true), fill(10, 0, 10, 10, {255, 255, 255})}, dark());
  EXPECT_EQ(px(bg, 5, 5), (Px{0x4A, 0x4A, 0x4A, 255}));
  EXPECT_EQ(px(bg, 15, 5), (Px{0x33, 0x33, 0x33, 255}));
  DrawList list;
  for (uint8_t style = 0; style <= 5; ++style)
    list.push_back(Draw(Draw::Line{std::nullopt, 5, 8 + style * 12.0f, 95, 8 + style * 12.0f, 2, 1, style, {0, 0, 0}}));
  list.push_back(Draw(Draw::Line{std::nullopt, 95, 85, 60, 85, 1, 1, 4, {200, 0, 0}}));  // wave drawn right to left
  list.push_back(Draw(Draw::Polyline{{{10, 85}, {20, 95}, {30, 85}}, 3, 0.5f, {0, 0, 200}}));
  list.push_back(Draw(Draw::Polyline{{{45, 90}}, 6, 1, {0, 150, 0}}));                 // a dot
  list.push_back(Draw(Draw::Polyline{{{NAN, 1}, {INFINITY, 2}}, 6, 1, {0, 150, 0}}));  // nothing
  list.push_back(Draw(
      Draw::Path{{doc::path_seg::Move{50, 75}, doc::path_seg::Cubic{60, 65, 70, 85, 80, 75}, doc::path_seg::Close{}},
                 Rgb{255, 200, 0},
                 Rgb{0, 0, 0},
                 0}));
  auto r = items(list);
  EXPECT_EQ(px(r, 45, 90), (Px{0, 150, 0, 255}));
  EXPECT_TRUE(render_test::matches_golden(r, "marks"));
}

TEST(Pictures, PlaceholderCropAndCache) {
  auto d = blank();
  // Missing part: a grey box, opaque even at half opacity; mapped on a dark page.
  Draw missing(Draw::Image{"nope.png", "", {10, 10, 20, 20}, {}, 0.5f});
  EXPECT_EQ(px(items({missing}, {}, d), 15, 15), (Px{0xD0, 0xD0, 0xD0, 255}));
  Rgb grey = dark().ink({0xD0, 0xD0, 0xD0});
  EXPECT_EQ(px(items({missing}, dark(), d), 15, 15), (Px{grey.r, grey.g, grey.b, 255}));
  // Four stripes of 100 pixels; cropping a quarter from each side shows the middle two.
  std::vector<uint8_t> rgba(400 * 2 * 4);
  const Rgb stripes[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 400; ++x) {
      Rgb s = stripes[x / 100];
      uint8_t* p = &rgba[(y * 400 + x) * 4];
      p[0] = s.r, p[1] = s.g, p[2] = s.b, p[3] = 255;
    }
  d.media["p.png"] = std::make_shared<const doc::Bytes>(*image::encode_png(400, 2, rgba));
  images().clear();
  Draw cropped(Draw::Image{"p.png", "", {0, 0, 100, 50}, {0.25f, 0, 0.25f, 0}, 1});
  auto r = items({cropped}, dark(), d);  // picture pixels are never mapped
  EXPECT_EQ(px(r, 20, 20), (Px{0, 255, 0, 255}));
  EXPECT_EQ(px(r, 80, 20), (Px{0, 0, 255, 255}));
  EXPECT_EQ(images().size(), 1u);
  // Outside the visible rectangle: not even looked up.
  images().clear();
  Draw far(Draw::Image{"p.png", "", {1000, 1000, 10, 10}, {}, 1});
  items({far}, {}, d);
  EXPECT_EQ(images().size(), 0u);
  // An over-crop keeps 5 % of the picture; the frame stays filled.
  Draw over(Draw::Image{"p.png", "", {0, 0, 100, 50}, {0.6f, 0, 0.6f, 0}, 1});
  EXPECT_EQ(px(items({over}, {}, d), 50, 20)[3], 255);
}

TEST(Shapes, EffectsAndOutlines) {
  doc::ShapeEffects shadow;
  shadow.shadow = doc::Shadow{{0, 0, 0}, 50, 0, 10, 45, false};
  Draw shape(
      Draw::Shape{shadow, std::nullopt, Rgb{255, 0, 0}, std::nullopt, {20, 20, 40, 40}, 1, doc::ShapeKind::rectangle});
  auto r = items({shape});
  EXPECT_EQ(px(r, 40, 40), (Px{255, 0, 0, 255}));
  // The shadow: shifted by (7.07, 7.07), at half opacity.
  EXPECT_NEAR(px(r, 64, 64)[3], 127, 2);
  EXPECT_EQ(px(r, 64, 24)[3], 0);
  // Neither filled nor outlined: nothing, not even the effects.
  Draw none(
      Draw::Shape{shadow, std::nullopt, std::nullopt, std::nullopt, {20, 20, 40, 40}, 1, doc::ShapeKind::rectangle});
  auto n = items({none});
  for (uint8_t b : n.rgba) ASSERT_EQ(b, 0);
  // A soft edge larger than half the side: no outline drawn.
  doc::ShapeEffects soft;
  soft.softEdge = 100;
  Draw softened(
      Draw::Shape{soft, std::nullopt, Rgb{0, 0, 255}, Rgb{0, 0, 0}, {10, 10, 40, 20}, 4, doc::ShapeKind::ellipse});
  doc::ShapeEffects glow;
  glow.glow = doc::Glow{{255, 200, 0}, 6, 20};
  Draw glowing(Draw::Shape{glow, std::nullopt, std::nullopt, Rgb{0, 0, 0}, {55, 55, 35, 35}, 2, doc::ShapeKind::star});
  auto all = items({softened, glowing, shape});
  EXPECT_TRUE(render_test::matches_golden(all, "shape_effects"));
}

TEST(Text, GlyphRunsDarkeningAndOpacity) {
  auto face = fonts::word::resolve("DejaVu Sans", false, false).face;
  auto run = [&](float alpha, uint8_t bold, uint8_t italic, float y) {
    Draw::Glyphs g{{}, {}, {}, {}, {}, face};
    g.size = 14;
    g.alpha = alpha;
    g.synth_bold = bold;
    g.synth_italic = italic;
    g.color = {0, 0, 0};
    float x = 4;
    for (char32_t ch : std::u32string(U"Ink")) {
      uint32_t gid = face->glyph_for(ch);
      g.glyphs.push_back({gid, x, y});
      x += float(face->advance(gid) * 14 / face->units_per_em);
    }
    return Draw(std::move(g));
  };
  auto zero = items({run(0, 0, 0, 20)});
  for (uint8_t b : zero.rgba) ASSERT_EQ(b, 0);
  RenderOptions screen;
  screen.screen = true;
  auto plain = items({run(1, 0, 0, 20)});
  auto darker = items({run(1, 0, 0, 20)}, screen);
  auto inked = [](const Rendered& r) {
    long sum = 0;
    for (size_t i = 3; i < r.rgba.size(); i += 4) sum += r.rgba[i];
    return sum;
  };
  EXPECT_GT(inked(darker), inked(plain));
  // Below full opacity there is no darkening.
  EXPECT_EQ(inked(items({run(0.9f, 0, 0, 20)}, screen)), inked(items({run(0.9f, 0, 0, 20)})));
  // A glyph far left of the region is culled; one below it is still painted.
  auto all = items({run(1, 0, 0, 20), run(1, 1, 0, 40), run(1, 0, 1, 60), run(0.5f, 1, 1, 80)}, screen);
  EXPECT_TRUE(render_test::matches_golden(all, "glyph_runs"));
}

TEST(Text, MarksAndLabels) {
  DrawList list = {Draw(Draw::Mark{U'\u00B6', std::nullopt, 5, 20, 14}),
                   Draw(Draw::Mark{U'\u2192', Rgb{200, 0, 0}, 25, 20, 14}),
                   Draw(Draw::Label{"Section Break (Next Page)", 2, 45, 8})};
  auto r = items(list);
  EXPECT_TRUE(render_test::matches_golden(r, "marks_labels"));
  // Mark colour at alpha 229.
  int best = 0;
  for (size_t i = 3; i < r.rgba.size(); i += 4) best = std::max(best, int(r.rgba[i]));
  EXPECT_EQ(best, 229);
}

TEST(Watermark, CentredOnPaperAndDiagonal) {
  auto d = blank();
  d.settings.watermark = doc::Watermark{"DRAFT", "DejaVu Sans", {0xC0, 0, 0}, true, true};
  PageGeometry page{200, 250, 0};
  auto r = render_list_page(d, page, {}, {}, 1);
  EXPECT_TRUE(render_test::matches_golden(r, "watermark"));
  // Balloons widen the page: the text stays centred on the paper.
  auto wide = render_list_page(d, PageGeometry{200 + 216, 250, 216}, {}, {}, 1);
  for (uint32_t y = 0; y < 250; ++y)
    for (uint32_t x = 200; x < 416; ++x) ASSERT_EQ(px(wide, x, y), (Px{255, 255, 255, 255}));
}

TEST(PagePicture, TileStretchAndLimits) {
  auto d = blank();
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255};
  d.media["bg.png"] = std::make_shared<const doc::Bytes>(*image::encode_png(2, 2, rgba));
  d.settings.pagePicture = doc::PagePicture{"bg.png", "TILE", ""};
  auto tiled = render_list_page(d, {8, 8, 0}, {}, {}, 1);
  // Each picture pixel covers 0.75 points: the pattern repeats every 1.5 points.
  EXPECT_EQ(px(tiled, 3, 0), px(tiled, 0, 0));
  d.settings.pagePicture->fill_type = "stretch";
  auto stretched = render_list_page(d, {8, 8, 0}, {}, {}, 1);
  EXPECT_EQ(px(stretched, 1, 1), (Px{255, 0, 0, 255}));
  EXPECT_EQ(px(stretched, 6, 1), (Px{0, 0, 255, 255}));
  // A header promising 10,000 x 10,000 pixels is never decoded.
  std::vector<uint8_t> huge = *image::encode_png(1, 1, std::vector<uint8_t>{1, 2, 3, 255});
  huge[16] = 0, huge[17] = 0, huge[18] = 0x27, huge[19] = 0x10, huge[20] = 0, huge[21] = 0, huge[22] = 0x27,
  huge[23] = 0x10;
  d.media["bg.png"] = std::make_shared<const doc::Bytes>(huge);
  images().clear();
  auto skipped = render_list_page(d, {8, 8, 0}, {}, {}, 1);
  EXPECT_EQ(px(skipped, 4, 4), (Px{255, 255, 255, 255}));
  EXPECT_EQ(images().size(), 0u);
}

TEST(TextArt, LayersPaintedWithGradientAndOutline) {
  auto face = fonts::word::resolve("DejaVu Sans", true, false).face;
  std::vector<Draw::Glyph> glyphs;
  float x = 6;
  for (char32_t ch : std::u32string(U"Art")) {
    uint32_t gid = face->glyph_for(ch);
    glyphs.push_back({gid, x, 62});
    x += float(face->advance(gid) * 40 / face->units_per_em);
  }
  doc::TextEffects fx;
  fx.fill = doc::TextFill{doc::TextFillGradient{{{0, {255, 0, 0}, 0}, {100, {0, 0, 255}, 0}}, 0}};
  fx.outline = doc::TextOutline{Rgb{0, 0, 0}, 1.5f, 0};
  Draw art(Draw::ArtText{layout::display::wordart::glyph_path(*face, glyphs, false, 40), fx, 1, {0, 128, 0}});
  auto r = items({art});
  EXPECT_TRUE(render_test::matches_golden(r, "text_art"));
  // An outline with non-finite bounds paints nothing.
  Draw broken(Draw::ArtText{{{folimo::fonts::PathEl::Kind::MoveTo, {{NAN, 0}}}}, fx, 1, {0, 0, 0}});
  for (uint8_t b : items({broken}).rgba) ASSERT_EQ(b, 0);
}

TEST(RenderPage, LaidOutPages) {
  auto d = blank();
  d.settings.pageColor = Rgb{200, 210, 220};
  layout::Page page;
  page.w = 20;
  page.h = 30;
  auto r = render_page(d, page, {}, 2);
  EXPECT_EQ(r.width, 40u);
  EXPECT_EQ(r.height, 60u);
  EXPECT_EQ(px(r, 39, 59), (Px{200, 210, 220, 255}));
  // A tile: scale and translation.
  auto tile = render_region(d, page, 8, 8, Transform{2, 0, 0, 2, -16, -16}, {});
  EXPECT_EQ(tile.width, 8u);
  EXPECT_EQ(px(tile, 7, 7), (Px{200, 210, 220, 255}));
  EXPECT_EQ(background_at(d, page, {}, 5, 5), (Rgb{200, 210, 220}));
  EXPECT_EQ(background_at(d, page, dark(), NAN, 5), dark().ink({200, 210, 220}));
}

TEST(Marks, InkAndPathStrokeWidths) {
  auto coverage = [](const Rendered& r) {
    long sum = 0;
    for (size_t i = 3; i < r.rgba.size(); i += 4) sum += r.rgba[i];
    return sum;
  };
  auto dot = [&](float width) { return items({Draw(Draw::Polyline{{{50.5f, 50.5f}}, width, 1, {0, 0, 0}})}); };
  EXPECT_EQ(px(dot(500), 1, 1)[3], 255);  // 200 wide: reaches the corners
  long thin = coverage(dot(0.1f)), unit = coverage(dot(NAN));
  EXPECT_GT(thin, 0);
  EXPECT_LT(thin, 40);                 // 0.25 wide
  EXPECT_NEAR(double(unit), 200, 60);  // 1 wide: about pi / 4 of a pixel
  auto stroked = [&](float width) {
    return coverage(items({Draw(
        Draw::Path{{doc::path_seg::Move{10, 50}, doc::path_seg::Line{90, 50}}, std::nullopt, Rgb{0, 0, 0}, width})}));
  };
  EXPECT_EQ(stroked(0), stroked(0.75f));
  EXPECT_EQ(stroked(NAN), stroked(0.75f));
  EXPECT_EQ(stroked(1000), stroked(200));
}

TEST(Pictures, UnreadableMetafileWarnsOnceAndShowsTheGreyBox) {
  auto d = blank();
  std::vector<uint8_t> emf(64, 0);
  emf[0] = 1;
  emf[40] = 0x20, emf[41] = 0x45, emf[42] = 0x4D, emf[43] = 0x46;
  d.media["m.emf"] = std::make_shared<const doc::Bytes>(emf);
  std::vector<std::string> warnings;
  auto old =
      base::log::set_sink([&](base::log::Level, std::string_view, std::string_view m) { warnings.emplace_back(m); });
  Draw pic(Draw::Image{"m.emf", "", {10, 10, 20, 20}, {}, 1});
  auto first = items({pic}, {}, d);
  auto second = items({pic}, {}, d);
  base::log::set_sink(old);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "picture `m.emf` is a metafile that could not be read");
  EXPECT_EQ(px(second, 15, 15), (Px{0xD0, 0xD0, 0xD0, 255}));
}
