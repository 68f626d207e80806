#include <gtest/gtest.h>

#include "image/encode.h"
#include "render/media.h"

using namespace folimo::render;

namespace {
MediaBytes png_of(uint32_t w, uint32_t h, uint8_t red) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = red, px[i + 3] = 255;
  return std::make_shared<const std::vector<uint8_t>>(*folimo::image::encode_png(w, h, px));
}
struct MediaCacheTest : ::testing::Test {
  void SetUp() override { images().clear(); }
};
}  // namespace

TEST(Pixmap, Premultiplies) {
  std::vector<uint8_t> rgba = {10, 20, 30, 0, 255, 255, 255, 255, 255, 0, 0, 128, 100, 50, 200, 77};
  auto pm = premul_pixmap(2, 2, rgba);
  ASSERT_TRUE(pm);
  EXPECT_EQ(pm->rgba_at(0, 0), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pm->rgba_at(1, 0), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(pm->rgba_at(0, 1), (std::array<uint8_t, 4>{128, 0, 0, 128}));
  EXPECT_EQ(pm->rgba_at(1, 1), (std::array<uint8_t, 4>{30, 15, 60, 77}));
  EXPECT_FALSE(premul_pixmap(0, 2, {}));
  rgba.pop_back();
  EXPECT_FALSE(premul_pixmap(2, 2, rgba));
  rgba.resize(17);
  EXPECT_FALSE(premul_pixmap(2, 2, rgba));
}

TEST_F(MediaCacheTest, DecodesOncePerBuffer) {
  MediaMap media{{"a.png", png_of(3, 2, 200)}};
  EXPECT_EQ(pixmap_for(media, "missing.png"), nullptr);
  EXPECT_EQ(images().size(), 0u);
  auto first = pixmap_for(media, "a.png");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width(), 3u);
  EXPECT_EQ(first->rgba_at(2, 1), (std::array<uint8_t, 4>{200, 0, 0, 255}));
  uint64_t cost = 3 * 2 * 4 + media["a.png"]->size();
  EXPECT_EQ(images().bytes(), cost);
  EXPECT_EQ(pixmap_for(media, "a.png"), first);  // a hit shares the pixmap
  // A new buffer with the same content is decoded again and replaces the entry.
  media["a.png"] = std::make_shared<const std::vector<uint8_t>>(*media["a.png"]);
  auto second = pixmap_for(media, "a.png");
  EXPECT_NE(second, first);
  EXPECT_EQ(images().size(), 1u);
  EXPECT_EQ(images().bytes(), cost);
}

TEST_F(MediaCacheTest, UndecodableIsCachedAsAbsent) {
  MediaMap media{{"x.png", std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4, 5})}};
  EXPECT_EQ(pixmap_for(media, "x.png"), nullptr);
  EXPECT_EQ(images().size(), 1u);
  EXPECT_EQ(images().bytes(), 5u);
  EXPECT_TRUE(images().get("x.png", media["x.png"]).has_value());
}

TEST_F(MediaCacheTest, EvictionIsAllOrNothing) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(10, 0);
  for (int i = 0; i < 256; ++i) images().insert("p" + std::to_string(i), bytes, nullptr, 10);
  EXPECT_EQ(images().size(), 256u);
  images().insert("p256", bytes, nullptr, 10);
  EXPECT_EQ(images().size(), 1u);
  EXPECT_EQ(images().bytes(), 10u);
  images().insert("big", bytes, nullptr, kMediaCacheBytes + 1);  // too costly: not stored, nothing dropped
  EXPECT_EQ(images().size(), 1u);
  images().insert("near", bytes, nullptr, kMediaCacheBytes - 5);  // would pass the budget: clear first
  EXPECT_EQ(images().size(), 1u);
  EXPECT_EQ(images().bytes(), kMediaCacheBytes - 5);
}

TEST(Metafile, Recognition) {
  std::vector<uint8_t> emf(44, 0);
  emf[0] = 1;
  emf[40] = 0x20, emf[41] = 0x45, emf[42] = 0x4D, emf[43] = 0x46;
  EXPECT_TRUE(is_metafile(emf));
  EXPECT_FALSE(is_metafile(std::span(emf).first(43)));
  EXPECT_TRUE(is_metafile(std::vector<uint8_t>{0xD7, 0xCD, 0xC6, 0x9A}));
  EXPECT_TRUE(is_metafile(std::vector<uint8_t>{1, 0, 9, 0, 0, 3}));
  EXPECT_TRUE(is_metafile(std::vector<uint8_t>{2, 0, 9, 0, 0, 1}));
  EXPECT_FALSE(is_metafile(std::vector<uint8_t>{1, 0, 9, 0, 0, 2}));  // version 0x0200
  EXPECT_FALSE(is_metafile(std::vector<uint8_t>{1, 0, 9}));
  // The interpreter is not there yet: no size to insert at.
  EXPECT_FALSE(metafile_size(emf));
}
