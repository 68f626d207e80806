#include "render/options.h"

#include <algorithm>
#include <cmath>

namespace folimo::render {

Rgb dark_ink(Rgb c, uint8_t floor) {
  int mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  int d = 255 - mx - mn;
  auto map = [&](uint8_t x) {
    int v = std::clamp(int(x) + d, 0, 255);
    return uint8_t(std::min(255, int(floor) + v * (255 - int(floor)) / 255));
  };
  return {map(c.r), map(c.g), map(c.b)};
}

Rgb RenderOptions::ink(Rgb c) const { return dark ? dark_ink(c, dark_floor) : c; }

Rgb RenderOptions::ink_bg(Rgb c) const {
  if (!dark) return c;
  auto map = [](uint8_t x) { return uint8_t(16 + int(x) * 58 / 255); };
  return {map(c.r), map(c.g), map(c.b)};
}

namespace {
float luma(Rgb c) { return 0.299f * float(c.r) + 0.587f * float(c.g) + 0.114f * float(c.b); }
double luminance(Rgb c) {
  auto lin = [](uint8_t x) {
    double v = x / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
}  // namespace

Rgb RenderOptions::ink_text(Rgb c, std::optional<Rgb> background) const {
  if (!dark) return c;
  Rgb m = ink(c);
  if (!background) return m;
  Rgb t = luma(c) > luma(m) ? c : m;
  Rgb b = ink_bg(*background);
  double l1 = luminance(t), l2 = luminance(b);
  double contrast = (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
  if (contrast >= 4.5) return t;
  return {0xFF, 0xFF, 0xFF};
}

uint8_t alpha_byte(float opacity) {
  if (std::isnan(opacity)) return 0;
  return uint8_t(std::clamp(opacity, 0.0f, 1.0f) * 255.0f);
}

}  // namespace folimo::render
