#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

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

namespace {

// Big-endian writers for hand-made tables.
struct Writer {
  std::vector<uint8_t> b;
  Writer& u8(uint32_t v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  Writer& u16(uint32_t v) { return u8(v >> 8).u8(v); }
  Writer& u24(uint32_t v) { return u8(v >> 16).u16(v & 0xFFFF); }
  Writer& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
};

// A COLR version 1 table: 'A' is a translated solid glyph with a clip box,
// 'B' a gradient, 'C' refers to itself, 'D' composites two fills.
std::vector<uint8_t> colr_v1(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  Writer w;
  w.u16(1).u16(0).u32(0).u32(0).u16(0).u32(34).u32(0).u32(0).u32(0).u32(0);  // header, 34 bytes
  const size_t list = 34, records = 4 + 4 * 6;
  // Paints, at offsets from the base glyph list.
  const size_t pa = records, pa_glyph = pa + 8, pa_solid = pa_glyph + 6;
  const size_t pb = pa_solid + 5, pb_linear = pb + 6, pb_line = pb_linear + 16;
  const size_t pc = pb_line + 3 + 2 * 6;
  const size_t pd = pc + 3, pd_src = pd + 8, pd_back = pd_src + 5;
  const size_t clips = list + pd_back + 5;
  w.u32(4).u16(a).u32(pa).u16(b).u32(pb).u16(c).u32(pc).u16(d).u32(pd);
  w.u8(14).u24(pa_glyph - pa).u16(100).u16(uint16_t(-50));
  w.u8(10).u24(pa_solid - pa_glyph).u16(a);
  w.u8(2).u16(0).u16(0x2000);  // palette 0 at alpha 0.5
  w.u8(10).u24(pb_linear - pb).u16(b);
  w.u8(4).u24(pb_line - pb_linear).u16(0).u16(0).u16(100).u16(0).u16(0).u16(100);
  w.u8(2).u16(2).u16(0x4000).u16(0).u16(0x4000).u16(0).u16(1).u16(0x4000);  // reflect; stops 1.0 and 0.0
  w.u8(11).u16(c);
  w.u8(32).u24(pd_src - pd).u8(12).u24(pd_back - pd);
  w.u8(2).u16(1).u16(0x4000);
  w.u8(2).u16(0xFFFF).u16(0x4000);
  // Clip list: one box for 'A'.
  w.u8(1).u32(1).u16(a).u16(a).u24(1 + 4 + 7).u8(1).u16(0).u16(0).u16(500).u16(700);
  uint32_t clip_at = uint32_t(clips);
  for (int k = 0; k < 4; ++k) w.b[22 + k] = uint8_t(clip_at >> (8 * (3 - k)));
  return w.b;
}

std::vector<uint8_t> cpal_red_blue() {
  Writer w;
  w.u16(0).u16(2).u16(1).u16(2).u32(14).u16(0);
  w.u8(0).u8(0).u8(255).u8(255);  // red, as BGRA
  w.u8(255).u8(0).u8(0).u8(255);  // blue
  return w.b;
}

TEST(ColorGlyphs, PaintGraphsOfColrVersionOne) {
  auto base = read_file(system_font("DejaVuSans.ttf"));
  Face plain = load("DejaVuSans.ttf");
  uint16_t a = uint16_t(plain->glyph_for(U'A')), b = uint16_t(plain->glyph_for(U'B'));
  uint16_t c = uint16_t(plain->glyph_for(U'C')), d = uint16_t(plain->glyph_for(U'D'));
  auto bytes = std::make_shared<const std::vector<uint8_t>>(
      fonts_test::with_tables(base, {{"COLR", colr_v1(a, b, c, d)}, {"CPAL", cpal_red_blue()}}));
  Face f = make_face(bytes, 0, "Colour", "Regular", "Colour", {});
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->has_color_glyphs());

  auto da = f->color_glyph(a, 32);
  ASSERT_TRUE(da);
  auto& ops = std::get<ColorGlyphData::Ops>(da->v).ops;
  ASSERT_EQ(ops.size(), 7u);
  OutlinePath box = {{PathEl::Kind::MoveTo, {{0, 0}}},
                     {PathEl::Kind::LineTo, {{500, 0}}},
                     {PathEl::Kind::LineTo, {{500, 700}}},
                     {PathEl::Kind::LineTo, {{0, 700}}},
                     {PathEl::Kind::Close, {}}};
  EXPECT_EQ(std::get<ColorOp::PushClip>(ops[0].op).path, box);
  EXPECT_EQ(std::get<ColorOp::PushTransform>(ops[1].op).t, (Affine{1, 0, 0, 1, 100, -50}));
  EXPECT_EQ(std::get<ColorOp::PushClip>(ops[2].op).path, transformed(f->glyph_outline(a), Affine{1, 0, 0, -1, 0, 0}));
  EXPECT_EQ(std::get<color::Solid>(std::get<ColorOp::Fill>(ops[3].op).paint).color,
            color::Color(color::Rgba{255, 0, 0, 128}));
  EXPECT_TRUE(std::holds_alternative<ColorOp::PopClip>(ops[4].op));
  EXPECT_TRUE(std::holds_alternative<ColorOp::PopTransform>(ops[5].op));
  EXPECT_TRUE(std::holds_alternative<ColorOp::PopClip>(ops[6].op));

  auto db = f->color_glyph(b, 32);
  ASSERT_TRUE(db);
  auto& gops = std::get<ColorGlyphData::Ops>(db->v).ops;
  ASSERT_EQ(gops.size(), 3u);
  auto& lin = std::get<color::Linear>(std::get<ColorOp::Fill>(gops[1].op).paint);
  EXPECT_EQ(lin.p0, (Point{0, 0}));
  EXPECT_EQ(lin.p1, (Point{100, 0}));
  EXPECT_EQ(lin.extend, color::Extend::Reflect);
  ASSERT_EQ(lin.stops.size(), 2u);
  EXPECT_EQ(lin.stops[0].offset, 0);
  EXPECT_EQ(lin.stops[0].color, color::Color(color::Rgba{0, 0, 255, 255}));
  EXPECT_EQ(lin.stops[1].offset, 1);

  // A paint graph that refers to itself gives nothing (and there are no strikes).
  EXPECT_FALSE(f->color_glyph(c, 32));

  auto dd = f->color_glyph(d, 32);
  ASSERT_TRUE(dd);
  auto& cops = std::get<ColorGlyphData::Ops>(dd->v).ops;
  ASSERT_EQ(cops.size(), 6u);
  EXPECT_EQ(std::get<ColorOp::PushLayer>(cops[0].op).mode, 3);
  EXPECT_EQ(std::get<color::Solid>(std::get<ColorOp::Fill>(cops[1].op).paint).color,
            color::Color(color::Foreground{1.0f}));
  EXPECT_EQ(std::get<ColorOp::PushLayer>(cops[2].op).mode, 12);
  EXPECT_EQ(std::get<color::Solid>(std::get<ColorOp::Fill>(cops[3].op).paint).color,
            color::Color(color::Rgba{0, 0, 255, 255}));
  EXPECT_TRUE(std::holds_alternative<ColorOp::PopLayer>(cops[5].op));

  // A glyph with no paint and no strikes has no colour form.
  EXPECT_FALSE(f->color_glyph(plain->glyph_for(U'E'), 32));

  // Damaged paint graphs never read outside the table.
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    auto colr = colr_v1(a, b, c, d);
    for (int k = 0; k < 3; ++k) colr[rng() % colr.size()] = uint8_t(rng());
    if (round % 5 == 0) colr.resize(rng() % colr.size());
    auto damaged = std::make_shared<const std::vector<uint8_t>>(
        fonts_test::with_tables(base, {{"COLR", colr}, {"CPAL", cpal_red_blue()}}));
    Face g = make_face(damaged, 0, "Colour", "Regular", "Colour", {});
    for (uint16_t gid : {a, b, c, d}) (void)g->color_glyph(gid, 32);
  }
}

}  // namespace
