// Equation text: shaping with the math face, atom classes, mathematical
// alphanumerics, italic letters, fallback faces and caret positions.

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "base/utf8.h"
#include "doc/math_linear.h"
#include "fonts/shape.h"
#include "fonts/word.h"
#include "layout/math/ctx.h"

namespace folimo::layout::math {

namespace {

using fonts::math::glyph_bounds;

bool in_ranges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> rs) {
  for (auto [a, b] : rs)
    if (c >= a && c <= b) return true;
  return false;
}

// The atom class of a character of a run that is not literal.
uint8_t class_of(char32_t c) {
  switch (c) {
    case U'(':
    case U'[':
    case U'{':
    case 0x2308:
    case 0x230A:
    case 0x27E6:
    case 0x27E8:
    case 0x3008:
      return Open;
    case U'!':
    case U')':
    case U']':
    case U'}':
    case 0x2309:
    case 0x230B:
    case 0x27E7:
    case 0x27E9:
    case 0x3009:
      return Close;
    case U',':
    case U';':
      return Punct;
    case U':':
    case U'<':
    case U'=':
    case U'>':
      return Rel;
    case U'*':
    case U'+':
    case U'-':
    case 0xB1:
    case 0xB7:
    case 0xD7:
    case 0xF7:
      return Bin;
    default:
      break;
  }
  if (in_ranges(c, {{0x2212, 0x2214},
                    {0x2216, 0x2219},
                    {0x2227, 0x222A},
                    {0x2238, 0x2238},
                    {0x2240, 0x2240},
                    {0x228E, 0x228E},
                    {0x2293, 0x229B},
                    {0x229E, 0x22A1},
                    {0x22BB, 0x22BD},
                    {0x22C4, 0x22C6},
                    {0x22C9, 0x22CC},
                    {0x22CE, 0x22CF},
                    {0x22D2, 0x22D3},
                    {0x2A3F, 0x2A3F}}))
    return Bin;
  if (in_ranges(c, {{0x2190, 0x2199}, {0x219C, 0x219E}, {0x21A0, 0x21A0}, {0x21A2, 0x21A3}, {0x21A6, 0x21A6},
                    {0x21A9, 0x21AD}, {0x21B0, 0x21B1}, {0x21B6, 0x21B7}, {0x21BA, 0x21C4}, {0x21C6, 0x21CC},
                    {0x21D0, 0x21D5}, {0x21DA, 0x21DB}, {0x21DD, 0x21DD}, {0x2208, 0x2209}, {0x220B, 0x220C},
                    {0x221D, 0x221D}, {0x2223, 0x2226}, {0x2234, 0x2237}, {0x223A, 0x223C}, {0x2241, 0x2241},
                    {0x2243, 0x2245}, {0x2247, 0x2249}, {0x224D, 0x2257}, {0x2259, 0x225A}, {0x225C, 0x2262},
                    {0x2264, 0x226B}, {0x226D, 0x2273}, {0x2276, 0x2277}, {0x227A, 0x227D}, {0x2280, 0x228B},
                    {0x228F, 0x2292}, {0x22A2, 0x22A3}, {0x22A5, 0x22A5}, {0x22A8, 0x22AA}, {0x22AC, 0x22AF},
                    {0x22B2, 0x22B5}, {0x22B8, 0x22B8}, {0x22C8, 0x22C8}, {0x22D0, 0x22D1}, {0x22D8, 0x22D9},
                    {0x22E0, 0x22E3}, {0x22E6, 0x22ED}, {0x27F5, 0x27FA}, {0x27FC, 0x27FC}, {0x2A7D, 0x2A7E}}))
    return Rel;
  if (in_ranges(c, {{0x220F, 0x2211},
                    {0x222B, 0x2233},
                    {0x22C0, 0x22C3},
                    {0x2A00, 0x2A02},
                    {0x2A04, 0x2A04},
                    {0x2A06, 0x2A06},
                    {0x2A0C, 0x2A0C}}))
    return Op;
  return Ord;
}

bool white(char32_t c) {
  return (c >= 0x9 && c <= 0xD) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool alphabetic(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
  return c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

float scale_of(const fonts::FontFace& f, float size) { return size / float(std::max(f.units_per_em, 1.0)); }

}  // namespace

Bx Ctx::glyphs(fonts::FaceRef sf, std::string_view text, float sz, uint32_t level, Rgb col, bool sb, bool si) const {
  Bx b;
  float scale = scale_of(*sf, sz);
  std::vector<fonts::Feature> feats;
  if (level > 0) feats.push_back(fonts::Feature{fonts::sfnt::tag("ssty"), level, 0, 0xFFFFFFFF});
  MItem::Glyphs run{sf, sz, col, sb, si, {}, std::string(text)};
  // Each direction run is placed in its own visual order. A caret stands at
  // the leading edge of its character's cluster, the characters of one
  // cluster (a ligature) sharing its width, so a right-to-left run gets one
  // caret stop per character as well.
  struct Cluster {
    size_t start = 0, end = 0;  // bytes of the text
    float left = 0, right = 0;
    bool rtl = false;
  };
  std::vector<Cluster> clusters;
  float pen = 0;
  for (const auto& dr : fonts::direction_runs(text)) {
    auto shaped = fonts::shape_dir(*sf, text.substr(dr.start, dr.end - dr.start), feats, fonts::identity_hook, dr.rtl);
    size_t first = clusters.size();
    for (const auto& g : shaped) {
      float y = float(g.y_offset) * scale;
      if (auto box = glyph_bounds(sf, g.glyph_id)) {
        b.ascent = std::max(b.ascent, (*box)[3] * scale + y);
        b.descent = std::max(b.descent, -(*box)[1] * scale - y);
      }
      float adv = float(g.x_advance) * scale;
      run.glyphs.push_back({g.glyph_id, pen + float(g.x_offset) * scale, y});
      clusters.push_back({dr.start + g.cluster, 0, pen, pen + adv, dr.rtl});
      pen += adv;
    }
    // Glyphs of one cluster merge; each cluster runs to the next one.
    std::stable_sort(clusters.begin() + long(first), clusters.end(),
                     [](const Cluster& x, const Cluster& y) { return x.start < y.start; });
    size_t w = first;
    for (size_t i = first; i < clusters.size(); ++i) {
      if (w > first && clusters[w - 1].start == clusters[i].start) {
        clusters[w - 1].left = std::min(clusters[w - 1].left, clusters[i].left);
        clusters[w - 1].right = std::max(clusters[w - 1].right, clusters[i].right);
      } else {
        clusters[w++] = clusters[i];
      }
    }
    clusters.resize(w);
    for (size_t i = first; i < w; ++i) clusters[i].end = i + 1 < w ? clusters[i + 1].start : dr.end;
    if (first < w) clusters[first].start = std::min(clusters[first].start, dr.start);
  }
  b.width = pen;
  // One pass over the characters and the clusters in text order.
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i += std::max<size_t>(base::char_at(text, i).len, 1)) starts.push_back(i);
  size_t ci = 0;
  for (size_t k = 0; k < starts.size(); ++k) {
    size_t at = starts[k];
    while (ci < clusters.size() && clusters[ci].end <= at) ++ci;
    if (ci == clusters.size() || clusters[ci].start > at) {
      b.carets.push_back(ci < clusters.size() ? (clusters[ci].rtl ? clusters[ci].right : clusters[ci].left) : pen);
      continue;
    }
    const Cluster& c = clusters[ci];
    // The character's place among the cluster's characters.
    size_t first_char = size_t(std::lower_bound(starts.begin(), starts.end(), c.start) - starts.begin());
    size_t last_char = size_t(std::lower_bound(starts.begin(), starts.end(), c.end) - starts.begin());
    float frac = float(k - first_char) / float(std::max<size_t>(last_char - first_char, 1));
    float w = c.right - c.left;
    b.carets.push_back(c.rtl ? c.right - w * frac : c.left + w * frac);
  }
  // After the last character: the trailing edge of the last cluster.
  b.carets.push_back(clusters.empty() ? pen : clusters.back().rtl ? clusters.back().left : clusters.back().right);
  bool math_face = sf == face;
  if (math && !run.glyphs.empty() && math_face)
    if (auto it = math->italic.find(run.glyphs.back().id); it != math->italic.end()) b.italic = it->second * scale;
  if (run.glyphs.size() == 1) {
    uint32_t id = run.glyphs[0].id;
    float accent = b.width / 2;
    auto ta = math && math_face ? math->top_accent.find(id) : decltype(math->top_accent)::const_iterator{};
    if (math && math_face && ta != math->top_accent.end())
      accent = ta->second * scale;
    else if (auto box = glyph_bounds(sf, id))
      accent = ((*box)[0] + (*box)[2]) / 2 * scale;
    b.glyph = OneGlyph{sf, id, accent};
  }
  if (!run.glyphs.empty()) b.items.push_back(MItem{std::move(run)});
  return b;
}

Bx Ctx::glyph_id(fonts::FaceRef f, uint32_t id, Rgb col, float sz) const {
  Bx b;
  float scale = scale_of(*f, sz);
  b.width = float(f->advance(id)) * scale;
  if (auto box = glyph_bounds(f, id)) {
    b.ascent = (*box)[3] * scale;
    b.descent = -(*box)[1] * scale;
  }
  if (math)
    if (auto it = math->italic.find(id); it != math->italic.end()) b.italic = it->second * scale;
  b.items.push_back(MItem{MItem::Glyphs{f, sz, col, false, false, {{id, 0, 0}}, {}}});
  return b;
}

Bx Ctx::text_atom(fonts::FaceRef f, std::string_view text, float sz, uint32_t level, Rgb col, bool sb, bool si,
                  const MPath& p, size_t start) const {
  Bx b = glyphs(f, text, sz, level, col, sb, si);
  b.slots.reserve(b.carets.size());
  for (size_t i = 0; i < b.carets.size(); ++i) b.slots.push_back(Slot{p, start + i, b.carets[i], 0, 0, 0});
  b.carets.clear();
  return b;
}

std::vector<RunPart> Ctx::run_atoms(const MRun& r, Style s, size_t base, const MPath& p) const {
  std::vector<RunPart> out;
  if (r.text.empty()) return out;
  float sz = r.size && std::isfinite(*r.size) ? *r.size : size;
  sz = std::clamp(sz, 1.0f, 1638.0f) * factor(level_of(s));
  Rgb col = r.color.value_or(color);
  uint32_t level = level_of(s);
  using doc::math::MSty;
  bool sty_bold = r.sty == MSty::bold || r.sty == MSty::boldItalic;
  bool sty_italic = r.sty == MSty::italic || r.sty == MSty::boldItalic;
  if (r.nor) {
    std::string fam = r.font && !base::eq_ignore_ascii_case(*r.font, "Cambria Math") ? *r.font : font;
    auto res = fonts::word::resolve(fam, sty_bold, sty_italic);
    Bx b = text_atom(res.face, r.text, sz, 0, col, res.synthetic_bold, res.synthetic_italic, p, base);
    b.glyph.reset();
    out.push_back(RunPart{0, std::move(b)});
    return out;
  }
  struct Group {
    std::string text;
    size_t first = 0;
    std::optional<fonts::FaceRef> face;
    bool si = false;
  } g;
  auto flush = [&] {
    if (g.text.empty()) return;
    Bx b = text_atom(g.face.value_or(face), g.text, sz, level, col, false, g.si, p, base + g.first);
    b.left = b.right = Ord;
    out.push_back(RunPart{0, std::move(b)});
    g.text.clear();
  };
  size_t i = 0;
  for (size_t at = 0; at < r.text.size(); ++i) {
    auto d = base::char_at(r.text, at);
    at += std::max<size_t>(d.len, 1);
    char32_t c = d.cp;
    if (c == U'&' && !r.lit) {
      flush();
      Bx mark;
      mark.spacer = true;
      mark.slots.push_back(Slot{p, base + i, 0, 0, 0, 0});
      mark.slots.push_back(Slot{p, base + i + 1, 0, 0, 0, 0});
      out.push_back(RunPart{1, std::move(mark)});
      continue;
    }
    if (!r.lit) {
      if (c == U'\'') c = 0x2032;
      if (c == U'-') c = 0x2212;
      if (c == U'*') c = 0x2217;
    }
    bool bold = false, italic = false;
    if (r.sty) {
      bold = sty_bold;
      italic = sty_italic;
    } else {
      italic =
          alphabetic(c) && r.scr == doc::math::MScr::roman && !(c >= 0x391 && c <= 0x3A9) && !is_upright(s) && !r.lit;
    }
    bool si = false;
    char32_t m = doc::math_linear::math_alnum(c, bold, italic, r.scr);
    if (m != c) {
      if (face->covers(m))
        c = m;
      else
        si = italic;
    }
    std::optional<fonts::FaceRef> f;
    if (!face->covers(c) && !white(c)) {
      if (auto fb = fonts::FontDb::global().fallback_styled(c, face->id, false, false)) f = fonts::FaceRef::of(fb);
    }
    uint8_t cls = r.lit ? uint8_t(Ord) : class_of(c);
    if (c == 0x20 || c == 0x200B || c == 0x2061 || c == 0x2062 || c == 0x2063) {
      flush();
      Bx sp;
      sp.spacer = true;
      sp.width = c == 0x20 ? 0.4f * sz : 0;
      sp.slots.push_back(Slot{p, base + i, 0, 0, 0, 0});
      sp.slots.push_back(Slot{p, base + i + 1, sp.width, 0, 0, 0});
      out.push_back(RunPart{0, std::move(sp)});
      continue;
    }
    bool joins = cls == Ord;
    auto id_of = [&](const std::optional<fonts::FaceRef>& x) { return x.value_or(face)->id; };
    if (!joins || (!g.text.empty() && (id_of(g.face) != id_of(f) || g.si != si))) flush();
    std::string one;
    base::utf8::append(one, c);
    if (joins) {
      if (g.text.empty()) {
        g.first = i;
        g.face = f;
        g.si = si;
      }
      g.text += one;
    } else {
      Bx b = text_atom(f.value_or(face), one, sz, level, col, false, si, p, base + i);
      b.left = b.right = cls;
      out.push_back(RunPart{0, std::move(b)});
    }
  }
  flush();
  return out;
}

std::optional<Bx> Ctx::op_glyph(const Bx& model, char32_t c, Style s) const {
  for (const auto& it : model.items) {
    const auto* g = std::get_if<MItem::Glyphs>(&it.v);
    if (!g) continue;
    fonts::FaceRef f = g->face->covers(c) ? g->face : face;
    std::string one;
    base::utf8::append(one, c);
    Bx b = glyphs(f, one, g->size, level_of(s), g->color, g->synth_bold, g->synth_italic);
    b.glyph.reset();
    b.left = b.right = model.left;
    return b;
  }
  return std::nullopt;
}

}  // namespace folimo::layout::math
