#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.h"
#include "fonts/fontdb.h"

using namespace folimo::fonts;
using fonts_test::read_file;
using fonts_test::system_font;

namespace {

Face load(const std::string& file) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(read_file(system_font(file)));
  auto found = enumerate_faces(*bytes);
  return make_face(bytes, 0, found[0].family, found[0].style, found[0].legacy, {});
}

TEST(Palette, ReferencesResolve) {
  std::vector<color::Rgba> pal = {{10, 20, 30, 255}, {1, 2, 3, 4}, {}, {}};
  EXPECT_EQ(color::resolve_palette(pal, 0xFFFF, 0.5f), color::Color(color::Foreground{0.5f}));
  EXPECT_EQ(color::resolve_palette(pal, 7, 1.0f), color::Color(color::Rgba{0, 0, 0, 0}));
  EXPECT_EQ(color::resolve_palette(pal, 0, 0.5f), color::Color(color::Rgba{10, 20, 30, 128}));
  EXPECT_EQ(color::resolve_palette(pal, 0, NAN), color::Color(color::Rgba{10, 20, 30, 255}));
  EXPECT_EQ(color::resolve_palette(pal, 0, 3.0f), color::Color(color::Rgba{10, 20, 30, 255}));
}

TEST(Palette, CpalPaletteZero) {
  // One palette of two entries starting at record 1 of three.
  std::vector<uint8_t> cpal = {0,  0,  0,   2, 0, 1,   0,  3, 0, 0, 0, 14, 0, 1, 1, 2, 3, 4, /* bgra */ 30,
                               20, 10, 255, 0, 0, 255, 128};
  auto p = color::palette0(cpal);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0], (color::Rgba{10, 20, 30, 255}));
  EXPECT_EQ(p[1], (color::Rgba{255, 0, 0, 128}));
  cpal[3] = 3;  // more entries than records
  EXPECT_TRUE(color::palette0(cpal).empty());
  EXPECT_TRUE(color::palette0({}).empty());
}

TEST(Recorder, StopsNestingAndOverflow) {
  Face f = load("DejaVuSans.ttf");
  {
    color::Recorder r(*f, {});
    r.fill_linear({0, 0}, {1, 1},
                  {{1.0f, 0xFFFF, 1.0f}, {NAN, 0xFFFF, 1.0f}, {0.0f, 0xFFFF, 1.0f}, {0.5f, 0xFFFF, 1.0f}},
                  color::Extend::Pad);
    auto ops = std::move(r).finish();
    ASSERT_TRUE(ops);
    auto& lin = std::get<color::Linear>(std::get<ColorOp::Fill>((*ops)[0].op).paint);
    ASSERT_EQ(lin.stops.size(), 3u);
    EXPECT_EQ(lin.stops[0].offset, 0);
    EXPECT_EQ(lin.stops[1].offset, 0.5f);
    EXPECT_EQ(lin.stops[2].offset, 1);
  }
  {
    color::Recorder r(*f, {});
    r.push_layer(3);
    EXPECT_FALSE(std::move(r).finish());
  }
  {
    color::Recorder r(*f, {});
    r.pop_clip();
    r.push_layer(3);
    EXPECT_FALSE(std::move(r).finish());
  }
  {
    color::Recorder r(*f, {});
    for (size_t i = 0; i < color::kMaxOps / 2; ++i) {
      r.push_transform({});
      r.pop_transform();
    }
    ASSERT_TRUE(color::Recorder(r).finish());
    r.push_transform({});
    EXPECT_FALSE(std::move(r).finish());
  }
  {
    // A glyph clip is the outline turned back to y up.
    color::Recorder r(*f, {});
    uint32_t h = f->glyph_for(U'H');
    r.fill_glyph(h, std::nullopt, [&] { r.fill_solid(0xFFFF, 1); });
    auto ops = std::move(r).finish();
    ASSERT_TRUE(ops);
    ASSERT_EQ(ops->size(), 3u);
    auto& clip = std::get<ColorOp::PushClip>((*ops)[0].op);
    EXPECT_EQ(clip.path, transformed(f->glyph_outline(h), Affine{1, 0, 0, -1, 0, 0}));
  }
}

TEST(ColorGlyphs, LayeredGlyphsRecordClipsAndFills) {
  Face f = load("AmiriQuranColored.ttf");
  ASSERT_TRUE(f->has_color_glyphs());
  EXPECT_FALSE(load("DejaVuSans.ttf")->has_color_glyphs());
  // A vowel mark that the colour font draws from layers.
  uint32_t g = f->glyph_for(U'\u064E');
  auto data = f->color_glyph(g, 32);
  ASSERT_TRUE(data);
  auto& ops = std::get<ColorGlyphData::Ops>(data->v).ops;
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops.size() % 3, 0u);
  EXPECT_TRUE(std::holds_alternative<ColorOp::PushClip>(ops[0].op));
  EXPECT_TRUE(std::holds_alternative<ColorOp::Fill>(ops[1].op));
  EXPECT_TRUE(std::holds_alternative<ColorOp::PopClip>(ops[2].op));
  // A glyph without colour layers and without strikes has no colour form.
  EXPECT_FALSE(f->color_glyph(f->glyph_for(U' '), 32));
}

TEST(ColorGlyphs, EmojiBitmapsArePlaced) {
  Face f = load("NotoColorEmoji.ttf");
  ASSERT_TRUE(f->has_color_glyphs());
  for (float size : {0.0f, -1.0f, NAN, 10000.0f, 20.0f}) {
    auto data = f->color_glyph(f->glyph_for(U'\U0001F600'), size);
    ASSERT_TRUE(data) << size;
    auto& bgra = std::get<ColorGlyphData::Bgra>(data->v);
    EXPECT_EQ(bgra.data.size(), size_t(bgra.at.width) * bgra.at.height * 4);
    EXPECT_EQ(bgra.at.ppem, 109);
    EXPECT_NEAR(bgra.at.x1 - bgra.at.x0, bgra.at.width * f->units_per_em / 109, 1e-9);
    EXPECT_LT(bgra.at.y0, 0);
  }
}

TEST(ColorGlyphs, PlacementOfStrikeBitmaps) {
  color::Bitmap bm;
  bm.format = color::Bitmap::Format::Png;
  bm.width = 136;
  bm.height = 128;
  bm.bearing_y = 1900;
  bm.ppem_x = bm.ppem_y = 109;
  auto top_left = color::bitmap_placement(bm, 2048);
  ASSERT_TRUE(top_left);
  auto& a = std::get<ColorGlyphData::Png>(top_left->v).at;
  EXPECT_EQ(a.x0, 0);
  EXPECT_EQ(a.y0, -1900);
  EXPECT_DOUBLE_EQ(a.x1, 136 * 2048.0 / 109);
  EXPECT_DOUBLE_EQ(a.y1, 128 * 2048.0 / 109 - 1900);
  bm.bottom_left_origin = true;
  auto bottom_left = color::bitmap_placement(bm, 2048);
  ASSERT_TRUE(bottom_left);
  auto& b = std::get<ColorGlyphData::Png>(bottom_left->v).at;
  EXPECT_DOUBLE_EQ(b.y0, -1900 - 128 * 2048.0 / 109);
  EXPECT_DOUBLE_EQ(b.y1, -1900);
  bm.width = bm.height = 2049;
  EXPECT_FALSE(color::bitmap_placement(bm, 2048));
  bm.width = bm.height = 2048;
  EXPECT_TRUE(color::bitmap_placement(bm, 2048));
  bm.format = color::Bitmap::Format::Bgra;  // too short
  EXPECT_FALSE(color::bitmap_placement(bm, 2048));
  bm.format = color::Bitmap::Format::Mask;
  EXPECT_FALSE(color::bitmap_placement(bm, 2048));
}

}  // namespace
