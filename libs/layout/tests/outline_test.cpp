#include <gtest/gtest.h>
#include <png.h>

#include <cmath>

#include "layout/contour.h"

using namespace folimo::layout;
using folimo::doc::Bytes;

namespace {

Bytes png_rgba(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = w;
  img.height = h;
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr);
  Bytes out(size);
  png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// A w x h picture, transparent outside an opaque disc of radius r at the centre.
Bytes disc_png(uint32_t w, uint32_t h, float r) {
  std::vector<uint8_t> px(size_t(w) * h * 4, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      float dx = float(x) + 0.5f - float(w) / 2, dy = float(y) + 0.5f - float(h) / 2;
      if (dx * dx + dy * dy <= r * r) px[(size_t(y) * w + x) * 4 + 3] = 255;
    }
  return png_rgba(px, w, h);
}

void le(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A 16 x 16 32-bit bitmap with an alpha mask, opaque inside [x0, x1) x [y0, y1):
// every such picture has the same length.
Bytes bmp_rect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  Bytes b = {'B', 'M'};
  le(b, 0, 4);
  le(b, 0, 4);
  le(b, 14 + 56, 4);
  le(b, 56, 4);
  le(b, 16, 4);
  le(b, uint32_t(-16), 4);  // top-down
  le(b, 1, 2);
  le(b, 32, 2);
  le(b, 3, 4);  // bit fields
  for (int i = 0; i < 5; ++i) le(b, 0, 4);
  for (uint32_t m : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u}) le(b, m, 4);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) le(b, x >= x0 && x < x1 && y >= y0 && y < y1 ? 0xff000000u : 0, 4);
  return b;
}

bool convex(const std::vector<contour::Point>& p) {
  int sign = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    auto [ax, ay] = p[i];
    auto [bx, by] = p[(i + 1) % p.size()];
    auto [cx, cy] = p[(i + 2) % p.size()];
    float cross = (bx - ax) * (cy - by) - (by - ay) * (cx - bx);
    int s = cross > 1e-6f ? 1 : cross < -1e-6f ? -1 : 0;
    if (s && sign && s != sign) return false;
    if (s) sign = s;
  }
  return true;
}

std::shared_ptr<const Bytes> shared(Bytes b) { return std::make_shared<const Bytes>(std::move(b)); }

}  // namespace

TEST(PictureOutline, OpaqueDiscInsideTransparentBorder) {
  auto outline = contour::picture_outline(disc_png(100, 60, 20), {0, 0, 0, 0});
  ASSERT_TRUE(outline);
  const auto& pts = **outline;
  EXPECT_GE(pts.size(), 8u);
  EXPECT_LE(pts.size(), 64u);
  EXPECT_TRUE(convex(pts));
  float minx = 1, maxx = 0, miny = 1, maxy = 0;
  for (auto [x, y] : pts) {
    minx = std::min(minx, x), maxx = std::max(maxx, x);
    miny = std::min(miny, y), maxy = std::max(maxy, y);
  }
  // The disc spans x 30..70 of 100 and y 10..50 of 60, give or take a grid cell (3 pixels).
  EXPECT_NEAR(minx, 0.30f, 0.04f);
  EXPECT_NEAR(maxx, 0.70f, 0.04f);
  EXPECT_NEAR(miny, 10.0f / 60, 0.06f);
  EXPECT_NEAR(maxy, 50.0f / 60, 0.06f);

  // Cropping the left half away: the disc's right half fills the left of what remains.
  auto cropped = contour::picture_outline(disc_png(100, 60, 20), {0.5f, 0, 0, 0});
  ASSERT_TRUE(cropped);
  for (auto [x, y] : **cropped) EXPECT_LE(x, 0.42f);

  // No outline: a fully opaque picture, a picture without alpha, a JPEG, junk, an empty crop.
  EXPECT_FALSE(contour::picture_outline(png_rgba(std::vector<uint8_t>(8 * 8 * 4, 255), 8, 8), {0, 0, 0, 0}));
  EXPECT_FALSE(contour::picture_outline(Bytes{0xff, 0xd8, 0xff, 0xe0, 0, 0}, {0, 0, 0, 0}));
  EXPECT_FALSE(contour::picture_outline(Bytes{'n', 'o', 'p', 'e'}, {0, 0, 0, 0}));
  EXPECT_FALSE(contour::picture_outline(disc_png(10, 10, 3), {0.6f, 0, 0.6f, 0}));
  EXPECT_FALSE(contour::picture_outline(disc_png(10, 10, 3), {NAN, 0, 1, 0}));
}

TEST(PictureOutline, CacheKeyedByContentNotBuffer) {
  contour::OutlineCache cache;
  auto a = shared(bmp_rect(4, 4, 12, 12));
  auto first = cache.picture("image1.bmp", a, {0, 0, 0, 0});
  ASSERT_TRUE(first);
  // The same bytes in another buffer take the cached outline.
  auto again = cache.picture("image1.bmp", shared(*a), {0, 0, 0, 0});
  ASSERT_TRUE(again);
  EXPECT_EQ(first->get(), again->get());
  EXPECT_EQ(cache.size(), 1u);

  // Another picture of the same length under the same name, once the first
  // buffer is gone, gets its own outline.
  a.reset();
  auto b = shared(bmp_rect(0, 0, 6, 16));
  ASSERT_EQ(b->size(), bmp_rect(4, 4, 12, 12).size());
  auto other = cache.picture("image1.bmp", b, {0, 0, 0, 0});
  ASSERT_TRUE(other);
  EXPECT_NE(first->get(), other->get());
  for (auto [x, y] : **other) EXPECT_LE(x, 6.0f / 16 + 0.001f);
  EXPECT_EQ(cache.size(), 2u);

  // A picture without an outline is remembered as none.
  auto opaque = shared(bmp_rect(0, 0, 16, 16));
  auto none = cache.picture("image2.bmp", opaque, {0, 0, 0, 0});
  EXPECT_FALSE(none);
  EXPECT_FALSE(cache.picture("image2.bmp", opaque, {0, 0, 0, 0}));
  EXPECT_EQ(cache.size(), 3u);

  // With 256 entries, the next new picture empties the cache first.
  for (int i = 0; cache.size() < contour::OutlineCache::kMaxEntries; ++i)
    cache.picture("image1.bmp", b, {0, 0, float(i) / 1000, 0});
  cache.picture("image3.bmp", b, {0, 0, 0, 0});
  EXPECT_EQ(cache.size(), 1u);
}

TEST(PictureOutline, WrapOutlineLooksUpMedia) {
  folimo::doc::Document doc;
  doc.media["image1.png"] = shared(disc_png(40, 40, 10));
  folimo::doc::obj::Image img;
  img.media = "image1.png";
  img.float_.wrap = folimo::doc::Wrap::tight;
  folimo::doc::InlineObject obj{img};
  contour::OutlineCache cache;
  auto unit = contour::wrap_outline(obj, doc, cache);
  ASSERT_TRUE(unit && *unit);
  EXPECT_EQ(cache.size(), 1u);
  // A name the document does not hold gives none and caches nothing.
  obj.as<folimo::doc::obj::Image>()->media = "missing.png";
  EXPECT_FALSE(contour::wrap_outline(obj, doc, cache));
  EXPECT_EQ(cache.size(), 1u);
  // Square wrap never asks for the picture.
  obj.as<folimo::doc::obj::Image>()->media = "image1.png";
  obj.as<folimo::doc::obj::Image>()->float_.wrap = folimo::doc::Wrap::square;
  EXPECT_FALSE(contour::wrap_outline(obj, doc, cache));
}
