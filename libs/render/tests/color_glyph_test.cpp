#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fonts/fontdb.h"
#include "golden.h"
#include "render/color_glyph.h"

using namespace folimo::render;
using namespace folimo::fonts;
using render_test::px;

namespace {
Face load(const std::string& file) {
  for (const char* dir : {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype", "/usr/share/fonts"}) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (e.path().filename() != file) continue;
      auto bytes = std::make_shared<const std::vector<uint8_t>>(render_test::read_bytes(e.path()));
      auto found = enumerate_faces(*bytes);
      if (found.empty()) return nullptr;
      return make_face(bytes, 0, found[0].family, found[0].style, found[0].legacy, {});
    }
  }
  return nullptr;
}

ColorOp fill(color::Paint p) { return ColorOp{ColorOp::Fill{std::move(p)}}; }
ColorOp clip_box(double x0, double y0, double x1, double y1) {
  using K = PathEl::Kind;
  return ColorOp{ColorOp::PushClip{{{K::MoveTo, {{x0, y0}}},
                                    {K::LineTo, {{x1, y0}}},
                                    {K::LineTo, {{x1, y1}}},
                                    {K::LineTo, {{x0, y1}}},
                                    {K::Close, {}}}}};
}
ColorOp pop_clip() { return ColorOp{ColorOp::PopClip{}}; }

// Paints a paint-operation glyph of 100 units per em into 100 x 100 pixels,
// the em square's top at the top of the image.
Rendered paint_ops(std::vector<ColorOp> ops, float opacity = 1) {
  Canvas c(100, 100, 0);
  color_glyph::draw(c, color_glyph::Paint{std::move(ops)}, Transform{1, 0, 0, 1, 0, 100}, Color{0, 0, 1, 1}, 100,
                    opacity);
  return c.finish();
}
}  // namespace

TEST(ColorGlyph, SizeBuckets) {
  EXPECT_EQ(color_glyph::size_bucket(20), 32u);
  EXPECT_EQ(color_glyph::size_bucket(0.3), 1u);
  EXPECT_EQ(color_glyph::size_bucket(1), 1u);
  EXPECT_EQ(color_glyph::size_bucket(64), 64u);
  EXPECT_EQ(color_glyph::size_bucket(5000), 4096u);
  EXPECT_EQ(color_glyph::size_bucket(NAN), 64u);
}

TEST(ColorGlyph, ClipsSolidsAndForeground) {
  // Palette red in the lower-left quarter (y up), foreground at half alpha above it.
  auto r = paint_ops({clip_box(0, 0, 50, 50), fill(color::Solid{color::Rgba{255, 0, 0, 255}}), pop_clip(),
                      clip_box(0, 50, 50, 100), fill(color::Solid{color::Foreground{0.5f}}), pop_clip()});
  EXPECT_EQ(px(r, 25, 75), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(px(r, 25, 25), (std::array<int, 4>{0, 0, 128, 128}));
  EXPECT_EQ(px(r, 75, 75)[3], 0);
  // Extra pops are ignored; an opacity of -1 hides everything.
  auto extra = paint_ops({clip_box(0, 0, 50, 50), fill(color::Solid{color::Rgba{255, 0, 0, 255}}), pop_clip(),
                          pop_clip(), ColorOp{ColorOp::PopLayer{}}});
  EXPECT_EQ(px(extra, 25, 75), (std::array<int, 4>{255, 0, 0, 255}));
  auto hidden = paint_ops({fill(color::Solid{color::Rgba{255, 0, 0, 255}})}, -1);
  EXPECT_EQ(px(hidden, 50, 50)[3], 0);
}

TEST(ColorGlyph, GradientRules) {
  std::vector<color::Stop> two = {{color::Rgba{255, 0, 0, 255}, 0}, {color::Rgba{0, 0, 255, 255}, 1}};
  // A radial gradient whose end radius is 0 fills with its last stop.
  auto radial = paint_ops({fill(color::Radial{{50, 50}, 0, {50, 50}, 0, two, color::Extend::Pad})});
  EXPECT_EQ(px(radial, 10, 10), (std::array<int, 4>{0, 0, 255, 255}));
  // One stop: a solid fill.
  auto single = paint_ops({fill(color::Linear{{0, 0}, {100, 0}, {two[0]}, color::Extend::Pad})});
  EXPECT_EQ(px(single, 90, 50), (std::array<int, 4>{255, 0, 0, 255}));
  // Sweep with equal angles: padded draws, repeated does not.
  auto pad = paint_ops({fill(color::Sweep{{50, 50}, 90, 90, two, color::Extend::Pad})});
  EXPECT_EQ(px(pad, 50, 90)[3], 255);
  auto rep = paint_ops({fill(color::Sweep{{50, 50}, 90, 90, two, color::Extend::Repeat})});
  EXPECT_EQ(px(rep, 50, 90)[3], 0);
  auto linear = paint_ops({fill(color::Linear{{0, 0}, {100, 0}, two, color::Extend::Pad})});
  EXPECT_GT(px(linear, 5, 50)[0], 230);
  EXPECT_GT(px(linear, 95, 50)[2], 230);
  auto sweep = paint_ops({fill(color::Sweep{{50, 50}, 0, 360, two, color::Extend::Pad})});
  EXPECT_TRUE(render_test::matches_golden(sweep, "colr_sweep"));
}

TEST(ColorGlyph, ColrAndBitmapFontsDraw) {
  Face colr = load("AmiriQuranColored.ttf");
  Face emoji = load("NotoColorEmoji.ttf");
  if (!colr || !emoji) GTEST_SKIP() << "colour fonts not installed";
  uint32_t g = colr->glyph_for(U'\u064E');  // a coloured mark
  auto d = color_glyph::drawable(*colr, g, true, 40);
  ASSERT_TRUE(d);
  EXPECT_TRUE(std::holds_alternative<color_glyph::Paint>(*d));
  EXPECT_EQ(color_glyph::drawable(*colr, g, true, 40), d);  // cached
  uint32_t smile = emoji->glyph_for(U'\U0001F600');
  auto bm = color_glyph::drawable(*emoji, smile, false, 40);
  ASSERT_TRUE(bm);
  ASSERT_TRUE(std::holds_alternative<color_glyph::Bitmap>(*bm));
  EXPECT_GT(std::get<color_glyph::Bitmap>(*bm).pixmap->width(), 8u);
  // A glyph without colour data is cached as absent.
  size_t before = color_glyph::cache_size();
  EXPECT_FALSE(color_glyph::drawable(*colr, colr->glyph_for(U'a'), true, 40));
  EXPECT_EQ(color_glyph::cache_size(), before + 1);
  auto line = render_text_line(*emoji, "\U0001F600\U0001F44D", 13, 60, 22, 2, 2);
  EXPECT_EQ(line.width, 120u);
  EXPECT_EQ(line.height, 44u);
  EXPECT_TRUE(render_test::matches_golden(line, "emoji_line"));
}

TEST(TextLine, SizesAndStopsAtWidth) {
  Face f = load("DejaVuSans.ttf");
  if (!f) GTEST_SKIP();
  auto r = render_text_line(*f, "Source Sans", 13, 244, 22, 2, 2);
  EXPECT_EQ(r.width, 488u);
  EXPECT_EQ(r.height, 44u);
  EXPECT_EQ(px(r, 487, 43), (std::array<int, 4>{255, 255, 255, 255}));
  EXPECT_TRUE(render_test::matches_golden(r, "text_line"));
  // Width 20: drawing stops after the glyph that passes it.
  auto cut = render_text_line(*f, "MMMMMMMM", 13, 20, 22, 2, 1);
  int inked_right = 0;
  for (uint32_t x = 30; x < cut.width; ++x)
    for (uint32_t y = 0; y < cut.height; ++y) inked_right += px(cut, x, y)[0] < 128;
  EXPECT_EQ(inked_right, 0);
  auto odd = render_text_line(*f, "x", NAN, -5, NAN, -1, NAN);
  EXPECT_EQ(odd.width, 1u);
  EXPECT_EQ(odd.height, 1u);
}

TEST(ColorGlyph, CacheClearsWhenFull) {
  Face f = load("DejaVuSans.ttf");
  if (!f) GTEST_SKIP();
  bool cleared = false;
  size_t before = color_glyph::cache_size();
  for (uint32_t g = 0; g < 5000; ++g) {
    EXPECT_FALSE(color_glyph::drawable(*f, g, true, 12));  // absent results are cached too
    size_t now = color_glyph::cache_size();
    ASSERT_LE(now, color_glyph::kCacheEntries);
    if (now < before) {
      EXPECT_EQ(now, 1u);
      cleared = true;
    }
    before = now;
  }
  EXPECT_TRUE(cleared);
  EXPECT_GT(color_glyph::cache_bytes(), 0u);
}
