#include "image/image.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace folimo::image;
using Bytes = std::vector<uint8_t>;

namespace {

// A 3 x 2 picture: red, green, blue / white, black, half-transparent grey.
const uint8_t kPixels[] = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                           255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 128};

Bytes png_bytes(const uint8_t* rgba, uint32_t w, uint32_t h, uint32_t format = PNG_FORMAT_RGBA) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = w;
  img.height = h;
  img.format = format;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, rgba, 0, nullptr));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, rgba, 0, nullptr));
  out.resize(size);
  return out;
}

Bytes jpeg_bytes(uint32_t w, uint32_t h, bool cmyk = false) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = cmyk ? 4 : 3;
  c.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);  // writes the Adobe marker for CMYK: ink stored inverted
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(w * (cmyk ? 4 : 3), 200);
  while (c.next_scanline < h) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  Bytes out(buf, buf + size);
  jpeg_destroy_compress(&c);
  free(buf);
  return out;
}

int gif_write(GifFileType* gif, const GifByteType* data, int len) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + len);
  return len;
}

// A 4 x 3 GIF: colour 1 (red) everywhere but a transparent (colour 0) top-left pixel.
Bytes gif_bytes(bool interlace) {
  Bytes out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, gif_write, &err);
  GifColorType colours[2] = {{0, 0, 0}, {255, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  EGifPutScreenDesc(gif, 4, 3, 1, 0, map);
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = 0;
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  EGifPutImageDesc(gif, 0, 0, 4, 3, interlace, nullptr);
  for (int y = 0; y < 3; ++y) {
    GifPixelType line[4] = {GifPixelType(y == 0 ? 0 : 1), 1, 1, 1};
    EGifPutLine(gif, line, 4);
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

Bytes webp_bytes() {
  uint8_t* buf = nullptr;
  size_t size = WebPEncodeLosslessRGBA(kPixels, 3, 2, 12, &buf);
  Bytes out(buf, buf + size);
  WebPFree(buf);
  return out;
}

Bytes tiff_bytes() {
  auto path = std::filesystem::temp_directory_path() / ("image_test_" + std::to_string(getpid()) + ".tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 3);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  uint16_t extra = EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  for (uint32_t y = 0; y < 2; ++y) TIFFWriteScanline(t, const_cast<uint8_t*>(kPixels) + y * 12, y, 0);
  TIFFClose(t);
  std::ifstream in(path, std::ios::binary);
  Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return out;
}

void le(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A BMP with a 40-byte header (or 56 with bit-field masks), bottom-up rows.
Bytes bmp_bytes(uint16_t bpp, uint32_t compression, const Bytes& extra, const Bytes& rows, int32_t w, int32_t h) {
  uint32_t hsize = 40;
  Bytes b = {'B', 'M'};
  le(b, 0, 4);
  le(b, 0, 4);
  le(b, 14 + hsize + uint32_t(extra.size()), 4);
  le(b, hsize, 4);
  le(b, uint32_t(w), 4);
  le(b, uint32_t(h), 4);
  le(b, 1, 2);
  le(b, bpp, 2);
  le(b, compression, 4);
  for (int i = 0; i < 5; ++i) le(b, 0, 4);
  b.insert(b.end(), extra.begin(), extra.end());
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

void expect_pixels(const Image& img, uint32_t w, uint32_t h, const uint8_t* px) {
  ASSERT_EQ(img.width, w);
  ASSERT_EQ(img.height, h);
  ASSERT_EQ(img.rgba.size(), size_t(w) * h * 4);
  EXPECT_EQ(0, std::memcmp(img.rgba.data(), px, img.rgba.size()));
}

}  // namespace

TEST(Image, GuessesFormatFromContent) {
  EXPECT_EQ(guess_format(png_bytes(kPixels, 3, 2)), Format::png);
  EXPECT_EQ(guess_format(jpeg_bytes(2, 2)), Format::jpeg);
  EXPECT_EQ(guess_format(gif_bytes(false)), Format::gif);
  EXPECT_EQ(guess_format(webp_bytes()), Format::webp);
  EXPECT_EQ(guess_format(tiff_bytes()), Format::tiff);
  EXPECT_EQ(guess_format(Bytes{'B', 'M'}), Format::bmp);
  EXPECT_FALSE(guess_format(Bytes{'<', 's', 'v', 'g'}));
  EXPECT_FALSE(guess_format(Bytes{}));
  auto none = decode(Bytes{'x', 'y', 'z'});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, ErrorKind::unknown_format);
}

TEST(Image, DecodesEachFormatToStraightRgba) {
  auto png = decode(png_bytes(kPixels, 3, 2));
  ASSERT_TRUE(png) << png.error().message();
  expect_pixels(*png, 3, 2, kPixels);
  EXPECT_TRUE(png->alpha);

  uint8_t rgb[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  auto opaque = decode(png_bytes(rgb, 3, 2, PNG_FORMAT_RGB));
  ASSERT_TRUE(opaque);
  EXPECT_FALSE(opaque->alpha);
  EXPECT_EQ(opaque->rgba[4 * 5 + 2], 18);
  EXPECT_EQ(opaque->rgba[4 * 5 + 3], 255);

  auto webp = decode(webp_bytes());
  ASSERT_TRUE(webp) << webp.error().message();
  expect_pixels(*webp, 3, 2, kPixels);
  EXPECT_TRUE(webp->alpha);

  auto tiff = decode(tiff_bytes());
  ASSERT_TRUE(tiff) << tiff.error().message();
  EXPECT_TRUE(tiff->alpha);
  ASSERT_EQ(tiff->width, 3u);
  // Straight colour survives the premultiplied round trip within rounding.
  for (size_t i = 0; i < sizeof kPixels; ++i) EXPECT_NEAR(tiff->rgba[i], kPixels[i], 1) << i;

  auto jpeg = decode(jpeg_bytes(5, 4));
  ASSERT_TRUE(jpeg) << jpeg.error().message();
  EXPECT_EQ(jpeg->width, 5u);
  EXPECT_EQ(jpeg->height, 4u);
  EXPECT_FALSE(jpeg->alpha);
  EXPECT_NEAR(jpeg->rgba[0], 200, 2);
  EXPECT_EQ(jpeg->rgba[3], 255);

  // Inverted CMYK 200 (22% of each ink): 200 * 200 / 255 = 156 in each channel.
  auto cmyk = decode(jpeg_bytes(4, 4, true));
  ASSERT_TRUE(cmyk) << cmyk.error().message();
  EXPECT_NEAR(cmyk->rgba[0], 156, 3);
  EXPECT_EQ(cmyk->rgba[3], 255);

  for (bool interlace : {false, true}) {
    auto gif = decode(gif_bytes(interlace));
    ASSERT_TRUE(gif) << gif.error().message();
    EXPECT_EQ(gif->width, 4u);
    EXPECT_EQ(gif->height, 3u);
    EXPECT_TRUE(gif->alpha);
    EXPECT_EQ(gif->rgba[3], 0);  // the transparent colour
    const uint8_t red[4] = {255, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(gif->rgba.data() + 4, red, 4));
    EXPECT_EQ(0, std::memcmp(gif->rgba.data() + 11 * 4, red, 4));
  }
}

TEST(Image, ReadsBitmaps) {
  // 24-bit, 3 x 2, bottom-up: the file's first row is the picture's last.
  Bytes rows24 = {255, 255, 255, 0, 0,   0, 128, 128, 128, 0, 0, 0,   // white, black, grey + padding
                  0,   0,   255, 0, 255, 0, 255, 0,   0,   0, 0, 0};  // red, green, blue (BGR)
  auto b24 = decode(bmp_bytes(24, 0, {}, rows24, 3, 2));
  ASSERT_TRUE(b24) << b24.error().message();
  const uint8_t want24[] = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                            255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 255};
  expect_pixels(*b24, 3, 2, want24);
  EXPECT_FALSE(b24->alpha);

  // 1-bit, 10 x 1, top-down, with a two-colour palette.
  Bytes pal = {0, 0, 0, 0, 255, 255, 255, 0};
  auto b1 = decode(bmp_bytes(1, 0, pal, {0b10100000, 0b01000000, 0, 0}, 10, -1));
  ASSERT_TRUE(b1) << b1.error().message();
  ASSERT_EQ(b1->width, 10u);
  EXPECT_EQ(b1->rgba[0], 255);
  EXPECT_EQ(b1->rgba[4], 0);
  EXPECT_EQ(b1->rgba[8], 255);
  EXPECT_EQ(b1->rgba[9 * 4], 255);

  // 4-bit and 8-bit palettes.
  Bytes pal16(16 * 4, 0);
  pal16[5 * 4 + 1] = 77;  // colour 5 green 77
  auto b4 = decode(bmp_bytes(4, 0, pal16, {0x05, 0, 0, 0}, 2, 1));
  ASSERT_TRUE(b4);
  EXPECT_EQ(b4->rgba[1], 0);
  EXPECT_EQ(b4->rgba[5], 77);
  Bytes pal256(256 * 4, 0);
  pal256[200 * 4 + 2] = 9;  // colour 200 red 9
  auto b8 = decode(bmp_bytes(8, 0, pal256, {200, 0, 0, 0}, 1, 1));
  ASSERT_TRUE(b8);
  EXPECT_EQ(b8->rgba[0], 9);

  // 32-bit bit fields with an alpha mask need the longer header; with a
  // 40-byte header the three masks follow it and alpha is ignored.
  Bytes masks;
  le(masks, 0x00ff0000, 4);
  le(masks, 0x0000ff00, 4);
  le(masks, 0x000000ff, 4);
  auto b32 = decode(bmp_bytes(32, 3, masks, {3, 2, 1, 0}, 1, 1));
  ASSERT_TRUE(b32) << b32.error().message();
  const uint8_t want32[] = {1, 2, 3, 255};
  expect_pixels(*b32, 1, 1, want32);

  // 16-bit 5-6-5 bit fields: full green.
  Bytes m565;
  le(m565, 0xf800, 4);
  le(m565, 0x07e0, 4);
  le(m565, 0x001f, 4);
  auto b16 = decode(bmp_bytes(16, 3, m565, {0xe0, 0x07, 0, 0}, 1, 1));
  ASSERT_TRUE(b16) << b16.error().message();
  const uint8_t want16[] = {0, 255, 0, 255};
  expect_pixels(*b16, 1, 1, want16);

  // Refused: run-length compression, odd depths, masks with holes, indexes past the palette.
  struct Bad {
    uint16_t bpp;
    uint32_t compression;
    Bytes extra;
    ErrorKind kind;
  };
  Bytes holes;
  le(holes, 0x00ff00ff, 4);
  le(holes, 0x0000ff00, 4);
  le(holes, 0, 4);
  for (const auto& bad : {Bad{8, 1, pal256, ErrorKind::unsupported}, Bad{2, 0, {}, ErrorKind::unsupported},
                          Bad{32, 3, holes, ErrorKind::corrupt}, Bad{8, 0, Bytes(4, 0), ErrorKind::corrupt}}) {
    Bytes b = bmp_bytes(bad.bpp, bad.compression, bad.extra, {200, 0, 0, 0}, 1, 1);
    if (bad.extra.size() == 4) b[46] = 1;  // one palette colour
    auto r = decode(b);
    ASSERT_FALSE(r) << bad.bpp;
    EXPECT_EQ(r.error().kind, bad.kind) << bad.bpp << " " << r.error().message();
  }
}

TEST(Image, TruncatedAndCorruptBytesGiveErrors) {
  std::vector<Bytes> good = {png_bytes(kPixels, 3, 2),
                             jpeg_bytes(16, 16),
                             gif_bytes(true),
                             webp_bytes(),
                             tiff_bytes(),
                             bmp_bytes(24, 0, {}, Bytes(24, 7), 3, 2)};
  for (const Bytes& g : good) {
    for (size_t len : {size_t(2), size_t(8), size_t(20), g.size() / 2, g.size() - 1}) {
      if (len >= g.size()) continue;
      Bytes cut(g.begin(), g.begin() + ptrdiff_t(len));
      auto r = decode(cut);
      // Some decoders fill missing tail rows; none may crash or claim success with a wrong size.
      if (r) {
        EXPECT_EQ(r->rgba.size(), size_t(r->width) * r->height * 4);
      }
    }
    Bytes noisy = g;
    for (size_t i = 8; i < noisy.size(); i += 3) noisy[i] ^= 0x5a;
    auto r = decode(noisy);
    if (r) {
      EXPECT_EQ(r->rgba.size(), size_t(r->width) * r->height * 4);
    }
  }
  // A PNG cut inside its pixel data fails.
  const Bytes& png = good[0];
  EXPECT_FALSE(decode(Bytes(png.begin(), png.end() - 20)));
}

TEST(Image, RefusesOversizedDimensionsBeforeAllocating) {
  // A PNG header declaring 20000 x 20000 (1.6 GB of pixels) with no data.
  Bytes png = png_bytes(kPixels, 3, 2);
  auto set_be = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
  };
  set_be(16, 20000);
  set_be(20, 20000);
  uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
  set_be(29, crc);
  auto r = decode(png);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::too_large) << r.error().message();

  // A BMP declaring 70000 pixels across: past the side limit.
  auto wide = decode(bmp_bytes(24, 0, {}, Bytes(16, 0), 70000, 1));
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error().kind, ErrorKind::too_large);

  // A GIF whose logical screen is 65535 x 65535 (17 GB of pixels).
  Bytes gif = gif_bytes(false);
  for (size_t i = 6; i < 10; ++i) gif[i] = 0xff;
  auto huge = decode(gif);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().kind, ErrorKind::too_large);

  // Caller limits: sides and bytes.
  auto small = decode(png_bytes(kPixels, 3, 2), Limits{2, 100, kMaxDecodedBytes});
  ASSERT_FALSE(small);
  EXPECT_EQ(small.error().kind, ErrorKind::too_large);
  EXPECT_FALSE(decode(png_bytes(kPixels, 3, 2), Limits{100, 100, 23}));
  EXPECT_TRUE(decode(png_bytes(kPixels, 3, 2), Limits{3, 2, 24}));
}
