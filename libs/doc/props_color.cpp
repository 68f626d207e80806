#include "doc/props_color.h"

#include <fmt/format.h>

namespace folimo::doc {

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

std::optional<Rgb> Rgb::parse(std::string_view s) {
  while (!s.empty() && is_ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ws(s.back())) s.remove_suffix(1);
  while (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.size() != 6) return std::nullopt;
  uint8_t v[3];
  for (int i = 0; i < 3; ++i) {
    int hi = hex_digit(s[2 * i]), lo = hex_digit(s[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v[i] = uint8_t(hi * 16 + lo);
  }
  return Rgb{v[0], v[1], v[2]};
}

std::string Rgb::hex() const { return fmt::format("{:02X}{:02X}{:02X}", r, g, b); }

Rgb rgb(std::string_view hex) { return Rgb::parse(hex).value_or(Rgb{}); }

BorderStyle border_style_from_ooxml(std::string_view t) {
  using enum BorderStyle;
  if (t == "nil" || t == "none") return none;
  if (t == "double") return double_;
  if (t == "dotted") return dotted;
  if (t == "dashed" || t == "dashSmallGap") return dashed;
  if (t == "thick") return thick;
  if (t == "triple") return triple;
  if (t == "dotDash" || t == "dotDotDash") return dotDash;
  if (t == "wave" || t == "doubleWave") return wave;
  return single;
}

bool Border::visible() const { return style != BorderStyle::none && width > 0; }

}  // namespace folimo::doc
