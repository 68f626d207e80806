#include "fonts/math.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "fonts/sfnt.h"
#include "fonts/word.h"

namespace folimo::fonts::math {

namespace {

using Bytes = std::span<const uint8_t>;

bool fits(Bytes b, size_t at, size_t n) { return at <= b.size() && n <= b.size() - at; }
uint16_t u16(Bytes b, size_t at) { return sfnt::u16(b, at); }
int16_t i16(Bytes b, size_t at) { return sfnt::i16(b, at); }

// A non-zero 16-bit offset at `field`, relative to `base`, pointing inside
// the table; none otherwise.
std::optional<size_t> offset(Bytes b, size_t field, size_t base) {
  if (!fits(b, field, 2)) return std::nullopt;
  uint16_t o = u16(b, field);
  if (o == 0 || base + o >= b.size()) return std::nullopt;
  return base + o;
}

Construction read_construction(Bytes b, size_t g) {
  Construction c;
  if (fits(b, g, 4)) {
    size_t n = std::min<size_t>(u16(b, g + 2), kMaxVariants);
    for (size_t i = 0; i < n && fits(b, g + 4 + 4 * i, 4); ++i)
      c.variants.emplace_back(u16(b, g + 4 + 4 * i), float(u16(b, g + 6 + 4 * i)));
  }
  if (auto a = offset(b, g, g); a && fits(b, *a, 6)) {
    size_t n = std::min<size_t>(u16(b, *a + 4), kMaxParts);
    for (size_t i = 0; i < n; ++i) {
      size_t p = *a + 6 + 10 * i;
      if (!fits(b, p, 10)) break;
      // partFlags: only bit 0 of the low byte (fExtender) means anything.
      c.parts.push_back(
          GlyphPart{u16(b, p), float(u16(b, p + 2)), float(u16(b, p + 4)), float(u16(b, p + 6)), (b[p + 9] & 1) != 0});
    }
  }
  return c;
}

template <class K, class V>
struct Cache {
  std::mutex lock;
  std::map<K, V> map;
  std::optional<V> get(const K& k) {
    std::lock_guard g(lock);
    if (auto it = map.find(k); it != map.end()) return it->second;
    return std::nullopt;
  }
  void put(const K& k, V v) {
    std::lock_guard g(lock);
    map.insert_or_assign(k, std::move(v));
  }
};

Cache<uint32_t, Table>& table_cache() {
  static auto* c = new Cache<uint32_t, Table>();
  return *c;
}
Cache<std::string, MathFace>& family_cache() {
  static auto* c = new Cache<std::string, MathFace>();
  return *c;
}

// The extremes of one coordinate of a Bézier segment between its end points.
template <size_t N>
void curve_extremes(const double (&v)[N], double& lo, double& hi) {
  auto take = [&](double t) {
    if (!(t > 0 && t < 1)) return;
    double u = 1 - t, x;
    if constexpr (N == 3)
      x = u * u * v[0] + 2 * u * t * v[1] + t * t * v[2];
    else
      x = u * u * u * v[0] + 3 * u * u * t * v[1] + 3 * u * t * t * v[2] + t * t * t * v[3];
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  };
  if constexpr (N == 3) {
    double d = v[0] - 2 * v[1] + v[2];
    if (d != 0) take((v[0] - v[1]) / d);
  } else {
    // Roots of the derivative a t² + b t + c.
    double a = -v[0] + 3 * v[1] - 3 * v[2] + v[3], bb = 2 * (v[0] - 2 * v[1] + v[2]), c = v[1] - v[0];
    if (std::abs(a) < 1e-12) {
      if (bb != 0) take(-c / bb);
    } else {
      double disc = bb * bb - 4 * a * c;
      if (disc >= 0) {
        double s = std::sqrt(disc);
        take((-bb + s) / (2 * a));
        take((-bb - s) / (2 * a));
      }
    }
  }
}

}  // namespace

std::vector<uint32_t> coverage(Bytes b, size_t p) {
  std::vector<uint32_t> out;
  if (!fits(b, p, 4)) return out;
  uint16_t format = u16(b, p), count = u16(b, p + 2);
  if (format == 1) {
    for (size_t i = 0; i < count && fits(b, p + 4 + 2 * i, 2); ++i) out.push_back(u16(b, p + 4 + 2 * i));
  } else if (format == 2) {
    for (size_t i = 0; i < count; ++i) {
      size_t r = p + 4 + 6 * i;
      if (!fits(b, r, 6)) break;
      uint32_t start = u16(b, r), end = u16(b, r + 2), index = u16(b, r + 4);
      if (end < start) continue;
      for (uint32_t g = start; g <= end; ++g) {
        uint32_t k = index + (g - start);
        if (k >= kMaxCoverageIndex) break;
        if (out.size() <= k) out.resize(k + 1, kNoGlyph);
        out[k] = g;
      }
    }
  }
  return out;
}

std::unordered_map<uint32_t, float> value_map(Bytes b, size_t p) {
  std::unordered_map<uint32_t, float> out;
  auto cov_at = offset(b, p, p);
  if (!cov_at || !fits(b, p + 2, 2)) return out;
  size_t n = u16(b, p + 2);
  auto cov = coverage(b, *cov_at);
  for (size_t i = 0; i < n && i < cov.size(); ++i)
    if (fits(b, p + 4 + 4 * i, 2) && cov[i] != kNoGlyph) out[cov[i]] = float(i16(b, p + 4 + 4 * i));
  return out;
}

std::unordered_map<uint32_t, ConstructionRef> constructions(Bytes b, size_t base, size_t cov_field, size_t count,
                                                            size_t first) {
  std::unordered_map<uint32_t, ConstructionRef> out;
  auto cov_at = offset(b, cov_field, base);
  if (!cov_at) return out;
  auto cov = coverage(b, *cov_at);
  // One record read once, however many glyphs point at it.
  std::unordered_map<size_t, ConstructionRef> by_offset;
  for (size_t e = 0; e < count && e < cov.size(); ++e) {
    auto g = offset(b, first + 2 * e, base);
    if (!g || cov[e] == kNoGlyph) continue;
    auto& shared = by_offset[*g];
    if (!shared) shared = std::make_shared<const Construction>(read_construction(b, *g));
    out[cov[e]] = shared;
  }
  return out;
}

std::optional<MathTable> parse(Bytes b) {
  if (b.size() < 2 || u16(b, 0) != 1) return std::nullopt;
  if (b.size() < 6) return std::nullopt;
  size_t m = u16(b, 4);
  if (m == 0 || m >= b.size() || !fits(b, m, 8)) return std::nullopt;
  MathTable t;
  t.script_percent_scale_down = i16(b, m);
  t.script_script_percent_scale_down = i16(b, m + 2);
  t.delimited_sub_formula_min_height = u16(b, m + 4);
  t.display_operator_min_height = u16(b, m + 6);
  for (size_t i = 0; i < kConstCount; ++i) t.consts[i] = float(i16(b, m + 8 + 4 * i));
  t.radical_degree_bottom_raise_percent = fits(b, m + 212, 2) ? float(i16(b, m + 212)) : 60;
  if (auto gi = offset(b, 6, 0)) {
    if (auto it = offset(b, *gi, *gi)) t.italic = value_map(b, *it);
    if (auto ta = offset(b, *gi + 2, *gi)) t.top_accent = value_map(b, *ta);
  }
  if (b.size() >= 10)
    if (auto v = offset(b, 8, 0)) {
      t.min_connector_overlap = u16(b, *v);
      size_t vert_count = fits(b, *v + 6, 2) ? u16(b, *v + 6) : 0;
      size_t horiz_count = fits(b, *v + 8, 2) ? u16(b, *v + 8) : 0;
      t.vert = constructions(b, *v, *v + 2, vert_count, *v + 10);
      t.horiz = constructions(b, *v, *v + 4, horiz_count, *v + 10 + 2 * vert_count);
    }
  return t;
}

Table table(const FontFace& face) {
  if (auto hit = table_cache().get(face.id)) return *hit;
  Table out;
  if (auto font = face.font())
    if (auto bytes = font->table(sfnt::tag("MATH")))
      if (auto t = parse(*bytes)) out = std::make_shared<const MathTable>(std::move(*t));
  table_cache().put(face.id, out);
  return out;
}

MathFace resolve_math(std::string_view family) {
  std::string key(family);
  if (auto hit = family_cache().get(key)) return *hit;
  auto& db = FontDb::global();
  std::optional<MathFace> found;
  auto attempt = [&](std::string_view name) {
    if (found || !db.has_family(name)) return;
    Face f = db.face(name, "Regular");
    if (!f || !f->named(name)) return;
    if (Table t = table(*f)) found = MathFace{FaceRef::of(f), t};
  };
  attempt(family);
  for (auto name : kMathFamilies) attempt(name);
  MathFace out = found ? *found : MathFace{word::resolve(family, false, false).face, nullptr};
  family_cache().put(key, out);
  return out;
}

std::optional<std::array<float, 4>> glyph_bounds(FaceRef face, uint32_t glyph) {
  auto path = FontDb::global().outline(*face, glyph);
  if (!path || path->empty()) return std::nullopt;
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  Point cur{};
  auto point = [&](Point p) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  };
  for (const auto& el : *path) {
    switch (el.kind) {
      case PathEl::Kind::MoveTo:
      case PathEl::Kind::LineTo:
        point(el.p[0]);
        cur = el.p[0];
        break;
      case PathEl::Kind::QuadTo: {
        point(el.p[1]);
        double xs[3] = {cur.x, el.p[0].x, el.p[1].x}, ys[3] = {cur.y, el.p[0].y, el.p[1].y};
        curve_extremes(xs, x0, x1);
        curve_extremes(ys, y0, y1);
        cur = el.p[1];
        break;
      }
      case PathEl::Kind::CubicTo: {
        point(el.p[2]);
        double xs[4] = {cur.x, el.p[0].x, el.p[1].x, el.p[2].x}, ys[4] = {cur.y, el.p[0].y, el.p[1].y, el.p[2].y};
        curve_extremes(xs, x0, x1);
        curve_extremes(ys, y0, y1);
        cur = el.p[2];
        break;
      }
      case PathEl::Kind::Close:
        break;
    }
  }
  std::array<float, 4> box{float(x0), float(-y1), float(x1), float(-y0)};
  for (float v : box)
    if (!std::isfinite(v)) return std::nullopt;
  return box;
}

std::vector<GlyphPart> expand_assembly(const std::vector<GlyphPart>& parts, size_t k) {
  std::vector<GlyphPart> out;
  for (const auto& p : parts) {
    if (!p.extender)
      out.push_back(p);
    else
      out.insert(out.end(), k, p);
  }
  return out;
}

}  // namespace folimo::fonts::math
