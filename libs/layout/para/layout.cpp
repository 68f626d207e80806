#include "layout/para/layout.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "doc/symbol_fonts.h"
#include "fonts/word.h"
#include "layout/para/breaks.h"
#include "layout/para/builder.h"
#include "layout/para/lines.h"
#include "layout/para/objects.h"
#include "layout/para/proofing.h"
#include "layout/table/cell.h"

namespace folimo::layout::para {

namespace {

bool is_ea_grid_char(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x303F) ||
         (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x312F) || (c >= 0x3130 && c <= 0x318F) ||
         (c >= 0x3190 && c <= 0x31FF) || (c >= 0x3200 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
         (c >= 0x20000 && c <= 0x3FFFF);
}

bool splits(char32_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x0E || c == 0xFFFC; }

}  // namespace

ParaLayout layout_para(const doc::Paragraph& p, const ParaEnv& env) {
  static const doc::Document kBlank = doc::Document::make();
  const doc::Document& d = env.doc ? *env.doc : kBlank;
  const doc::StyleSheet& ss = d.styles;
  const doc::ParaProps* tpara = env.table_style ? &env.table_style->para : nullptr;
  const doc::CharProps* tchr = env.table_style ? &env.table_style->chr : nullptr;
  ParaEnv ctx = env;
  ctx.doc = &d;

  // 1. Paragraph formatting.
  doc::ResolvedPara rp = ss.resolve_para_in(p.props, tpara);
  if (env.line_spacing && std::isfinite(*env.line_spacing) && *env.line_spacing >= 1.0f && *env.line_spacing <= 2.0f)
    rp.lineSpacing = {doc::LineRule::multiple, *env.line_spacing};

  auto mark_rc = std::make_shared<const doc::ResolvedChar>(ss.resolve_char_in(p.props.style, tchr, p.mark));
  // 2. Character-unit indents.
  if (rp.indentChars[0] != 0 || rp.indentChars[1] != 0 || rp.indentChars[2] != 0) {
    float s = mark_rc->size;
    s = std::isfinite(s) ? std::clamp(s, 1.0f, kMaxFontSize) : 12.0f;
    float* targets[3] = {&rp.indentLeft, &rp.indentRight, &rp.indentFirst};
    for (int i = 0; i < 3; ++i)
      if (rp.indentChars[i] != 0) *targets[i] = std::clamp(rp.indentChars[i] * s, -kMaxIndent, kMaxIndent);
  }
  // 3. List indents.
  bool own_left = p.props.indentLeft.has_value() || p.props.indentLeftChars.value_or(0) != 0;
  bool own_first = p.props.indentFirst.has_value() || p.props.indentFirstChars.value_or(0) != 0;
  const doc::Level* level = env.list_label ? &env.list_label->second : nullptr;
  if (!level) {
    if (p.props.numbering && p.props.numbering->num == 0) {
      if (!own_left) rp.indentLeft = 0;
      if (!own_first) rp.indentFirst = 0;
    }
  } else if (!p.props.numbering) {
    auto [sl, sf] = ss.indents_over_list(p.props.style.value_or(std::string(doc::kNormalStyle)));
    if (!own_left && !sl) rp.indentLeft = level->indent;
    if (!own_first && !sf) rp.indentFirst = -level->hanging;
  } else {
    if (!own_left) rp.indentLeft = level->indent;
    if (!own_first) rp.indentFirst = -level->hanging;
  }

  Builder b(ctx);
  // 4. Bidirectional levels.
  b.levels = bidi_levels(p.text, rp.bidi);
  // 5. Base style and drop capital.
  uint32_t base_style = b.style(mark_rc, std::nullopt, false);
  std::optional<size_t> drop_len;
  if (rp.dropCap != 0 && !p.text.empty()) {
    auto c = base::utf8::decode(p.text, 0);
    if (c && c->len < p.text.size() && c->cp != 0x09 && c->cp != 0x0A && c->cp != 0x0C && c->cp != 0x0D &&
        c->cp != 0x0E && c->cp != 0x20 && c->cp != 0xFFFC)
      drop_len = c->len;
  }
  std::optional<std::tuple<size_t, uint8_t, float>> drop_cap;
  float drop_cap_w = 0;

  // 6. Runs.
  std::vector<ProofRun> proof;
  std::vector<ByteRange> left_out;
  ObjectLists lists;
  lists.equation_counter = env.equation_counter;
  uint32_t next_object = 0;
  size_t off = 0;
  const std::string_view text = p.text;
  for (const auto& run : p.runs) {
    size_t start = off, end = off + run.len;
    off = end;
    auto rc = std::make_shared<const doc::ResolvedChar>(ss.resolve_char_in(p.props.style, tchr, run.props));
    proof.push_back({start, end, proof::ProofLang::from_tag(rc->lang), rc->hidden || rc->noProof || rc->link});
    if (end > text.size() || start > end || !base::utf8::is_char_boundary(text, start) ||
        !base::utf8::is_char_boundary(text, end))
      continue;
    bool hidden_del = rc->del && env.hide_deleted;
    if ((rc->hidden && !env.show_hidden) || hidden_del) {
      if (!left_out.empty() && left_out.back().second == start)
        left_out.back().second = end;
      else
        left_out.emplace_back(start, end);
      uint32_t st = b.style(rc, std::nullopt, false);
      for (size_t i = start; i < end;) {
        auto c = base::utf8::decode(text, i);
        size_t n = c ? c->len : 1;
        Cluster m;
        m.start = i;
        m.end = i + n;
        m.kind = ClKind::of(ClKindTag::Marker);
        m.style = st;
        m.g0 = m.g1 = uint32_t(b.glyphs.size());
        if (c && c->cp == 0xFFFC) {
          uint32_t k = next_object++;
          if (k < p.objects.size() && !hidden_del)
            if (const auto* n = p.objects[k].as<doc::obj::NoteRef>())
              lists.notes.emplace_back(b.clusters.size(), n->id);
        }
        b.clusters.push_back(m);
        i += n;
      }
      continue;
    }
    size_t i = start;
    if (start == 0 && drop_len && *drop_len <= end) {
      // 7. Drop capital.
      float S = rc->size;
      float L = std::max(1.2f * S, 1.0f);
      uint8_t n = rp.dropCap;
      float D = std::max(std::min((0.7f * S + float(n - 1) * L) / 0.7f, kMaxDropSize), S);
      auto big = std::make_shared<doc::ResolvedChar>(*rc);
      big->size = D;
      size_t c0 = b.clusters.size();
      b.shape_with(text.substr(0, *drop_len), 0, big, true);
      float W = 0;
      for (size_t k = c0; k < b.clusters.size(); ++k) {
        W += b.clusters[k].adv;
        b.clusters[k].adv = 0;
      }
      drop_cap = std::tuple{b.clusters.size() - c0, n, W + 0.3f * S};
      drop_cap_w = W;
      i = *drop_len;
    }
    size_t piece = i;
    while (i < end) {
      auto c = base::utf8::decode(text, i);
      size_t n = c ? c->len : 1;
      char32_t ch = c ? c->cp : 0xFFFD;
      if (!splits(ch)) {
        i += n;
        continue;
      }
      if (i > piece) b.shape_with(text.substr(piece, i - piece), piece, rc, true);
      if (ch == 0xFFFC) {
        uint32_t k = next_object++;
        if (k < p.objects.size()) {
          layout_object(b, p, ctx, rp, p.objects[k], k, i, rc, lists);
        } else {
          Cluster m;
          m.start = i;
          m.end = i + n;
          m.kind = ClKind::of(ClKindTag::Marker);
          m.style = b.style(rc, std::nullopt, false);
          m.g0 = m.g1 = uint32_t(b.glyphs.size());
          b.clusters.push_back(m);
        }
      } else {
        Cluster s;
        s.start = i;
        s.end = i + n;
        s.kind = ClKind::of(ch == 0x09   ? ClKindTag::Tab
                            : ch == 0x0C ? ClKindTag::PageBreak
                            : ch == 0x0E ? ClKindTag::ColumnBreak
                                         : ClKindTag::LineBreak);
        s.style = b.style(rc, std::nullopt, false);
        s.g0 = s.g1 = uint32_t(b.glyphs.size());
        b.clusters.push_back(s);
      }
      i += n;
      piece = i;
    }
    if (end > piece) b.shape_with(text.substr(piece, end - piece), piece, rc, true);
  }

  // 8. Character grid.
  if (rp.snapToGrid && env.grid.char_grid == 1 && !b.clusters.empty()) {
    float pitch = env.grid.char_pitch;
    if (std::isfinite(pitch) && pitch > 0)
      for (auto& c : b.clusters) {
        if (!(c.kind.is(ClKindTag::Text) || c.kind.is(ClKindTag::Space)) || c.adv <= 0) continue;
        auto first = base::utf8::decode(text, c.start);
        bool ea = first && is_ea_grid_char(first->cp);
        if (!ea && !(c.kind.is(ClKindTag::Text) && env.grid.snap_chars)) continue;
        float cells = ea ? std::round(b.styles[c.style].size / std::max(env.grid.base_size, 1.0f))
                         : std::ceil(c.adv / pitch - 0.01f);
        cells = std::clamp(cells, 1.0f, float(kMaxGridCells));
        float shift = (cells * pitch - c.adv) / 2;
        for (uint32_t g = c.g0; g < c.g1; ++g) b.glyphs[g].dx += shift;
        c.adv = cells * pitch;
      }
  }

  ParaLayout pl;
  pl.rp = std::move(rp);
  pl.left_out = left_out;
  pl.clusters = std::move(b.clusters);
  // 9. Break opportunities.
  set_break_opportunities(pl, text);
  b.clusters = std::move(pl.clusters);

  // 10. List label.
  if (env.list_label) {
    bool only_breaks = false;
    bool any_page = false, other = false;
    for (const auto& c : b.clusters) {
      if (c.kind.is(ClKindTag::PageBreak))
        any_page = true;
      else if (!c.kind.is(ClKindTag::Marker))
        other = true;
    }
    only_breaks = any_page && !other;
    if (!only_breaks) {
      const auto& [label_text, lvl] = *env.list_label;
      doc::CharProps lp = p.mark;
      lp.overlay(lvl.chr);
      auto lrc = std::make_shared<const doc::ResolvedChar>(ss.resolve_char_in(p.props.style, tchr, lp));
      size_t c0 = b.clusters.size();
      size_t g0 = b.glyphs.size();
      std::vector<uint8_t> saved = std::move(b.levels);
      b.levels.clear();
      b.shape_with(label_text, 0, lrc, false);
      b.levels = std::move(saved);
      std::vector<Cluster> lc(b.clusters.begin() + long(c0), b.clusters.end());
      b.clusters.resize(c0);
      std::vector<size_t> order(lc.size());
      for (size_t k = 0; k < lc.size(); ++k) order[k] = k;
      if (pl.rp.bidi && !lc.empty()) {
        std::vector<uint8_t> lv = bidi_levels(label_text, true);
        std::vector<uint8_t> per(lc.size());
        for (size_t k = 0; k < lc.size(); ++k) per[k] = lc[k].start < lv.size() ? lv[lc[k].start] : 1;
        order = visual_order(per);
      }
      Label lb;
      float pen = 0;
      for (size_t k : order) {
        const Cluster& c = lc[k];
        if (c.style < b.styles.size()) {
          const StyleRun& s = b.styles[c.style];
          auto [asc, desc] = fonts::word::line_metrics(*s.face);
          float a = std::max(s.shift, 0.0f) + float(asc) * s.size / float(std::max(s.face->units_per_em, 1.0));
          lb.ascent = std::max(lb.ascent, a);
        }
        uint32_t lg0 = uint32_t(lb.glyphs.size());
        for (uint32_t g = c.g0; g < c.g1 && g < b.glyphs.size(); ++g) {
          Glyph gl = b.glyphs[g];
          gl.dx += pen;
          lb.glyphs.push_back(gl);
        }
        std::string piece_text;
        std::string mapped =
            doc::symbol_fonts::map_text(std::string_view(label_text).substr(c.start, c.end - c.start), lrc->font);
        for (size_t i = 0; i < mapped.size();) {
          auto dch = base::utf8::decode(mapped, i);
          char32_t ch = dch ? dch->cp : 0xFFFD;
          i += dch ? dch->len : 1;
          base::utf8::append(piece_text, caps_char(*lrc, ch));
        }
        if (!lb.runs.empty() && lb.runs.back().style == c.style) {
          lb.runs.back().text += piece_text;
          lb.runs.back().glyphs.second = uint32_t(lb.glyphs.size());
        } else {
          lb.runs.push_back({c.style, {lg0, uint32_t(lb.glyphs.size())}, piece_text});
        }
        pen += c.adv;
      }
      b.glyphs.resize(g0);
      lb.text = doc::symbol_fonts::map_text(label_text, lrc->font);
      lb.width = pen;
      lb.x = 0;
      lb.style = order.empty() ? base_style : lc[order.back()].style;
      pl.label = std::move(lb);
    }
  }

  // 11. Proofing.
  if (env.proofing) {
    auto found = paragraph_issues(p, proof, *env.proofing, env.proofing->enabled);
    auto [issues, ambiguous] = proof::lex::split(std::move(found));
    for (auto [s, e, k] : issues) pl.issues.push_back({s, e, k});
    pl.ambiguous = std::move(ambiguous);
  }

  // 12. Hyphenation points.
  pl.clusters = std::move(b.clusters);
  set_hyphenation_points(pl, text, &d, proof);

  // 13. Assembly.
  pl.styles = std::move(b.styles);
  pl.glyphs = std::move(b.glyphs);
  pl.bidi_levels = std::move(b.levels);
  pl.shown = std::move(b.shown);
  pl.text_len = text.size();
  pl.drop_cap = drop_cap;
  pl.drop_cap_w = drop_cap_w;
  pl.has_page_fields = lists.has_page_fields;
  pl.notes = std::move(lists.notes);
  pl.maths = std::move(lists.maths);
  pl.displays = std::move(lists.displays);
  pl.rubies = std::move(lists.rubies);
  pl.enclosures = std::move(lists.enclosures);

  // 14. Lines.
  break_lines(pl, ctx, base_style, level);
  return pl;
}

}  // namespace folimo::layout::para
