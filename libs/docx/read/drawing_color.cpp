#include "docx/read/drawing_color.h"

#include <algorithm>
#include <cmath>

namespace folimo::docx::read::drawing_color {

using doc::Rgb;

Rgb from_hsl(double h, double s, double l) {
  auto ch = [](double v) {
    double r = std::round(v * 255.0);
    return static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
  };
  if (s == 0) return Rgb{ch(l), ch(l), ch(l)};
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  double p = 2 * l - q;
  auto hue = [&](double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  return Rgb{ch(hue(h + 1.0 / 3)), ch(hue(h)), ch(hue(h - 1.0 / 3))};
}

}  // namespace folimo::docx::read::drawing_color
