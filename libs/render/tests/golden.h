#pragma once
// Golden-image checks: a render compared with a reviewed PNG under golden/,
// with a tolerance for anti-aliasing differences. FOLIMO_UPDATE_GOLDEN=1
// rewrites the files instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "image/image.h"
#include "render/rendered.h"

namespace render_test {

inline std::filesystem::path golden_dir() { return std::filesystem::path(FOLIMO_TEST_DATA).parent_path() / "golden"; }

inline std::vector<uint8_t> read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Straight RGBA of a render (as its PNG would hold it).
inline std::vector<uint8_t> straight(const folimo::render::Rendered& r) {
  auto img = folimo::image::decode(r.to_png());
  return img ? img->rgba : std::vector<uint8_t>{};
}

inline ::testing::AssertionResult matches_golden(const folimo::render::Rendered& r, const std::string& name) {
  auto path = golden_dir() / (name + ".png");
  const char* update = std::getenv("FOLIMO_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(golden_dir());
    auto png = r.to_png();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return ::testing::AssertionSuccess();
  }
  auto want = folimo::image::decode(read_bytes(path));
  if (!want) return ::testing::AssertionFailure() << "no golden image " << path;
  if (want->width != r.width || want->height != r.height)
    return ::testing::AssertionFailure() << "size " << r.width << "x" << r.height << ", golden " << want->width << "x"
                                         << want->height;
  auto got = straight(r);
  size_t bad = 0, pixels = size_t(r.width) * r.height;
  for (size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) {
      // Colour of nearly transparent pixels carries no weight.
      int d = std::abs(int(got[i * 4 + c]) - int(want->rgba[i * 4 + c]));
      if (c < 3 && std::min(got[i * 4 + 3], want->rgba[i * 4 + 3]) < 16) d = 0;
      worst = std::max(worst, d);
    }
    if (worst > 40) ++bad;
  }
  if (bad * 200 > pixels)
    return ::testing::AssertionFailure() << bad << " of " << pixels << " pixels differ from " << path;
  return ::testing::AssertionSuccess();
}

// The premultiplied RGBA of one pixel.
inline std::array<int, 4> px(const folimo::render::Rendered& r, uint32_t x, uint32_t y) {
  size_t i = (size_t(y) * r.width + x) * 4;
  return {r.rgba[i], r.rgba[i + 1], r.rgba[i + 2], r.rgba[i + 3]};
}

}  // namespace render_test
