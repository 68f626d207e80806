#include <gtest/gtest.h>

#include <numbers>

#include "builder.h"
#include "metafile/canvas.h"
#include "metafile/dib.h"
#include "metafile/geom.h"
#include "metafile/metafile.h"

namespace folimo::metafile {
namespace {

using test::Bytes;
using test::Emf;
using test::Wmf;

Error::Kind kind_of(const std::vector<uint8_t>& b) { return parse(b).error().kind; }

TEST(Metafile, Detection) {
  EXPECT_EQ(kind_of({1, 0, 0}), Error::Kind::NotMetafile);
  std::vector<uint8_t> wrong(44, 0);
  wrong[0] = 1;
  EXPECT_EQ(kind_of(wrong), Error::Kind::NotMetafile);
  Bytes bad;
  bad.u32(0x9ac6cdd7).u16(0).i16(0).i16(0).i16(100).i16(100).u16(1440).u32(0).u16(0);
  bad.u16(1).u16(8).u16(0x0300);
  EXPECT_EQ(kind_of(bad.b), Error::Kind::BadHeader);
  EXPECT_EQ(kind_of(Emf(0, 0, 2540, 2540).done()), Error::Kind::NoRecords);
  EXPECT_EQ(kind_of(Wmf().done()), Error::Kind::NoRecords);
}

TEST(Metafile, Sizes) {
  auto p = parse(Wmf(true, 0, 0, 1440, 720).rec(0x001E, {}).done());
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->width, 72);
  EXPECT_FLOAT_EQ(p->height, 36);
  EXPECT_TRUE(p->items.empty());
  p = parse(Wmf(true, 0, 0, 1440, 1440, 0).rec(0x001E, {}).done());
  EXPECT_FLOAT_EQ(p->width, 72);  // 0 units per inch reads as 1440
  auto e = parse(Emf(0, 0, 2540, 2540).rec(33, {}).done());
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->width, 72, 1e-4);
  EXPECT_NEAR(e->height, 72, 1e-4);
}

// A solid brush (index 0) and a null pen (index 1), both selected.
Wmf& solid(Wmf& w, uint32_t colour) {
  w.rec(0x02FC, {0, static_cast<int>(colour & 0xFFFF), static_cast<int>(colour >> 16), 0});
  w.rec(0x012D, {0});
  w.rec(0x012D, {static_cast<int>(0x8008)});  // stock null pen
  return w;
}

TEST(Metafile, WmfRectangleGolden) {
  Wmf w(true, 0, 0, 1440, 1440);
  solid(w, 0x0000FF).rec(0x041B, {1080, 1080, 360, 360});  // bottom, right, top, left
  auto p = parse(w.done());
  ASSERT_TRUE(p);
  std::string golden =
      "........\n"
      "........\n"
      "..####..\n"
      "..####..\n"
      "..####..\n"
      "..####..\n"
      "........\n"
      "........\n";
  EXPECT_LE(test::diff(test::raster(*p, 8, 8), golden), 0u) << test::raster(*p, 8, 8);
}

TEST(Metafile, WmfAnisotropicTurnsTheYAxisOver) {
  // Window extent (1000, -500): the viewport follows as (1000, 500) and the
  // y axis turns over: logical y -500 lands at the bottom.
  Wmf w;
  w.rec(0x0103, {8}).rec(0x020C, {-500, 1000});
  solid(w, 0);
  w.rec(0x0324, {3, 0, 0, 1000, 0, 0, -500});
  auto p = parse(w.done());
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->width, 1000);
  EXPECT_FLOAT_EQ(p->height, 500);
  std::string golden =
      "###.\n"
      "#...\n";
  EXPECT_LE(test::diff(test::raster(*p, 4, 2), golden), 1u) << test::raster(*p, 4, 2);
  // Without the mapping mode the window is mapped one to one.
  Wmf plain;
  plain.rec(0x020C, {-500, 1000});
  solid(plain, 0);
  plain.rec(0x0324, {3, 0, 0, 1000, 0, 0, -500});
  auto q = parse(plain.done());
  ASSERT_TRUE(q);
  EXPECT_FLOAT_EQ(q->height, 500);
}

TEST(Metafile, MappingModes) {
  canvas::Mapping m;
  m.pxmm_x = m.pxmm_y = 10;
  m.wex = 1000, m.wey = -500, m.vex = 100, m.vey = 100;
  struct Case {
    int mode;
    double x, y;
  };
  // device(10, 10) in every mode
  std::vector<Case> cases = {{1, 10, 10},      {2, 10, -10},     {3, 1, -1},
                             {4, 25.4, -25.4}, {5, 2.54, -2.54}, {6, 1.7638888888888888, -1.7638888888888888},
                             {7, 1, -1},       {8, 1, -2},       {42, 1, -2}};
  for (const Case& c : cases) {
    m.mode = c.mode;
    auto [x, y] = m.device(10, 10);
    EXPECT_NEAR(x, c.x, 1e-9) << c.mode;
    EXPECT_NEAR(y, c.y, 1e-9) << c.mode;
  }
  m.mode = 8;
  m.wex = 0;
  EXPECT_DOUBLE_EQ(m.device(10, 0).first, 10);  // a zero window extent scales by 1
}

std::vector<uint8_t> dib24(int w, int h, const std::vector<uint32_t>& rgb_top_down) {
  Bytes d;
  d.u32(40).i32(w).i32(-h).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  int stride = (w * 3 + 3) & ~3;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t c = rgb_top_down[static_cast<size_t>(y * w + x)];
      d.b.push_back(static_cast<uint8_t>(c)), d.b.push_back(static_cast<uint8_t>(c >> 8)),
          d.b.push_back(static_cast<uint8_t>(c >> 16));
    }
    for (int k = w * 3; k < stride; ++k) d.b.push_back(0);
  }
  return d.b;
}

// DIBSTRETCHBLT of a 2 x 2 bitmap (white, black / red, white) over the picture.
std::string blit(uint32_t rop) {
  Wmf w(true, 0, 0, 1440, 1440);
  Bytes p;
  p.u32(rop).i16(2).i16(2).i16(0).i16(0).i16(1440).i16(1440).i16(0).i16(0);
  p.raw(dib24(2, 2, {0xFFFFFF, 0x000000, 0xFF0000, 0xFFFFFF}));
  w.rec_bytes(0x0B41, p.b);
  auto pic = parse(w.done());
  if (!pic) return "error";
  return test::raster(*pic, 2, 2);
}

TEST(Metafile, RasterOperations) {
  EXPECT_EQ(blit(0xcc0020), "WK\nRW\n");  // SRCCOPY
  EXPECT_EQ(blit(0x8800c6), ".K\nR.\n");  // SRCAND: white drops out
  EXPECT_EQ(blit(0x660046), "W.\nRW\n");  // SRCINVERT: black drops out
  EXPECT_EQ(blit(0xee0086), "W.\nRW\n");  // SRCPAINT
  EXPECT_EQ(blit(0xff0062), "##\n##\n");  // WHITENESS fills, bitmap ignored
  EXPECT_EQ(blit(0x000042), "##\n##\n");  // BLACKNESS
  auto white = parse(Wmf(true, 0, 0, 1440, 1440)
                         .rec_bytes(0x0B41, Bytes{}
                                                .u32(0xff0062)
                                                .i16(0)
                                                .i16(0)
                                                .i16(0)
                                                .i16(0)
                                                .i16(1440)
                                                .i16(1440)
                                                .i16(0)
                                                .i16(0)
                                                .raw(dib24(1, 1, {0}))
                                                .b)
                         .done());
  ASSERT_TRUE(white);
  ASSERT_EQ(white->items.size(), 1u);
  EXPECT_EQ(std::get<PathItem>(white->items[0]).fill->color, (Rgba{255, 255, 255, 255}));
}

TEST(Metafile, AlphaBlendAndDibCuts) {
  auto img = dib::decode_clip(dib24(4, 4, std::vector<uint32_t>(16, 0x102030)), {}, false, 0, 0, 0, 0, 0, 0, 4, 4);
  EXPECT_FALSE(img);  // no bits
  auto full = dib24(4, 4, std::vector<uint32_t>(16, 0x102030));
  std::span<const uint8_t> all(full);
  auto cut = dib::decode_clip(all.first(40), all.subspan(40), false, -2, 0, 4, 4, 0, 0, 8, 8);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->width, 2u);
  EXPECT_DOUBLE_EQ(cut->x, 4);  // moved right by half the width
  dib::prepare(*cut, 1 + 128 * 256);
  EXPECT_EQ(cut->rgba[3], 128);
  // A 1-bit bitmap without a colour count uses two table entries.
  Bytes one;
  one.u32(40).i32(1).i32(1).u16(1).u16(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  auto h = dib::Header::read(one.b);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->colours, 2u);
  // Run-length compression is not drawn.
  Bytes rle;
  rle.u32(40).i32(1).i32(1).u16(1).u16(8).u32(1).u32(0).u32(0).u32(0).u32(0).u32(0);
  EXPECT_FALSE(dib::Header::read(rle.b));
}

TEST(Metafile, EmfPathBracketAndTransforms) {
  auto rect = [](Emf& e) { e.rec(43, Bytes{}.i32(0).i32(0).i32(50).i32(50)); };
  Emf e(0, 0, 2540, 2540);
  e.rec(39, Bytes{}.u32(1).u32(0).u32(0x0000FF).u32(0)).rec(37, Bytes{}.u32(1));
  e.rec(59, {});
  rect(e);
  e.rec(60, {}).rec(62, Bytes{}.i32(0).i32(0).i32(0).i32(0));
  auto p = parse(e.done());
  ASSERT_TRUE(p);
  ASSERT_EQ(p->items.size(), 1u);
  EXPECT_TRUE(std::get<PathItem>(p->items[0]).fill);

  Emf none(0, 0, 2540, 2540);
  none.rec(59, {});
  rect(none);
  none.rec(60, {});
  EXPECT_TRUE(parse(none.done())->items.empty());

  // A world transform doubling x stretches the rectangle.
  Emf t(0, 0, 2540, 2540);
  t.rec(35, Bytes{}.f32(2).f32(0).f32(0).f32(1).f32(0).f32(0));
  rect(t);
  auto q = parse(t.done());
  ASSERT_TRUE(q);
  ASSERT_EQ(q->items.size(), 1u);
  EXPECT_NEAR(std::get<PathItem>(q->items[0]).path[1].p[0].x * 81.28 / 72, 100, 1e-4);
}

TEST(Metafile, CanvasState) {
  canvas::Canvas c;
  c.save_dc();
  c.pen.width = 3;
  c.save_dc();
  c.restore_dc(0);
  c.restore_dc(5);
  EXPECT_EQ(c.saved.size(), 2u);
  c.restore_dc(-1);
  EXPECT_EQ(c.saved.size(), 1u);
  EXPECT_EQ(c.pen.width, 3);
  c.select(0x80000005);
  c.poly({{0, 0}, {10, 0}, {10, 10}}, true, true, true);
  ASSERT_EQ(c.raws.size(), 1u);
  EXPECT_FALSE(std::get<canvas::RawPath>(c.raws[0]).fill);
  c.suppressed = true;
  c.poly({{0, 0}, {10, 0}, {10, 10}}, true, true, true);
  c.fill_rop(0, 0, 1, 1, 0xff0062);
  EXPECT_EQ(c.raws.size(), 2u);
  c.add_object(canvas::Brush{}, 10u);
  EXPECT_EQ(c.free.size(), 10u);
  c.add_object(canvas::Brush{}, 4096u);
  EXPECT_EQ(c.objects.size(), 11u);
  for (int i = 0; i < 1030; ++i) c.save_dc();
  EXPECT_TRUE(c.truncated);
}

TEST(Metafile, WmfObjectSlots) {
  // Two pens around a font: the font takes a slot, selecting it changes nothing.
  Wmf w(true, 0, 0, 1440, 1440);
  w.rec(0x02FA, {0, 20, 0, 0xFF, 0}).rec(0x02FB, {0, 0, 0, 0, 0}).rec(0x02FA, {0, 40, 0, 0, 0xFF});
  w.rec(0x012D, {2}).rec(0x012D, {1}).rec(0x0325, {2, 0, 0, 1440, 1440});
  auto p = parse(w.done());
  ASSERT_TRUE(p);
  ASSERT_EQ(p->items.size(), 1u);
  EXPECT_EQ(std::get<PathItem>(p->items[0]).stroke->color, (Rgba{0, 0, 255, 255}));
}

TEST(Metafile, Geometry) {
  auto e = geom::ellipse(0, 0, 200, 100);
  ASSERT_EQ(e.size(), 6u);
  EXPECT_DOUBLE_EQ(e[0].p[0].first, 200);
  EXPECT_DOUBLE_EQ(e[0].p[0].second, 50);
  auto full = geom::arc_shape(0, 0, 0, 100, 100, 100, 50, 100, 50);
  EXPECT_EQ(full.size(), 5u);  // move and four quarter curves: the whole ellipse
  auto pie = geom::arc_shape(2, 0, 0, 100, 0, 100, 0, 0, 0);
  EXPECT_EQ(pie.back().kind, geom::Op::Kind::Close);
  geom::Pts pts(6, {0, 0});
  auto subs = geom::subpaths(pts, {3, 0, 5}, false);
  EXPECT_EQ(subs.size(), 6u);
  auto rr = geom::round_rect(0, 0, 10, 100, 50, 10);
  EXPECT_DOUBLE_EQ(rr[0].p[0].first, 5);
}

TEST(Metafile, Placement) {
  Wmf w(true, 0, 0, 1440, 1440);
  solid(w, 0).rec(0x041B, {1440, 1440, 0, 0});
  auto p = parse(w.done());
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->place(0, 0, 0, 10, {0, 0, 0, 0}).empty());
  auto cropped = p->place(0, 0, 10, 10, {0.95f, 0.95f, 0.95f, 0.95f});
  ASSERT_EQ(cropped.size(), 1u);
  auto nan = p->place(0, 0, 10, 10, {NAN, 0, 0, 0});
  ASSERT_EQ(nan.size(), 1u);
  EXPECT_DOUBLE_EQ(std::get<PlacedPath>(nan[0]).path[0].p[0].x, 0);
}

std::vector<int> font_words(int height, std::string_view face, int escapement = 0) {
  std::vector<int> w = {height, 0, escapement, 0, 400, 0, 0, 0, 0};
  std::string name(face);
  name.resize(32, '\0');
  for (size_t i = 0; i < name.size(); i += 2)
    w.push_back(static_cast<uint8_t>(name[i]) | (static_cast<uint8_t>(name[i + 1]) << 8));
  return w;
}

TEST(Metafile, TextRecordsAreDrawn) {
  // TEXTOUT "H" in red, half the picture high, from the top-left corner.
  Wmf w(true, 0, 0, 1440, 1440);
  w.rec(0x02FB, font_words(-720, "DejaVu Sans")).rec(0x012D, {0});
  w.rec(0x0209, {0x00FF, 0}).rec(0x0521, {1, 'H', 0, 0});
  auto p = parse(w.done());
  ASSERT_TRUE(p);
  ASSERT_FALSE(p->items.empty());
  for (const auto& item : p->items) EXPECT_EQ(std::get<PathItem>(item).fill->color, (Rgba{255, 0, 0, 255}));
  std::string grid = test::raster(*p, 8, 8);
  EXPECT_NE(grid.substr(0, 36).find('#'), std::string::npos) << grid;
  EXPECT_EQ(grid.substr(45).find('#'), std::string::npos) << grid;

  // EXTTEXTOUTW with right alignment ends at its reference point.
  Emf e(0, 0, 2540, 2540);
  Bytes font;
  font.u32(1).i32(-40).i32(0).i32(0).i32(0).i32(400).u32(0).u32(0);
  std::u16string face = u"DejaVu Sans";
  face.resize(32);
  for (char16_t c : face) font.u16(c);
  font.b.resize(font.b.size() + 320 - 64 + 4, 0);
  e.rec(82, font).rec(37, Bytes{}.u32(1)).rec(22, Bytes{}.u32(2 | 24));
  Bytes t;
  t.i32(0).i32(0).i32(0).i32(0).u32(1).f32(1).f32(1);
  t.i32(80).i32(60).u32(2).u32(76).u32(0).i32(0).i32(0).i32(0).i32(0).u32(0);
  t.u16('A').u16('b');
  e.rec(84, t);
  auto q = parse(e.done());
  ASSERT_TRUE(q);
  ASSERT_FALSE(q->items.empty());
  double right = 0;
  for (const auto& item : q->items)
    for (const auto& el : std::get<PathItem>(item).path)
      if (el.kind != fonts::PathEl::Kind::Close) right = std::max(right, el.p[0].x);
  EXPECT_LE(right, 80 * 72 / 81.28 + 0.5);
  EXPECT_GT(right, 60 * 72 / 81.28);
}

}  // namespace
}  // namespace folimo::metafile
