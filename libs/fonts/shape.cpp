#include "fonts/shape.h"

#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>

#include "base/num.h"
#include "base/utf8.h"
#include "doc/symbol_fonts.h"
#include "fonts/script.h"

namespace folimo::fonts {
namespace {

struct Char {
  char32_t cp;
  size_t len;
};

Char char_at(std::string_view s, size_t i) {
  auto d = base::utf8::decode(s, i);
  if (!d) return {0xFFFD, 1};
  return {d->cp, d->len};
}

bool has_rtl(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (uint8_t(text[i]) < 0x80) {
      ++i;
      continue;
    }
    Char c = char_at(text, i);
    auto d = u_charDirection(UChar32(c.cp));
    if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) return true;
    i += c.len;
  }
  return false;
}

}  // namespace

char32_t identity_hook(char32_t c) { return c; }

std::vector<DirectionRun> direction_runs(std::string_view text) {
  std::vector<DirectionRun> runs;
  std::optional<bool> cur;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    Char c = char_at(text, i);
    auto d = u_charDirection(UChar32(c.cp));
    std::optional<bool> strong;
    if (d == U_LEFT_TO_RIGHT) strong = false;
    if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) strong = true;
    if (strong) {
      if (cur && *cur != *strong) {
        runs.push_back({start, i, *cur});
        start = i;
      }
      cur = strong;
    }
    i += c.len;
  }
  runs.push_back({start, text.size(), cur.value_or(false)});
  return runs;
}

std::vector<ShapedGlyph> shape(const FontFace& face, std::string_view text, std::span<const Feature> features,
                               const CharHook& hook) {
  if (!has_rtl(text)) return shape_dir(face, text, features, hook, false);
  std::vector<ShapedGlyph> out;
  out.reserve(text.size());
  for (const DirectionRun& r : direction_runs(text)) {
    auto glyphs = shape_run(face, text.substr(r.start, r.end - r.start), features, hook, r.rtl);
    for (ShapedGlyph& g : glyphs) {
      g.cluster += r.start;
      out.push_back(g);
    }
  }
  return out;
}

std::vector<ShapedGlyph> shape_run(const FontFace& face, std::string_view text, std::span<const Feature> features,
                                   const CharHook& hook, bool rtl) {
  auto glyphs = shape_dir(face, text, features, hook, rtl);
  if (!rtl) return glyphs;
  std::vector<std::pair<size_t, size_t>> groups;  // (start, end) in glyphs
  for (size_t i = 0; i < glyphs.size();) {
    size_t j = i + 1;
    while (j < glyphs.size() && glyphs[j].cluster == glyphs[i].cluster) ++j;
    groups.push_back({i, j});
    i = j;
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [&](auto& a, auto& b) { return glyphs[a.first].cluster < glyphs[b.first].cluster; });
  std::vector<ShapedGlyph> out;
  out.reserve(glyphs.size());
  for (auto& [a, b] : groups) out.insert(out.end(), glyphs.begin() + long(a), glyphs.begin() + long(b));
  return out;
}

std::vector<ShapedGlyph> shape_dir(const FontFace& face, std::string_view text, std::span<const Feature> features,
                                   const CharHook& hook, bool rtl) {
  std::vector<ShapedGlyph> out;
  out.reserve(text.size());
  hb_font_t* hf = face.instance();
  if (!hf) {
    if (!face.font()) return out;
    // No shaper: one glyph per character through the character map.
    for (size_t i = 0; i < text.size();) {
      Char c = char_at(text, i);
      uint32_t g = face.glyph_for(hook(c.cp));
      double adv = face.advance(g);
      out.push_back({i, g, int32_t(base::sat_cast<int32_t>(std::round(adv))), 0, 0});
      i += c.len;
    }
    return out;
  }
  std::vector<hb_feature_t> feats;
  feats.reserve(features.size());
  for (const Feature& f : features) feats.push_back({f.tag, f.value, f.start, f.end});
  // One buffer per thread, reused: shaping runs word by word in mixed text.
  thread_local struct Buffer {
    hb_buffer_t* b = hb_buffer_create();
    ~Buffer() { hb_buffer_destroy(b); }
  } tls;
  hb_buffer_t* buf = tls.b;
  auto* plain = hook.target<char32_t (*)(char32_t)>();
  bool identity = plain && *plain == identity_hook;
  for (auto [start, end] : script::script_runs(text)) {
    hb_buffer_clear_contents(buf);
    size_t base = 0;
    if (identity) {
      // Unmapped text goes in whole; clusters come back relative to the run.
      hb_buffer_add_utf8(buf, text.data() + start, int(end - start), 0, int(end - start));
      base = start;
    } else {
      hb_buffer_set_content_type(buf, HB_BUFFER_CONTENT_TYPE_UNICODE);
      for (size_t i = start; i < end;) {
        Char c = char_at(text, i);
        hb_buffer_add(buf, hook(c.cp), unsigned(i));
        i += c.len;
      }
    }
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_shape(hf, buf, feats.data(), unsigned(feats.size()));
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    for (unsigned k = 0; k < n; ++k)
      out.push_back({base + info[k].cluster, info[k].codepoint, pos[k].x_advance, pos[k].x_offset, pos[k].y_offset});
  }
  hb_buffer_clear_contents(buf);
  return out;
}

char32_t SymbolRun::show(char32_t c) const {
  if (genuine) {
    if (face->covers(c)) return c;
    if (c >= 0x20 && c <= 0xFF && face->covers(c + 0xF000)) return c + 0xF000;
  }
  const doc::symbol_fonts::SymbolTable* table = doc::symbol_fonts::table(family);
  if (!table) return c;
  size_t idx;
  if (c >= 0xF020 && c <= 0xF0FF)
    idx = c - 0xF000;
  else if (c >= 0x20 && c <= 0xFF && c != 0xAD)
    idx = c;
  else
    return c;
  uint32_t u = (*table)[idx - 0x20];
  if (u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return c;
  char32_t alt;
  switch (u) {
    case 0x25FC:
      alt = 0x25A0;
      break;
    case 0x26AB:
      alt = 0x25CF;
      break;
    case 0x2B9A:
      alt = 0x27A2;
      break;
    default:
      return u;
  }
  FontDb& db = FontDb::global();
  if (face->covers(u) || db.fallback_styled(u, face->id, false, false)) return u;
  if (!face->covers(alt) && !db.fallback_styled(alt, face->id, false, false)) return u;
  return alt;
}

std::vector<int32_t> ligature_carets(const FontFace& face, uint32_t glyph, bool rtl) {
  constexpr unsigned kMaxCarets = 16;
  std::vector<int32_t> out;
  hb_font_t* hf = face.instance();
  if (!hf) return out;
  hb_position_t carets[kMaxCarets];
  unsigned n = kMaxCarets;
  hb_ot_layout_get_ligature_carets(hf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR, glyph, 0, &n, carets);
  out.assign(carets, carets + std::min(n, kMaxCarets));
  std::sort(out.begin(), out.end());
  return out;
}

char32_t upper_first(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  UChar in[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(in, n, UChar32(c));
  UChar out[8];
  UErrorCode err = U_ZERO_ERROR;
  int32_t len = u_strToUpper(out, 8, in, n, "", &err);
  if (U_FAILURE(err) || len <= 0) return c;
  UChar32 first;
  int32_t i = 0;
  U16_NEXT(out, i, len, first);
  return char32_t(first);
}

CharHook paragraph_hook(std::optional<SymbolRun> symbol, bool caps) {
  return [symbol = std::move(symbol), caps](char32_t c) -> char32_t {
    if (symbol) {
      char32_t m = symbol->show(c);
      if (m != c) return m;
    }
    return caps ? upper_first(c) : c;
  };
}

}  // namespace folimo::fonts
