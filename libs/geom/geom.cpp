#include "geom/geom.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "base/num.h"
#include "base/text.h"
#include "base/utf8.h"

namespace folimo::geom {
namespace {

struct UnitInfo {
  Unit unit;
  float per_unit;
  std::string_view suffix;
  std::string_view name;
};

constexpr float kPtPerCm = 28.346457f;
constexpr float kPtPerMm = 2.8346457f;

constexpr UnitInfo kUnitInfo[] = {
    {Unit::inches, 72.0f, "\"", "inches"},
    {Unit::centimeters, kPtPerCm, " cm", "centimeters"},
    {Unit::millimeters, kPtPerMm, " mm", "millimeters"},
    {Unit::points, 1.0f, " pt", "points"},
    {Unit::picas, 12.0f, " pi", "picas"},
};

const UnitInfo& info(Unit u) { return kUnitInfo[static_cast<size_t>(u)]; }

// Unit texts that parse_measure accepts after the number.
struct UnitWord {
  std::string_view word;
  float per_unit;
};
constexpr UnitWord kUnitWords[] = {
    {"\"", 72.0f},   {"in", 72.0f},    {"inch", 72.0f}, {"inches", 72.0f}, {"cm", kPtPerCm}, {"mm", kPtPerMm},
    {"pt", 1.0f},    {"pts", 1.0f},    {"point", 1.0f}, {"points", 1.0f},  {"pi", 12.0f},    {"pc", 12.0f},
    {"pica", 12.0f}, {"picas", 12.0f}, {"li", 12.0f},   {"line", 12.0f},   {"lines", 12.0f}, {"px", 0.75f},
};

struct Paper {
  std::string_view name;
  float w, h;
};
constexpr Paper kPapers[] = {
    {"Letter", 612.0f, 792.0f},    {"Legal", 612.0f, 1008.0f},       {"Executive", 522.0f, 756.0f},
    {"A3", 841.89f, 1190.55f},     {"A4", 595.28f, 841.89f},         {"A5", 419.53f, 595.28f},
    {"B4 (JIS)", 728.5f, 1031.8f}, {"B5 (JIS)", 515.9f, 728.5f},     {"Tabloid", 792.0f, 1224.0f},
    {"Statement", 396.0f, 612.0f}, {"Envelope #10", 297.0f, 684.0f}, {"Envelope DL", 311.8f, 623.6f},
};

// A decimal number: optional sign, digits, optional fraction, no exponent.
std::optional<float> parse_decimal(std::string_view s) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  size_t digits = 0, dots = 0;
  for (char c : s) {
    if (c == '.')
      ++dots;
    else if (c >= '0' && c <= '9')
      ++digits;
    else
      return std::nullopt;
  }
  if (digits == 0 || dots > 1) return std::nullopt;
  float v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  // Out-of-range values come back as errors; they are not finite lengths.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return neg ? -v : v;
}

// The angle reduced into [0, 360), or none when it is not finite.
std::optional<float> reduced(float deg) {
  if (!std::isfinite(deg)) return std::nullopt;
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  return r;
}

}  // namespace

float points_per_unit(Unit u) { return info(u).per_unit; }
std::string_view suffix(Unit u) { return info(u).suffix; }
std::string_view name(Unit u) { return info(u).name; }

std::optional<Unit> unit_from_name(std::string_view s) {
  for (const auto& i : kUnitInfo)
    if (i.name == s) return i.unit;
  return std::nullopt;
}

std::string number(Unit u, char32_t sep, float pt) {
  float v = std::isfinite(pt) ? pt / points_per_unit(u) : 0.0f;
  std::string s = fmt::format("{:.2f}", v);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  std::string out;
  for (char c : s) {
    if (c == '.')
      base::utf8::append(out, sep);
    else
      out.push_back(c);
  }
  return out;
}

std::string format_with(Unit u, char32_t sep, float pt) {
  std::string s = number(u, sep, pt);
  s += suffix(u);
  return s;
}

std::optional<float> parse_measure(std::string_view text, Unit default_unit) {
  std::string lowered = base::ascii_lower(base::trim_white(text));
  // U+2212 MINUS SIGN (E2 88 92 in UTF-8) reads as a hyphen-minus.
  std::string t;
  for (size_t i = 0; i < lowered.size(); ++i) {
    if (lowered.compare(i, 3, "\xE2\x88\x92") == 0) {
      t.push_back('-');
      i += 2;
    } else {
      t.push_back(lowered[i]);
    }
  }

  size_t n = 0;
  while (n < t.size() && (t[n] == '+' || t[n] == ',' || t[n] == '-' || t[n] == '.' || (t[n] >= '0' && t[n] <= '9')))
    ++n;
  std::string num = t.substr(0, n);
  for (char& c : num)
    if (c == ',') c = '.';
  auto v = parse_decimal(num);
  if (!v) return std::nullopt;

  std::string_view rest = base::trim_white(std::string_view(t).substr(n));
  float factor;
  if (rest.empty()) {
    factor = points_per_unit(default_unit);
  } else {
    const UnitWord* w = nullptr;
    for (const auto& k : kUnitWords)
      if (k.word == rest) w = &k;
    if (!w) return std::nullopt;
    factor = w->per_unit;
  }
  float r = *v * factor;
  if (!std::isfinite(r)) return std::nullopt;
  return r;
}

std::optional<std::string_view> paper_name(float w, float h) {
  auto near = [](float a, float b) { return std::fabs(a - b) < 0.5f; };
  for (const auto& p : kPapers)
    if ((near(w, p.w) && near(h, p.h)) || (near(w, p.h) && near(h, p.w))) return p.name;
  return std::nullopt;
}

Rect Rect::expand(float d) const {
  auto fin = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  auto size = [&](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
  return Rect{fin(x - d), fin(y - d), size(w + 2 * d), size(h + 2 * d)};
}

bool Spin::is_identity() const {
  if (flip_h || flip_v) return false;
  auto r = reduced(deg);
  return !(r && *r > 0.0f && *r < 360.0f);
}

Affine Spin::matrix(float cx, float cy) const {
  auto r = reduced(deg);
  float rad = (r && *r >= 0.0f && *r < 360.0f) ? *r * (static_cast<float>(M_PI) / 180.0f) : 0.0f;
  if (!std::isfinite(cx)) cx = 0;
  if (!std::isfinite(cy)) cy = 0;
  float sh = flip_h ? -1.0f : 1.0f;
  float sv = flip_v ? -1.0f : 1.0f;
  float cs = std::cos(rad), sn = std::sin(rad);
  Affine m;
  m.a = cs * sh;
  m.b = sn * sh;
  m.c = -sn * sv;
  m.d = cs * sv;
  m.e = cx - (m.a * cx + m.c * cy);
  m.f = cy - (m.b * cx + m.d * cy);
  return m;
}

std::string debug_text(const Rect& r) {
  return fmt::format("Rect {{ x: {}, y: {}, w: {}, h: {} }}", base::f32_text(r.x), base::f32_text(r.y),
                     base::f32_text(r.w), base::f32_text(r.h));
}

std::string debug_text(const Spin& s) {
  return fmt::format("Spin {{ deg: {}, flip_h: {}, flip_v: {} }}", base::f32_text(s.deg), s.flip_h, s.flip_v);
}

}  // namespace folimo::geom
