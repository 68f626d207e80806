// Glyph runs as PDF text: the embedded font of the run's face (or its
// outlines), each glyph carrying the piece of text it stands for, drawn in
// increasing x so right-to-left text reads back in logical order.

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>

#include "base/log.h"
#include "base/utf8.h"
#include "image/image.h"
#include "pdf/exporter.h"

namespace folimo::pdf {

namespace {

using Range = std::pair<size_t, size_t>;

struct Char {
  size_t off;
  char32_t cp;
};

std::vector<Char> chars_of(std::string_view text) {
  std::vector<Char> out;
  size_t i = 0;
  while (i < text.size()) {
    auto d = base::utf8::decode(text, i);
    char32_t cp = d ? d->cp : 0xFFFD;
    out.push_back({i, cp});
    i += d ? d->len : 1;
  }
  return out;
}

bool valid_range(std::string_view text, Range r) {
  return r.first < r.second && r.second <= text.size() && base::utf8::is_char_boundary(text, r.first) &&
         base::utf8::is_char_boundary(text, r.second);
}

std::optional<char32_t> rev(const ReverseCmap& cmap, uint32_t glyph) {
  auto it = cmap.find(glyph);
  if (it == cmap.end()) return std::nullopt;
  return it->second;
}

bool has_rtl(std::string_view s) {
  for (const auto& c : chars_of(s)) {
    auto d = u_charDirection(static_cast<UChar32>(c.cp));
    if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) return true;
  }
  return false;
}

}  // namespace

GlyphText glyph_text(std::span<const RunGlyph> glyphs, std::string_view text, std::span<const Range> clusters,
                     const ReverseCmap& cmap) {
  GlyphText gt;
  size_t n = glyphs.size();
  if (clusters.size() == n &&
      std::all_of(clusters.begin(), clusters.end(), [&](Range r) { return valid_range(text, r); })) {
    gt.text = std::string(text);
    gt.ranges.assign(clusters.begin(), clusters.end());
    return gt;
  }
  if (!text.empty()) {
    gt.text = std::string(text);
    auto cs = chars_of(text);
    size_t nc = cs.size(), p = 0;
    auto off = [&](size_t k) { return k < nc ? cs[k].off : text.size(); };
    Range prev{0, text.size()};
    for (size_t i = 0; i < n; ++i) {
      Range r;
      if (p >= nc) {
        r = i == 0 ? Range{0, text.size()} : prev;
      } else if (i + 1 == n) {
        r = {off(p), text.size()};
        p = nc;
      } else {
        size_t left = nc - p, gl = n - i, take = 1;
        auto mine = rev(cmap, glyphs[i].gid);
        bool stay = false;
        if (left == gl) {
          take = 1;
        } else if (left < gl) {
          if (!(mine == cs[p].cp || i == 0)) stay = true;
        } else if (mine != cs[p].cp) {
          size_t m = left - gl + 1;
          auto next = rev(cmap, glyphs[i + 1].gid);
          if (!next) {
            take = m;
          } else {
            std::optional<size_t> found;
            for (size_t j = p + 1; j <= p + m - 1; ++j)
              if (cs[j].cp == *next) {
                found = j;
                break;
              }
            if (found)
              take = *found - p;
            else
              take = p + m < nc && cs[p + m].cp == *next ? m : 1;
          }
        }
        if (stay) {
          r = prev;
        } else {
          r = {off(p), off(p + take)};
          p += take;
        }
      }
      gt.ranges.push_back(r);
      prev = r;
    }
    return gt;
  }
  for (const auto& g : glyphs) {
    size_t start = gt.text.size();
    base::utf8::append(gt.text, rev(cmap, g.gid).value_or(U' '));
    gt.ranges.push_back({start, gt.text.size()});
  }
  return gt;
}

std::vector<std::pair<size_t, Range>> drawing_order(std::span<const RunGlyph> glyphs, const GlyphText& gt,
                                                    const ReverseCmap& cmap) {
  size_t n = glyphs.size();
  std::vector<std::pair<size_t, Range>> out;
  out.reserve(n);
  bool increasing = true;
  for (size_t i = 1; i < n; ++i)
    if (!(glyphs[i].x >= glyphs[i - 1].x)) increasing = false;
  if (increasing) {
    for (size_t i = 0; i < n; ++i) out.push_back({i, gt.ranges[i]});
    return out;
  }
  std::string_view text = gt.text;
  std::vector<Range> own = gt.ranges;
  // Stretches of glyphs sharing one range.
  struct Group {
    size_t start, end;
    float x;
  };
  std::vector<Group> groups;
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && gt.ranges[j] == gt.ranges[i]) ++j;
    float x = glyphs[i].x;
    for (size_t k = i; k < j; ++k) x = std::min(x, glyphs[k].x);
    groups.push_back({i, j, x});
    Range r = gt.ranges[i];
    if (j - i > 1 && valid_range(text, r)) {
      auto cs = chars_of(text.substr(r.first, r.second - r.first));
      if (cs.size() == j - i) {
        std::vector<bool> taken(cs.size(), false);
        std::vector<std::optional<size_t>> pick(j - i);
        for (size_t k = i; k < j; ++k) {
          auto c = rev(cmap, glyphs[k].gid);
          if (!c) continue;
          for (size_t m = 0; m < cs.size(); ++m)
            if (!taken[m] && cs[m].cp == *c) {
              taken[m] = true;
              pick[k - i] = m;
              break;
            }
        }
        size_t free_glyphs = static_cast<size_t>(std::count(pick.begin(), pick.end(), std::nullopt));
        size_t free_chars = static_cast<size_t>(std::count(taken.begin(), taken.end(), false));
        if (free_glyphs == 1 && free_chars == 1) {
          auto g = std::find(pick.begin(), pick.end(), std::nullopt);
          *g = static_cast<size_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
          free_glyphs = 0;
        }
        if (free_glyphs == 0) {
          for (size_t k = i; k < j; ++k) {
            size_t m = *pick[k - i];
            size_t a = r.first + cs[m].off;
            size_t b = m + 1 < cs.size() ? r.first + cs[m + 1].off : r.second;
            own[k] = {a, b};
          }
        }
      }
    }
    i = j;
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.x < b.x; });
  for (const auto& g : groups) {
    Range r = gt.ranges[g.start];
    std::vector<size_t> idx;
    for (size_t k = g.start; k < g.end; ++k) idx.push_back(k);
    if (valid_range(text, r) && has_rtl(text.substr(r.first, r.second - r.first)))
      std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return own[a].first > own[b].first; });
    for (size_t k : idx) out.push_back({k, own[k]});
  }
  return out;
}

writer::Path glyph_outlines(const fonts::FontFace& face, std::span<const RunGlyph> glyphs, float size) {
  writer::PathBuilder b;
  double scale = size / std::max(face.units_per_em, 1.0);
  auto& db = fonts::FontDb::global();
  for (const auto& g : glyphs) {
    auto path = db.outline(face, g.gid);
    if (!path) continue;
    fonts::Affine t{scale, 0, 0, scale, g.x, g.y};
    append_path(b, fonts::transformed(*path, t));
  }
  return writer::finish(std::move(b));
}

std::shared_ptr<const ReverseCmap> Exporter::cmap(const fonts::FontFace& face) {
  auto it = cmaps_.find(face.id);
  if (it != cmaps_.end()) return it->second;
  auto map = std::make_shared<ReverseCmap>();
  for (auto [c, g] : face.chars()) map->try_emplace(g, c);
  cmaps_.emplace(face.id, map);
  return map;
}

std::optional<writer::FontId> Exporter::font(const fonts::FontFace& face) {
  if (outline_set.count(face.id)) return std::nullopt;
  auto it = font_cache_.find(face.id);
  if (it != font_cache_.end()) return it->second.font;
  auto f = writer.add_font(face.data, face.index, face.variations);
  font_cache_.emplace(face.id, FontSlot{&face, f});
  return f;
}

std::optional<uint32_t> Exporter::face_of(writer::FontId font) const {
  for (const auto& [id, slot] : font_cache_)
    if (slot.font && *slot.font == font) return id;
  return std::nullopt;
}

const fonts::FontFace* Exporter::cached_face(uint32_t face_id) const {
  auto it = font_cache_.find(face_id);
  return it == font_cache_.end() ? nullptr : it->second.face;
}

namespace {

// Straight RGBA from premultiplied BGRA.
std::vector<uint8_t> unpremultiply_bgra(const std::vector<uint8_t>& px) {
  std::vector<uint8_t> out(px.size());
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    uint8_t a = px[i + 3];
    auto un = [&](uint8_t v) -> uint8_t {
      return a == 0 ? 0 : static_cast<uint8_t>(std::min(255, (v * 255 + a / 2) / a));
    };
    out[i] = un(px[i + 2]);
    out[i + 1] = un(px[i + 1]);
    out[i + 2] = un(px[i]);
    out[i + 3] = a;
  }
  return out;
}

}  // namespace

bool Exporter::color_bitmaps(writer::Surface& s, const fonts::FontFace& face, std::span<const RunGlyph> glyphs,
                             float size, float opacity, std::string_view text, std::span<const Range> clusters,
                             std::vector<RunGlyph>& rest, std::vector<Range>& rest_clusters) {
  auto [slot, fresh] = has_outlines_.try_emplace(face.id, false);
  if (fresh) {
    auto font = face.font();
    slot->second = font && (font->has(fonts::sfnt::tag("glyf")) || font->has(fonts::sfnt::tag("CFF ")) ||
                            font->has(fonts::sfnt::tag("CFF2")));
  }
  bool outlines = slot->second;
  bool per_glyph = clusters.size() == glyphs.size();
  double scale = size / std::max(face.units_per_em, 1.0);
  bool any = false;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const RunGlyph& g = glyphs[i];
    auto key = std::make_pair(face.id, g.gid);
    auto it = color_images_.find(key);
    std::optional<fonts::BitmapPlacement> at;
    if (it == color_images_.end() || it->second) {
      auto data = face.color_glyph(g.gid, std::min(size * 4.0f, 2048.0f));
      if (data) {
        if (const auto* png = std::get_if<fonts::ColorGlyphData::Png>(&data->v)) {
          at = png->at;
          if (it == color_images_.end()) {
            auto img = image::decode(png->data);
            std::optional<writer::ImageId> id;
            if (img) id = writer.add_rgba(img->width, img->height, img->rgba);
            it = color_images_.emplace(key, id).first;
          }
        } else if (const auto* bgra = std::get_if<fonts::ColorGlyphData::Bgra>(&data->v)) {
          at = bgra->at;
          if (it == color_images_.end()) {
            auto px = unpremultiply_bgra(bgra->data);
            it = color_images_.emplace(key, writer.add_rgba(bgra->at.width, bgra->at.height, px)).first;
          }
        }
      }
      if (!at && it == color_images_.end()) it = color_images_.emplace(key, std::nullopt).first;
    }
    if (!at || !it->second) {
      if (outlines) {
        rest.push_back(g);
        if (per_glyph) rest_clusters.push_back(clusters[i]);
      }
      continue;
    }
    float x = static_cast<float>(g.x + at->x0 * scale), y = static_cast<float>(g.y + at->y0 * scale);
    float w = static_cast<float>((at->x1 - at->x0) * scale), h = static_cast<float>((at->y1 - at->y0) * scale);
    if (!usable(x) || !usable(y) || !(w > 0) || !(h > 0)) continue;
    any = true;
    std::string_view t;
    if (per_glyph && valid_range(text, clusters[i]))
      t = text.substr(clusters[i].first, clusters[i].second - clusters[i].first);
    s.begin_actual_text(t);
    bool group = opacity < 0.999f;
    if (group) s.push_opacity(opacity);
    s.push_transform({1, 0, 0, 1, x, y});
    s.draw_image(*it->second, w, h);
    s.pop();
    if (group) s.pop();
    s.end_marked();
  }
  return any || !outlines;
}

void Exporter::glyphs(writer::Surface& s, const fonts::FontFace& face, std::span<const RunGlyph> glyphs, doc::Rgb color,
                      float size, float opacity, bool bold, bool italic, std::string_view text,
                      std::span<const Range> clusters) {
  if (!(std::isfinite(size) && size > 0 && size <= 5000) || glyphs.empty()) return;
  for (const auto& g : glyphs)
    if (!usable(g.x) || !usable(g.y)) return;
  float op = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;

  // Colour bitmaps (CBDT, sbix) have no outlines to embed: they are drawn as
  // images, and only the glyphs without one go on as text.
  std::vector<RunGlyph> rest_store;
  std::vector<Range> rest_clusters;
  if (face.has_color_glyphs() && color_bitmaps(s, face, glyphs, size, op, text, clusters, rest_store, rest_clusters)) {
    if (rest_store.empty()) return;
    glyphs = rest_store;
    clusters = rest_clusters;
  }

  auto f = font(face);
  bool outlines = !f && outline_set.count(face.id);
  if (!f && !outlines) {
    base::log::warn(kLogTarget, "PDF: font {} {} could not be embedded", face.family, face.style);
    return;
  }
  bool slant = italic;
  if (slant) {
    std::map<float, size_t> counts;
    for (const auto& g : glyphs) ++counts[g.y];
    float base = 0;
    size_t best = 0;
    for (auto [y, c] : counts)
      if (c > best) {
        best = c;
        base = y;
      }
    s.push_transform({1, 0, -0.21, 1, 0.21 * base, 0});
  }
  s.set_fill(writer::solid_fill(color, op));
  if (bold)
    s.set_stroke(writer::solid_stroke(color, 0.03f * size, writer::LineCap::Butt, writer::LineJoin::Miter, op));
  else
    s.set_stroke(std::nullopt);
  if (f) {
    auto cm = cmap(face);
    GlyphText gt = glyph_text(glyphs, text, clusters, *cm);
    auto order = drawing_order(glyphs, gt, *cm);
    std::vector<writer::Glyph> out;
    out.reserve(order.size());
    float sx = glyphs[order[0].first].x, sy = glyphs[order[0].first].y;
    double upem = std::max(face.units_per_em, 1.0);
    for (size_t k = 0; k < order.size(); ++k) {
      const RunGlyph& g = glyphs[order[k].first];
      float adv = k + 1 < order.size() ? (glyphs[order[k + 1].first].x - g.x) / size
                                       : static_cast<float>(face.advance(g.gid) / upem);
      out.push_back({g.gid, adv, 0, 0, (sy - g.y) / size, order[k].second.first, order[k].second.second});
    }
    s.draw_glyphs(sx, sy, *f, out, gt.text, size);
  } else if (auto path = glyph_outlines(face, glyphs, size)) {
    s.draw_path(*path);
  }
  s.set_fill(std::nullopt);
  s.set_stroke(std::nullopt);
  if (slant) s.pop();
}

}  // namespace folimo::pdf
