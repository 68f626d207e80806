#include <gtest/gtest.h>

#include "image/encode.h"
#include "image/probe.h"

TEST(Probe, HeaderDimensions) {
  auto png = *folimo::image::encode_png(7, 5, std::vector<uint8_t>(7 * 5 * 4, 9));
  EXPECT_EQ(folimo::image::dimensions(png), (std::pair<uint32_t, uint32_t>{7, 5}));
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0x10, 0x27, 0x20, 0x00};
  EXPECT_EQ(folimo::image::dimensions(gif), (std::pair<uint32_t, uint32_t>{10000, 32}));
  std::vector<uint8_t> bmp(26, 0);
  bmp[0] = 'B', bmp[1] = 'M', bmp[14] = 40, bmp[18] = 3, bmp[22] = 0xFE, bmp[23] = 0xFF, bmp[24] = 0xFF, bmp[25] = 0xFF;
  EXPECT_EQ(folimo::image::dimensions(bmp), (std::pair<uint32_t, uint32_t>{3, 2}));
  std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0x01, 0x00, 0x02, 0x00};
  EXPECT_EQ(folimo::image::dimensions(jpeg), (std::pair<uint32_t, uint32_t>{512, 256}));
  std::vector<uint8_t> tiff = {'I', 'I',  42,   0, 8, 0, 0, 0, 2, 0, 0, 1, 3, 0, 1, 0, 0,
                               0,   0x40, 0x1F, 0, 0, 1, 1, 4, 0, 1, 0, 0, 0, 9, 0, 0, 0};
  EXPECT_EQ(folimo::image::dimensions(tiff), (std::pair<uint32_t, uint32_t>{8000, 9}));
  EXPECT_FALSE(folimo::image::dimensions(std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
}

// A signature is enough to pick the TIFF prober; headers cut short must not be read past.
TEST(Probe, TruncatedTiffHeaders) {
  using B = std::vector<uint8_t>;
  for (const B& bytes :
       {B{'I', 'I', 42, 0}, B{'M', 'M', 0, 42}, B{'I', 'I', 42, 0, 8, 0, 0},
        B{'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0}, B{'M', 'M', 0, 43, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}}) {
    EXPECT_FALSE(folimo::image::dimensions(bytes)) << bytes.size();
  }
}
