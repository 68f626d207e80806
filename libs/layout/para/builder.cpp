#include "layout/para/builder.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "base/siphash.h"
#include "base/text.h"
#include "base/utf8.h"
#include "doc/cluster.h"
#include "doc/symbol_fonts.h"
#include "fonts/shape.h"
#include "layout/para/proofing.h"

namespace folimo::layout::para {

namespace {

struct Ch {
  size_t off;
  size_t len;
  char32_t c;
};

std::vector<Ch> chars_of(std::string_view t) {
  std::vector<Ch> out;
  out.reserve(t.size());
  size_t i = 0;
  while (i < t.size()) {
    auto d = base::utf8::decode(t, i);
    size_t n = d ? d->len : 1;
    out.push_back({i, n, d ? d->cp : U'\uFFFD'});
    i += n;
  }
  return out;
}

bool is_digit_char(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9);
}

bool is_space_like(char32_t c) {
  return (c >= 9 && c <= 13) || c == 0x20 || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD ||
         u_isUWhiteSpace(UChar32(c));
}

bool is_lower(char32_t c) { return (c >= U'a' && c <= U'z') || u_isULowercase(UChar32(c)); }

uint8_t level_at(const std::vector<uint8_t>& levels, size_t i) { return i < levels.size() ? levels[i] : 0; }

constexpr uint32_t tag(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint32_t(uint8_t(d));
}

// A ligature's glyph sits in its first character's cluster and the clusters
// of its other characters get none. Its advance is shared among them (at the
// font's ligature carets where it has them, else evenly), so a caret can
// stand between "f" and "i". Right to left, the glyph moves back to the
// group's left edge, where the last character's cluster now starts.
void split_ligatures(std::vector<Cluster>& clusters, size_t from, std::vector<Glyph>& glyphs,
                     const fonts::FontFace& face, float scale, float spacing, bool rtl) {
  auto bare = [](const Cluster& c) { return c.g0 == c.g1 && c.kind.is(ClKindTag::Text); };
  for (size_t i = from; i < clusters.size(); ++i) {
    Cluster& head = clusters[i];
    if (head.g1 <= head.g0 || !head.kind.is(ClKindTag::Text)) continue;
    size_t j = i + 1;
    while (j < clusters.size() && bare(clusters[j])) ++j;
    size_t parts = j - i;
    if (parts < 2) continue;
    float pen = head.adv - spacing;
    std::vector<float> bounds;  // from the start edge, ascending
    if (head.g1 - head.g0 == 1) {
      std::vector<int32_t> carets = ligature_carets(face, glyphs[head.g0].gid, rtl);
      if (carets.size() >= parts - 1) {
        for (size_t k = 0; k < parts - 1; ++k) {
          float x = float(rtl ? carets[carets.size() - 1 - k] : carets[k]) * scale;
          bounds.push_back(std::clamp(rtl ? pen - x : x, bounds.empty() ? 0.0f : bounds.back(), pen));
        }
      }
    }
    if (bounds.empty())
      for (size_t k = 1; k < parts; ++k) bounds.push_back(pen * float(k) / float(parts));
    bounds.push_back(pen);
    float prev = 0;
    for (size_t k = 0; k < parts; ++k) {
      clusters[i + k].adv = bounds[k] - prev + spacing;
      prev = bounds[k];
    }
    if (rtl)
      for (uint32_t g = head.g0; g < head.g1; ++g) glyphs[g].dx -= pen - bounds[0];
    i = j - 1;
  }
}

}  // namespace

bool is_complex_char(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x0EFF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool is_east_asian_char(char32_t c, bool hangul) {
  if (hangul && ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF)))
    return true;
  return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3001 && c <= 0x303F) || (c >= 0x3040 && c <= 0x3098) ||
         (c >= 0x309B && c <= 0x30FF) || (c >= 0x3100 && c <= 0x312F) || (c >= 0x3190 && c <= 0x31FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

std::string lookup_family(std::span<const std::string> roman_fonts, std::string_view family) {
  bool roman = std::any_of(roman_fonts.begin(), roman_fonts.end(),
                           [&](const std::string& f) { return base::eq_ignore_ascii_case(f, family); });
  if (roman) {
    auto& db = fonts::FontDb::global();
    if (!db.has_family(family)) {
      if (db.has_family(fonts::word::charset_base_family(family))) return std::string(family);
      return std::string(kRomanReplacement);
    }
  }
  return std::string(family);
}

fonts::word::Resolved Builder::resolve(const doc::ResolvedChar&, bool bold, bool italic, std::string_view family) {
  static const std::vector<std::string> kNone;
  const auto& roman = ctx && ctx->doc ? ctx->doc->settings.romanFonts : kNone;
  return fonts::word::resolve(lookup_family(roman, family), bold, italic);
}

uint32_t Builder::style(const std::shared_ptr<const doc::ResolvedChar>& rp, std::optional<fonts::FaceRef> face,
                        bool s) {
  const doc::ResolvedChar& r = *rp;
  fonts::word::Resolved res = resolve(r, r.bold, r.italic, r.font);
  fonts::FaceRef f = face.value_or(res.face);

  base::SipHasher13 h;
  h.write_u32(f->id);
  h.write_u8(s);
  h.write_str(r.font);
  h.write_f32(r.size);
  h.write_u8(r.bold);
  h.write_u8(r.italic);
  h.write_u8(r.color.rgb.has_value());
  h.write_u8(r.highlight.has_value());
  h.write_u8(r.shading.has_value());
  h.write_u8(r.underlineColor.has_value());
  h.write_u8(r.strike);
  h.write_u8(r.doubleStrike);
  h.write_u8(r.link.has_value());
  h.write_u8(r.ins.has_value());
  h.write_u8(r.del.has_value());
  h.write_u8(r.hidden);
  uint64_t key = h.finish();

  auto& list = style_index_[key];
  size_t seen = 0;
  for (auto it = list.rbegin(); it != list.rend() && seen < kMaxStyleCandidates; ++it, ++seen) {
    const StyleRun& st = styles[it->first];
    if (it->second == s && st.face->id == f->id && (st.rc == rp || *st.rc == r)) return it->first;
  }

  StyleRun st{f, r.size, false, false, rp, 0, 0, 0};
  bool script = r.vertAlign == doc::VertAlign::superscript || r.vertAlign == doc::VertAlign::subscript;
  if (script) st.size *= kScriptFactor;
  if (s) st.size *= kSmallCapsFactor;
  auto [asc, desc] = fonts::word::line_metrics(*f);
  float k = st.size / float(std::max(f->units_per_em, 1.0));
  st.ascent = float(asc) * k;
  st.descent = float(desc) * k;
  st.shift = r.position;
  if (r.vertAlign == doc::VertAlign::superscript) st.shift += kSuperRaise * r.size;
  if (r.vertAlign == doc::VertAlign::subscript) st.shift += kSubShift * r.size;
  if (face) {
    st.synth_bold = r.bold && f->weight < kSynthBoldBelow;
    st.synth_italic = r.italic && !f->italic;
  } else {
    st.synth_bold = res.synthetic_bold;
    st.synth_italic = res.synthetic_italic;
  }
  uint32_t idx = uint32_t(styles.size());
  styles.push_back(std::move(st));
  list.emplace_back(idx, s);
  return idx;
}

void Builder::shape_with(std::string_view t, size_t b, const std::shared_ptr<const doc::ResolvedChar>& rp, bool p) {
  if (t.empty()) return;
  const doc::ResolvedChar& r = *rp;
  std::vector<Ch> chs = chars_of(t);

  // A. Formatting variants and faces.
  bool needs_complex =
      r.rtl || r.cs || std::any_of(chs.begin(), chs.end(), [](const Ch& c) { return is_complex_char(c.c); });
  std::shared_ptr<const doc::ResolvedChar> rc;
  if (needs_complex) rc = std::make_shared<const doc::ResolvedChar>(r.complex());
  fonts::word::Resolved main = resolve(r, r.bold, r.italic, r.font);
  std::optional<fonts::SymbolRun> symbol;
  if (doc::symbol_fonts::table(r.font)) symbol = fonts::SymbolRun{r.font, main.face, !main.substituted};
  std::optional<fonts::FaceRef> complex_face;
  if (rc) complex_face = resolve(*rc, rc->bold, rc->italic, rc->font).face;
  std::optional<fonts::FaceRef> ea_face;
  if (r.fontEa && !base::eq_ignore_ascii_case(*r.fontEa, r.font) &&
      std::any_of(chs.begin(), chs.end(), [](const Ch& c) { return is_east_asian_char(c.c, true); })) {
    auto ea = fonts::word::resolve(*r.fontEa, r.bold, r.italic);
    if (!ea.substituted) ea_face = ea.face;
  }
  std::optional<fonts::FaceRef> ea_fallback;
  {
    std::vector<char32_t> want;
    for (const Ch& c : chs)
      if (is_east_asian_char(c.c, false) && !main.face->covers(c.c) && !is_space_like(c.c)) want.push_back(c.c);
    if (!want.empty()) {
      fonts::Face f = fonts::FontDb::global().fallback_for_east_asian(want, main.face->id, r.bold, r.italic);
      if (f) ea_fallback = fonts::FaceRef::of(f);
    }
  }

  // B. Digit shapes.
  auto mode = NumeralMode(ctx ? ctx->numerals : 0);
  std::vector<uint8_t> digit_ctx;
  if (p && !levels.empty() && mode == NumeralMode::context) {
    digit_ctx.assign(t.size(), 0);
    auto is_ctx = [](char32_t c) { return !is_digit_char(c) && c != 9 && c != 0x20 && c != 0x66B && c != 0x66C; };
    auto substitutable = [](char32_t c) { return (c >= U'0' && c <= U'9') || (c >= 0x660 && c <= 0x669); };
    uint8_t kept = 0;
    for (const Ch& c : chs) {
      uint8_t par = level_at(levels, b + c.off) & 1;
      if (is_ctx(c.c))
        kept = par;
      else if (substitutable(c.c))
        digit_ctx[c.off] = par ? 1 : kept;
    }
  }
  // The backward pass only looks at context characters after a digit.
  if (!digit_ctx.empty()) {
    int next = -1;
    for (size_t i = chs.size(); i-- > 0;) {
      const Ch& c = chs[i];
      bool ctxc = !is_digit_char(c.c) && c.c != 9 && c.c != 0x20 && c.c != 0x66B && c.c != 0x66C;
      if (ctxc)
        next = level_at(levels, b + c.off) & 1;
      else if (((c.c >= U'0' && c.c <= U'9') || (c.c >= 0x660 && c.c <= 0x669)) && next == 1)
        digit_ctx[c.off] = 1;
    }
  }
  auto arabic_ctx = [&](const Ch& c) -> bool {
    bool digit = (c.c >= U'0' && c.c <= U'9') || (c.c >= 0x660 && c.c <= 0x669);
    if (digit && !digit_ctx.empty()) return digit_ctx[c.off];
    return p && (level_at(levels, b + c.off) & 1);
  };
  auto subst = [&](const Ch& c, char32_t ch) -> char32_t {
    bool to_hindi = mode == NumeralMode::hindi || (mode == NumeralMode::context && arabic_ctx(c));
    if (to_hindi) {
      if (ch >= U'0' && ch <= U'9') return 0x660 + (ch - U'0');
      return ch;
    }
    if (ch >= 0x660 && ch <= 0x669) return U'0' + (ch - 0x660);
    return ch;
  };

  // C. Face of each character, and segments.
  struct Seg {
    size_t start, end;
    SegKey key;
    size_t c0, c1;  // character indices
  };
  std::vector<Seg> segs;
  std::vector<char32_t> shown_chars(chs.size());
  SegKey cur;
  bool have = false;
  for (size_t i = 0; i < chs.size(); ++i) {
    const Ch& ch = chs[i];
    uint8_t level = p && b + ch.off < levels.size() ? (levels[b + ch.off] & 1) : 0;
    char32_t c = ch.c;
    if (symbol) c = symbol->show(c);
    char32_t d = subst(ch, c);
    shown_chars[i] = d;
    SegKey key;
    key.rtl = level;
    auto dir = u_charDirection(UChar32(ch.c));
    bool joins = i > 0 && have && (dir == U_DIR_NON_SPACING_MARK || dir == U_BOUNDARY_NEUTRAL) && ch.c >= 0x20 &&
                 !(ch.c >= 0x7F && ch.c <= 0x9F);
    if (joins) {
      key.face = cur.face;
      key.complex = cur.complex;
    } else {
      fonts::FaceRef base_face = main.face;
      bool chosen = false;
      if (rc && (r.rtl || r.cs)) {
        base_face = *complex_face;
        key.complex = true;
      } else if (rc && is_complex_char(d)) {
        base_face = *complex_face;
        key.complex = true;
      } else if (is_east_asian_char(ch.c, true) && ea_face && (*ea_face)->covers(ch.c)) {
        key.face = *ea_face;
        chosen = true;
      }
      if (!chosen) {
        if (base_face->covers(d) || is_space_like(ch.c)) {
          key.face = std::nullopt;
        } else if (have && cur.face && (*cur.face)->covers(d)) {
          key.face = cur.face;
        } else if (!key.complex && is_east_asian_char(ch.c, false) && ea_fallback) {
          key.face = *ea_fallback;
        } else {
          bool bold = key.complex ? r.boldCs : r.bold;
          bool italic = key.complex ? r.italicCs : r.italic;
          fonts::Face f = fonts::FontDb::global().fallback_styled(d, base_face->id, bold, italic);
          if (f) key.face = fonts::FaceRef::of(f);
        }
      }
    }
    key.small_caps = r.smallCaps && !r.caps && is_lower(ch.c);
    if (!have || !(key == cur)) {
      if (have) {
        segs.back().end = ch.off;
        segs.back().c1 = i;
      }
      segs.push_back({ch.off, t.size(), key, i, chs.size()});
      cur = key;
      have = true;
    }
  }

  // D. Each segment.
  for (const Seg& sg : segs) {
    const auto& f = sg.key.complex && rc ? rc : rp;
    std::optional<fonts::FaceRef> face;
    if (sg.key.face) face = *sg.key.face;
    uint32_t si = style(f, face, sg.key.small_caps);
    const StyleRun& st = styles[si];
    fonts::FaceRef sface = st.face;
    bool caps = f->caps || sg.key.small_caps;
    std::string_view seg_text = t.substr(sg.start, sg.end - sg.start);

    bool digits_change = false, expand = false;
    for (size_t i = sg.c0; i < sg.c1; ++i) {
      char32_t c = symbol ? symbol->show(chs[i].c) : chs[i].c;
      if (is_digit_char(chs[i].c) && shown_chars[i] != c) digits_change = true;
      if (!symbol && caps && chs[i].c >= 0x80 && upper_mapping(chs[i].c).size() > 1) expand = true;
    }
    std::string shaped_text;
    std::vector<std::pair<size_t, size_t>> map;  // (new offset, segment offset) per source char, then the end
    bool transformed = digits_change || expand;
    if (transformed) {
      for (size_t i = sg.c0; i < sg.c1; ++i) {
        map.emplace_back(shaped_text.size(), chs[i].off - sg.start);
        char32_t d = subst(chs[i], chs[i].c);
        if (expand) {
          for (char32_t u : upper_mapping(d)) base::utf8::append(shaped_text, u);
        } else {
          base::utf8::append(shaped_text, d);
        }
      }
      map.emplace_back(shaped_text.size(), seg_text.size());
    }
    std::string_view text = transformed ? std::string_view(shaped_text) : seg_text;

    std::vector<fonts::Feature> features;
    if (!(f->kern > 0 && f->size >= f->kern)) features.push_back({tag('k', 'e', 'r', 'n'), 0, 0, 0xFFFFFFFF});
    fonts::CharHook hook = fonts::paragraph_hook(symbol, caps);
    std::vector<fonts::ShapedGlyph> shaped = p && !levels.empty()
                                                 ? fonts::shape_run(*sface, text, features, hook, sg.key.rtl != 0)
                                                 : fonts::shape(*sface, text, features, hook);

    std::vector<size_t> starts = doc::cluster::cluster_starts(text);
    if (transformed && expand) {
      std::vector<size_t> keep;
      size_t mi = 0;
      for (size_t s : starts) {
        while (mi < map.size() && map[mi].first < s) ++mi;
        if (mi < map.size() && map[mi].first == s) keep.push_back(s);
      }
      starts = std::move(keep);
    }
    float k = st.size / float(std::max(sface->units_per_em, 1.0));
    float hs = f->scale / 100.0f;
    size_t gi = 0, seg_first = clusters.size();
    for (size_t ci = 0; ci < starts.size(); ++ci) {
      size_t s = starts[ci], e = ci + 1 < starts.size() ? starts[ci + 1] : text.size();
      uint32_t g0 = uint32_t(glyphs.size());
      float pen = 0;
      while (gi < shaped.size() && shaped[gi].cluster < e) {
        const auto& g = shaped[gi++];
        glyphs.push_back({g.glyph_id, float(g.x_offset) * k * hs + pen, float(g.y_offset) * k});
        pen += float(g.x_advance) * k * hs;
      }
      uint32_t g1 = uint32_t(glyphs.size());
      size_t ms = s, me = e;
      if (transformed) {
        auto back = [&](size_t off) {
          for (const auto& [n, so] : map)
            if (n >= off) return so;
          return seg_text.size();
        };
        ms = back(s);
        me = back(e);
        if (me < ms) std::swap(ms, me);
      }
      auto first = base::utf8::decode(text, s);
      char32_t fc = first ? first->cp : 0;
      if (transformed && ms < seg_text.size()) {
        auto src = base::utf8::decode(seg_text, ms);
        if (src) fc = src->cp;
      }
      Cluster cl;
      cl.start = b + sg.start + ms;
      cl.end = b + sg.start + me;
      cl.style = si;
      if (fc == 0xAD) {
        cl.kind = ClKind::of(ClKindTag::Marker);
        cl.g0 = cl.g1 = g1;
      } else {
        cl.kind = ClKind::of(fc == 0x20 || fc == 0x3000 ? ClKindTag::Space : ClKindTag::Text);
        cl.adv = pen + f->spacing;
        cl.g0 = g0;
        cl.g1 = g1;
      }
      cl.dot = me - ms == 1 && (seg_text[ms] == '.' || seg_text[ms] == ',');
      clusters.push_back(cl);
    }
    split_ligatures(clusters, seg_first, glyphs, *sface, k * hs, f->spacing, sg.key.rtl != 0);
  }
}

}  // namespace folimo::layout::para
