#include "layout/display/lines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "base/utf8.h"
#include "doc/symbol_fonts.h"
#include "fonts/word.h"
#include "layout/display/inline_rect.h"
#include "layout/display/nu_direra_spelling.h"
#include "layout/display/objects.h"
#include "layout/display/spin.h"
#include "layout/display/wordart.h"
#include "layout/para/proofing.h"

namespace folimo::layout::display {

namespace {

using para::ClKindTag;
using para::Cluster;
using para::Line;
using para::ParaLayout;
using para::StyleRun;

const Rgb kBlack{0, 0, 0};
const Rgb kWhite{0xFF, 0xFF, 0xFF};
const Rgb kCommentFill{0xEF, 0xE3, 0xF7};
const Rgb kMarkRule{0x60, 0x60, 0x60};
constexpr size_t kMaxLeaderGlyphs = 2000;
constexpr float kDefaultMarkSize = 11;
constexpr float kTolerance = 0.01f;

// Calls f(offset, object) for every anchored object in text order.
template <class F>
void for_each_anchor(const doc::Paragraph& p, F&& f) {
  size_t k = 0;
  for (size_t at = p.text.find(doc::kAnchor); at != std::string::npos && k < p.objects.size();
       at = p.text.find(doc::kAnchor, at + doc::kAnchorLen), ++k)
    f(at, p.objects[k]);
}

float luminance(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

size_t utf8_len(char32_t c) {
  std::string s;
  base::utf8::append(s, c);
  return s.size();
}

enum class Mark : uint8_t { plain, inserted, deleted };

// How one style run is shown under the markup options.
struct RunLook {
  Mark mark = Mark::plain;
  bool hidden = false;  // a deletion that is not drawn at all
  bool moved = false;
  Rgb color;
  std::optional<Rgb> backdrop;
  doc::Underline underline = doc::Underline::none;
  uint8_t strike = 0;  // 0 none, 1 single, 2 double
  bool bold = false, italic = false;
  bool hash = false, caret = false;
};

struct Ctx {
  const doc::Document& doc;
  doc::StoryRef story;
  const doc::Path& path;
  const ParaLayout& pl;
  const doc::Paragraph* para;
  float x, y, alpha;
  const DisplayOptions& o;
  DrawList& out;
  bool revisions;  // tracked changes are marked
  std::unordered_map<size_t, const para::Shown*> shown;
};

bool is_moved(const doc::Document& doc, uint32_t rev) {
  return rev < doc.revisions.size() && doc.revisions[rev].move_name.has_value();
}

Rgb auto_color(const doc::ResolvedChar& rc) {
  if (rc.color.rgb) return *rc.color.rgb;
  const std::optional<Rgb>& bg = rc.shading ? rc.shading : rc.highlight;
  return bg && luminance(*bg) < 100 ? kWhite : kBlack;
}

RunLook look_of(const Ctx& c, const doc::ResolvedChar& rc) {
  RunLook l;
  const MarkupOptions& m = c.o.markup;
  if (rc.del) {
    l.mark = Mark::deleted;
    l.hidden = !c.revisions || m.deleteMark == DeleteMark::hidden;
  } else if (rc.ins && c.revisions) {
    l.mark = Mark::inserted;
  }
  if (rc.del && !c.revisions) l.mark = Mark::plain;
  l.backdrop = rc.highlight ? rc.highlight : rc.shading;
  l.underline = rc.underline;
  l.strike = rc.doubleStrike ? 2 : rc.strike ? 1 : 0;
  if (l.mark == Mark::inserted) {
    l.moved = is_moved(c.doc, *rc.ins);
    l.color = revision_color(m, c.doc.revisions, *rc.ins, ChangeSide::insertion);
    switch (m.insertMark) {
      case InsertMark::underline:
        l.underline = doc::Underline::single;
        break;
      case InsertMark::doubleUnderline:
        l.underline = doc::Underline::double_;
        break;
      case InsertMark::bold:
        l.bold = true;
        break;
      case InsertMark::italic:
        l.italic = true;
        break;
      case InsertMark::strikethrough:
        l.strike = std::max<uint8_t>(l.strike, 1);
        break;
      case InsertMark::colorOnly:
      case InsertMark::none:
        break;
    }
    if (l.moved) l.underline = doc::Underline::double_;
  } else if (l.mark == Mark::deleted) {
    l.moved = is_moved(c.doc, *rc.del);
    l.color = revision_color(m, c.doc.revisions, *rc.del, ChangeSide::deletion);
    if (l.moved) {
      l.strike = 2;
    } else {
      switch (m.deleteMark) {
        case DeleteMark::strikethrough:
          l.strike = std::max<uint8_t>(l.strike, 1);
          break;
        case DeleteMark::doubleStrikethrough:
          l.strike = 2;
          break;
        case DeleteMark::underline:
          l.underline = doc::Underline::single;
          break;
        case DeleteMark::hash:
          l.hash = true;
          break;
        case DeleteMark::caret:
          l.caret = true;
          break;
        case DeleteMark::hidden:
        case DeleteMark::colorOnly:
          break;
      }
    }
  } else {
    l.color = auto_color(rc);
  }
  return l;
}

const StyleRun* style_of(const ParaLayout& pl, uint32_t s) { return s < pl.styles.size() ? &pl.styles[s] : nullptr; }

// The horizontal extent of cluster i of a line, page coordinates.
std::pair<float, float> extent(const Ctx& c, const Line& ln, size_t i) {
  size_t j = i - ln.c0;
  if (!ln.vis.empty()) {
    if (j < ln.vis.size()) return {c.x + ln.vis[j].x, c.x + ln.vis[j].x + ln.vis[j].w};
    return {c.x + ln.left, c.x + ln.left};
  }
  if (j < ln.xs.size()) {
    float x0 = ln.xs[j];
    float x1 = j + 1 < ln.xs.size() ? ln.xs[j + 1] : x0;
    return {c.x + x0, c.x + x1};
  }
  return {c.x + ln.left, c.x + ln.left};
}

bool cluster_deleted_hidden(const Ctx& c, const Cluster& cl) {
  const StyleRun* s = style_of(c.pl, cl.style);
  return s && s->rc && s->rc->del && (!c.revisions || c.o.markup.deleteMark == DeleteMark::hidden);
}

Draw::Line line_item(float x0, float y0, float x1, float y1, float width, uint8_t style, Rgb color, float alpha,
                     std::optional<Rgb> backdrop = std::nullopt) {
  Draw::Line l;
  l.backdrop = backdrop;
  l.x0 = x0;
  l.y0 = y0;
  l.x1 = x1;
  l.y1 = y1;
  l.width = width;
  l.alpha = alpha;
  l.style = style;
  l.color = color;
  return l;
}

// ---- Comment ranges ----

void comment_fills(Ctx& c, const Line& ln, size_t li, float top, float bottom, CommentIndex* index) {
  if (!c.o.show_markup || !c.o.markup.comments || !c.para) return;
  std::vector<std::pair<size_t, size_t>> ranges;
  std::map<uint32_t, size_t> open;
  bool any_marks = false;
  for_each_anchor(*c.para, [&](size_t, const doc::InlineObject& obj) {
    any_marks = any_marks || obj.is<doc::obj::CommentStart>() || obj.is<doc::obj::CommentEnd>();
  });
  if (!any_marks && c.doc.comments.empty()) return;
  std::optional<CommentIndex> own;
  if (!index) index = &own.emplace(c.doc);
  for (uint32_t id : index->open_at(c.story, c.path)) open.emplace(id, 0);
  if (!any_marks && open.empty()) return;
  for_each_anchor(*c.para, [&](size_t at, const doc::InlineObject& obj) {
    if (auto* s = obj.as<doc::obj::CommentStart>()) {
      open.emplace(s->id, at);  // a second start keeps the first
    } else if (auto* e = obj.as<doc::obj::CommentEnd>()) {
      auto it = open.find(e->id);
      if (it == open.end()) {
        ranges.emplace_back(0, at);
      } else {
        ranges.emplace_back(it->second, at);
        open.erase(it);
      }
    }
  });
  for (auto& [id, start] : open) ranges.emplace_back(start, c.para->text.size());
  // Overlapping comments share one highlight.
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<size_t, size_t>> merged;
  for (auto r : ranges) {
    if (r.first >= r.second) continue;
    if (!merged.empty() && r.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }
  for (auto [s, e] : merged) {
    size_t a = std::max(s, ln.start), b = std::min(e, ln.stop);
    if (a >= b) continue;
    for (auto [x0, x1] : c.pl.x_spans(li, a, b)) {
      if (!(x0 < x1)) continue;
      c.out.push_back(Draw::Fill{{c.x + x0, top, x1 - x0, bottom - top}, c.alpha, kCommentFill, false});
    }
  }
}

// ---- Highlights, shading, character borders ----

void backgrounds(Ctx& c, const Line& ln, float top, float bottom) {
  std::optional<doc::Border> box;
  float bx0 = 0, bx1 = 0;
  auto flush = [&] {
    if (box) char_box(*box, c.out, bx0, bx1, top, bottom, c.alpha);
    box.reset();
  };
  for (size_t i = ln.c0; i < ln.c1 && i < c.pl.clusters.size(); ++i) {
    const Cluster& cl = c.pl.clusters[i];
    if (cl.kind.is(ClKindTag::Marker)) continue;
    const StyleRun* s = style_of(c.pl, cl.style);
    if (!s || !s->rc || cluster_deleted_hidden(c, cl)) {
      flush();
      continue;
    }
    auto [x0, x1] = extent(c, ln, i);
    const std::optional<Rgb>& bg = s->rc->highlight ? s->rc->highlight : s->rc->shading;
    if (bg) c.out.push_back(Draw::Fill{{x0, top, x1 - x0, bottom - top}, c.alpha, *bg, true});
    const std::optional<doc::Border>& br = s->rc->border;
    if (br && box && *br == *box) {
      bx1 = x1;
    } else {
      flush();
      if (br) {
        box = *br;
        bx0 = x0;
        bx1 = x1;
      }
    }
  }
  flush();
}

// ---- List label and hyphen ----

size_t label_line(const ParaLayout& pl) {
  if (pl.lines.size() >= 2 && pl.lines[0].end == para::LineEnd::PageBreak) {
    const Line& l = pl.lines[0];
    bool only = true;
    for (size_t i = l.c0; i < l.c1 && i < pl.clusters.size(); ++i) {
      auto t = pl.clusters[i].kind.tag;
      if (t != ClKindTag::PageBreak && t != ClKindTag::Marker) only = false;
    }
    if (only) return 1;
  }
  return 0;
}

Draw::Glyphs styled_run(const StyleRun& s) {
  Draw::Glyphs g{.face = s.face};
  g.size = s.size;
  g.synth_bold = s.synth_bold ? 1 : 0;
  g.synth_italic = s.synth_italic ? 1 : 0;
  g.color = s.rc && s.rc->color.rgb ? *s.rc->color.rgb : kBlack;
  return g;
}

void label(Ctx& c, float baseline) {
  const para::Label& lb = *c.pl.label;
  for (const para::LabelRun& r : lb.runs) {
    const StyleRun* s = style_of(c.pl, r.style);
    if (!s) continue;
    Draw::Glyphs g = styled_run(*s);
    g.alpha = c.alpha;
    g.text = r.text;
    for (uint32_t k = r.glyphs.first; k < r.glyphs.second && k < lb.glyphs.size(); ++k)
      g.glyphs.push_back({lb.glyphs[k].gid, lb.x + c.x + lb.glyphs[k].dx, baseline - s->shift - lb.glyphs[k].dy});
    c.out.push_back(std::move(g));
  }
}

void hyphen(Ctx& c, const Line& ln, float baseline) {
  const StyleRun* s = style_of(c.pl, ln.hyphen->style);
  if (!s) return;
  float hx;
  if (!ln.vis.empty()) {
    const para::VisCl& v = ln.vis.back();
    hx = (v.level & 1) ? v.x - ln.hyphen->adv : v.x + v.w;
  } else {
    hx = (ln.xs.empty() ? ln.left : ln.xs.back()) - ln.hyphen->adv;
  }
  Draw::Glyphs g = styled_run(*s);
  g.alpha = c.alpha;
  g.text = "-";
  g.glyphs.push_back({ln.hyphen->gid, c.x + hx, baseline - s->shift});
  c.out.push_back(std::move(g));
}

// ---- Text runs ----

// The text a cluster shows, as the run draws it.
void cluster_text(const Ctx& c, const Cluster& cl, const doc::ResolvedChar& rc, std::string& out,
                  const para::Shown* shown) {
  if (shown) {
    std::string_view t = shown->text;
    for (size_t i = 0; i < t.size();) {
      auto d = base::utf8::decode(t, i);
      if (!d) {
        out.push_back(t[i]);
        ++i;
        continue;
      }
      char32_t cc = para::caps_char(rc, d->cp);
      base::utf8::append(out, utf8_len(cc) == d->len ? cc : d->cp);
      i += d->len;
    }
    return;
  }
  if (!c.para) return;
  const std::string& text = c.para->text;
  size_t a = std::min(cl.start, text.size()), b = std::min(std::max(cl.end, a), text.size());
  std::string_view piece(text.data() + a, b - a);
  if (doc::symbol_fonts::table(rc.font)) {
    out += doc::symbol_fonts::map_text(piece, rc.font);
  } else if (rc.caps || rc.smallCaps) {
    for (size_t i = 0; i < piece.size();) {
      auto d = base::utf8::decode(piece, i);
      if (!d) {
        out.push_back(piece[i]);
        ++i;
        continue;
      }
      para::push_caps(rc, d->cp, out);
      i += d->len;
    }
  } else {
    out.append(piece);
  }
}

// Byte ranges of each glyph of a shown cluster within the run text.
void divide_shown(const para::Shown& sh, std::string_view text, size_t ts, size_t te, size_t n,
                  std::vector<ByteRange>& out) {
  if (sh.ranges.size() == n) {
    for (auto [a, b] : sh.ranges) out.push_back({std::min(ts + a, te), std::min(ts + b, te)});
    return;
  }
  std::vector<size_t> starts;
  for (size_t i = ts; i < te; i = std::max(base::utf8::next_char_start(text, i), i + 1)) starts.push_back(i);
  if (starts.empty()) {
    for (size_t k = 0; k < n; ++k) out.push_back({ts, te});
    return;
  }
  for (size_t k = 0; k < n; ++k) {
    size_t s = starts[std::min(k, starts.size() - 1)];
    size_t e = (k + 1 < n && k + 1 < starts.size()) ? starts[k + 1] : te;
    out.push_back({s, e});
  }
}

void decorations(Ctx& c, const Line& ln, size_t a, size_t b, const StyleRun& s, const RunLook& look, float baseline) {
  size_t de = b;
  if (b == ln.c1)
    while (de > a) {
      auto t = c.pl.clusters[de - 1].kind.tag;
      if (t != ClKindTag::Space && t != ClKindTag::LineBreak && t != ClKindTag::Marker) break;
      --de;
    }
  if (de <= a) return;
  float w = std::max(s.size / 18, 0.5f);
  float uy = baseline - s.shift + 0.12f * s.size;
  float sy = baseline - s.shift - 0.28f * s.size;
  Rgb ucolor = s.rc->underlineColor ? *s.rc->underlineColor : look.color;
  for (auto [sx0, sx1] : ln.spans(a, de)) {
    float x0 = c.x + sx0, x1 = c.x + sx1;
    auto under = [&](uint8_t style, float width) {
      c.out.push_back(line_item(x0, uy, x1, uy, width, style, ucolor, c.alpha, look.backdrop));
    };
    switch (look.underline) {
      case doc::Underline::none:
        break;
      case doc::Underline::single:
        under(line_style::solid, w);
        break;
      case doc::Underline::words:
        for (size_t i = a; i < de; ++i) {
          if (!c.pl.clusters[i].kind.is(ClKindTag::Text)) continue;
          auto [cx0, cx1] = extent(c, ln, i);
          if (cx0 >= x0 - kTolerance && cx1 <= x1 + kTolerance)
            c.out.push_back(line_item(cx0, uy, cx1, uy, w, line_style::solid, ucolor, c.alpha, look.backdrop));
        }
        break;
      case doc::Underline::double_:
        under(line_style::double_, w);
        break;
      case doc::Underline::thick:
        under(line_style::solid, 2 * w);
        break;
      case doc::Underline::dotted:
        under(line_style::dotted, w);
        break;
      case doc::Underline::dash:
      case doc::Underline::dotDash:
      case doc::Underline::dotDotDash:
        under(line_style::dashed, w);
        break;
      case doc::Underline::wave:
      case doc::Underline::doubleWave:
        under(line_style::wavy, w);
        break;
    }
    if (look.strike)
      c.out.push_back(line_item(x0, sy, x1, sy, w, look.strike == 2 ? line_style::double_ : line_style::solid,
                                look.color, c.alpha, look.backdrop));
  }
}

void text_run(Ctx& c, const Line& ln, size_t a, size_t b, float baseline) {
  const StyleRun* s = style_of(c.pl, c.pl.clusters[a].style);
  if (!s || !s->rc) return;
  const doc::ResolvedChar& rc = *s->rc;
  RunLook look = look_of(c, rc);
  if (look.hidden) return;
  if (look.caret) {
    float h = 0.3f * s->size, half = 0.6f * h;
    float cx = extent(c, ln, a).first, yb = baseline + 1;
    float w = std::max(s->size / 18, 0.6f);
    c.out.push_back(line_item(cx - half, yb, cx, yb - h, w, line_style::solid, look.color, c.alpha, look.backdrop));
    c.out.push_back(line_item(cx, yb - h, cx + half, yb, w, line_style::solid, look.color, c.alpha, look.backdrop));
    return;
  }
  Draw::Glyphs g{.face = s->face};
  g.size = s->size;
  g.alpha = c.alpha;
  g.synth_bold = (s->synth_bold || look.bold) ? 1 : 0;
  g.synth_italic = (s->synth_italic || look.italic) ? 1 : 0;
  g.color = look.color;
  g.backdrop = look.backdrop;
  g.link = rc.link;
  GlyphSource src;
  src.path = c.path;
  src.story = c.story;
  src.base_y = baseline - s->shift;
  uint32_t hash_gid = look.hash ? s->face->glyph_for(U'#') : 0;
  // The glyphs of the last cluster that had any, [lig, end of the lists): a
  // ligature's glyph stands for the text of the glyph-less clusters after it.
  std::optional<size_t> lig;
  for (size_t i = a; i < b; ++i) {
    const Cluster& cl = c.pl.clusters[i];
    if (!cl.kind.is(ClKindTag::Text) && !cl.kind.is(ClKindTag::Space)) {
      lig.reset();
      continue;
    }
    auto [x0, x1] = extent(c, ln, i);
    auto it = c.shown.find(i);
    const para::Shown* sh = it == c.shown.end() ? nullptr : it->second;
    size_t ts = g.text.size();
    cluster_text(c, cl, rc, g.text, sh);
    size_t te = g.text.size();
    size_t g0 = std::min<size_t>(cl.g0, c.pl.glyphs.size()), g1 = std::min<size_t>(cl.g1, c.pl.glyphs.size());
    size_t n = g1 > g0 ? g1 - g0 : 0;
    if (n == 0 && lig && cl.kind.is(ClKindTag::Text) && !sh) {
      for (size_t k = *lig; k < g.glyph_text.size(); ++k) {
        if (g.glyph_text[k].second == ts) g.glyph_text[k].second = te;
        src.ranges[k].second = std::max(src.ranges[k].second, cl.end);
        src.extents[k] = {std::min(src.extents[k].first, x0), std::max(src.extents[k].second, x1)};
      }
      continue;
    }
    lig.reset();
    if (n > 0 && !sh) lig = g.glyph_text.size();
    if (sh && n >= 2)
      divide_shown(*sh, g.text, ts, te, n, g.glyph_text);
    else
      for (size_t k = 0; k < n; ++k) g.glyph_text.push_back({ts, te});
    for (size_t k = g0; k < g1; ++k) {
      const para::Glyph& gl = c.pl.glyphs[k];
      g.glyphs.push_back({look.hash ? hash_gid : gl.gid, x0 + gl.dx, baseline - s->shift - gl.dy});
      src.ranges.push_back({cl.start, cl.end});
      src.marks.push_back(0);
      src.extents.push_back({x0, x1});
    }
  }
  if (!g.glyphs.empty()) {
    g.source = std::move(src);
    if (rc.textEffects && look.mark != Mark::deleted) {
      Draw::ArtText art;
      art.outline = wordart::glyph_path(*s->face, g.glyphs, g.synth_italic != 0, s->size);
      art.effects = *rc.textEffects;
      art.alpha = c.alpha;
      art.color = g.color;
      c.out.push_back(std::move(art));
      g.alpha = 0;
    }
    c.out.push_back(std::move(g));
  }
  decorations(c, ln, a, b, *s, look, baseline);
}

// ---- Proofing marks ----

void proofing(Ctx& c, const Line& ln, size_t li, float baseline) {
  auto quiet = [&](size_t s, size_t e) {
    const auto& q = c.o.proof_quiet;
    if (!q || q->story != c.story || q->path != c.path) return false;
    auto [qs, qe] = q->range;
    if (qs == qe) return s <= qs && qs <= e;
    return std::max(s, qs) < std::min(e, qe);
  };
  std::optional<std::string_view> text;
  if (c.para) text = c.para->text;
  auto mark = [&](size_t s, size_t e, uint8_t kind) {
    if (quiet(s, e)) return;
    size_t a = std::max(s, ln.start), b = std::min(e, ln.stop);
    if (a >= b) return;
    auto st = nu_direra_spelling::style(kind, text, s, e);
    float my = baseline + 2.5f;
    for (auto [x0, x1] : c.pl.x_spans(li, a, b)) {
      if (!(x1 - x0 >= 1)) continue;
      c.out.push_back(line_item(c.x + x0, my, c.x + x1, my, st.width, st.style, st.color, c.alpha));
    }
  };
  for (const para::Issue& is : c.pl.issues) mark(is.start, is.end, is.kind ? 1 : 0);
  for (auto [s, e] : c.pl.ambiguous) mark(s, e, 2);
}

// ---- Tab leaders ----

void leaders(Ctx& c, const Line& ln, float baseline) {
  for (auto [ci, kind] : ln.leaders) {
    char32_t ch;
    switch (kind) {
      case doc::TabLeader::dot:
        ch = U'.';
        break;
      case doc::TabLeader::hyphen:
        ch = U'-';
        break;
      case doc::TabLeader::underscore:
        ch = U'_';
        break;
      case doc::TabLeader::middleDot:
        ch = U'\u00B7';
        break;
      default:
        continue;
    }
    if (ci < ln.c0 || ci >= ln.c1 || ci >= c.pl.clusters.size()) continue;
    const StyleRun* s = style_of(c.pl, c.pl.clusters[ci].style);
    if (!s) continue;
    auto [x0, x1] = extent(c, ln, ci);
    uint32_t gid = s->face->glyph_for(ch);
    float step = float(s->face->advance(gid) * s->size / std::max(s->face->units_per_em, 1.0));
    if (!std::isfinite(step) || step < 1) step = 1;
    Draw::Glyphs g = styled_run(*s);
    g.synth_bold = g.synth_italic = 0;
    g.alpha = c.alpha;
    float gx = std::ceil((x0 + step / 2) / step) * step;
    for (size_t n = 0; gx < x1 - 1.2f * step && n < kMaxLeaderGlyphs; ++n, gx += step)
      g.glyphs.push_back({gid, gx, baseline});
    if (!g.glyphs.empty()) c.out.push_back(std::move(g));
  }
}

// ---- Inline objects, enclosures, ruby ----

void objects(Ctx& c, const Line& ln, float baseline) {
  if (!c.para) return;
  for (size_t i = ln.c0; i < ln.c1 && i < c.pl.clusters.size(); ++i) {
    const Cluster& cl = c.pl.clusters[i];
    if (!cl.kind.is(ClKindTag::Object) || !(cl.obj_h > 0)) continue;
    const doc::InlineObject* obj = c.para->object_at(cl.start);
    if (!obj) continue;
    auto [x0, x1] = extent(c, ln, i);
    if (obj->is<doc::obj::Image>() || obj->is<doc::obj::Shape>() || obj->is<doc::obj::Group>()) {
      Rect r = inline_rect(obj, x0, baseline, cl.adv, cl.obj_h);
      object_draws(*obj, r, Spin{}, c.o.skip_ink, c.out, c.alpha);
    } else if (auto* gr = obj->as<doc::obj::Graphic>()) {
      Rect r = inline_rect(obj, x0, baseline, cl.adv, cl.obj_h);
      DrawList draws = graphic_draws(c.doc.styles.defaultChr.font.value_or(""), gr->graphic.get(), r, c.alpha);
      DrawList turned;
      spun(own_spin(gr->float_), r, std::move(draws), turned);
      c.out.push_back(Draw::Group{gr->alt, std::move(turned), static_cast<uint8_t>(gr->graphic->kind)});
    } else if (obj->is<doc::obj::Equation>()) {
      for (const auto& [k, m] : c.pl.maths)
        if (k == cl.kind.object && m) equation(*m, c.o.math_placeholders, c.out, x0, baseline, c.alpha);
    }
  }
}

bool on_line(const Line& ln, size_t cluster) { return cluster >= ln.c0 && cluster < ln.c1; }

void enclosures(Ctx& c, const Line& ln, float baseline) {
  for (const auto& [ci, e] : c.pl.enclosures) {
    if (!on_line(ln, ci) || ci >= c.pl.clusters.size()) continue;
    const StyleRun* s = style_of(c.pl, c.pl.clusters[ci].style);
    float shift = s ? s->shift : 0;
    auto [x0, x1] = extent(c, ln, ci);
    Draw::Shape sh;
    sh.rect = {x0 + e.x, baseline - shift - e.top, std::max(e.w, 0.0f), std::max(e.h, 0.0f)};
    sh.stroke = s && s->rc && s->rc->color.rgb ? *s->rc->color.rgb : kBlack;
    sh.stroke_width = e.stroke;
    sh.kind = e.kind <= static_cast<uint8_t>(doc::ShapeKind::curvedConnector) ? static_cast<doc::ShapeKind>(e.kind)
                                                                              : doc::ShapeKind::rectangle;
    c.out.push_back(std::move(sh));
  }
}

void rubies(Ctx& c, const Line& ln, float baseline) {
  for (const para::RubyLayout& r : c.pl.rubies) {
    if (!on_line(ln, r.cluster) || r.cluster >= c.pl.clusters.size() || r.glyphs.empty()) continue;
    const StyleRun* base = style_of(c.pl, c.pl.clusters[r.cluster].style);
    if (!c.o.show_markup && base && base->rc && base->rc->del) continue;
    float shift = base ? base->shift : 0;
    float bx = extent(c, ln, r.cluster).first;
    for (size_t k = 0; k < r.glyphs.size();) {
      uint32_t st = r.glyphs[k].first;
      const StyleRun* s = style_of(c.pl, st);
      size_t j = k;
      while (j < r.glyphs.size() && r.glyphs[j].first == st) ++j;
      if (s) {
        Draw::Glyphs g{.face = s->face};
        g.size = s->size;
        g.alpha = c.alpha;
        g.synth_bold = s->synth_bold ? 1 : 0;
        g.synth_italic = s->synth_italic ? 1 : 0;
        if (s->rc) {
          g.color = auto_color(*s->rc);
          g.backdrop = s->rc->highlight ? s->rc->highlight : s->rc->shading;
        }
        g.text = r.text;
        for (size_t m = k; m < j; ++m) {
          const para::Glyph& gl = r.glyphs[m].second;
          g.glyphs.push_back({gl.gid, bx + gl.dx, baseline - shift - r.raise - gl.dy});
          g.glyph_text.push_back(m < r.ranges.size() ? r.ranges[m] : ByteRange{0, 0});
        }
        c.out.push_back(std::move(g));
      }
      k = j;
    }
  }
}

// ---- Formatting marks and section-break labels ----

float first_size(const ParaLayout& pl) { return pl.styles.empty() ? kDefaultMarkSize : pl.styles[0].size; }

void push_mark(Ctx& c, char32_t ch, float x, float y, float size, std::optional<Rgb> color = std::nullopt) {
  c.out.push_back(Draw::Mark{ch, color, x, y, size});
}

void break_rule(Ctx& c, const Line& ln, float x0, float baseline, float s) {
  float yy = baseline - 0.3f * s;
  c.out.push_back(line_item(x0 + 2, yy, c.x + ln.right, yy, 0.5f, line_style::dotted, kMarkRule, c.alpha));
}

void cluster_marks(Ctx& c, const Line& ln, float baseline) {
  bool all = c.o.all_marks;
  const FormattingMarks& m = c.o.marks;
  for (size_t i = ln.c0; i < ln.c1 && i < c.pl.clusters.size(); ++i) {
    const Cluster& cl = c.pl.clusters[i];
    const StyleRun* st = style_of(c.pl, cl.style);
    float s = st ? st->size : first_size(c.pl);
    auto [x0, x1] = extent(c, ln, i);
    switch (cl.kind.tag) {
      case ClKindTag::Space:
        if (all || m.spaces) push_mark(c, U'\u00B7', (x0 + x1) / 2 - 0.12f * s, baseline - 0.08f * s, s);
        break;
      case ClKindTag::Tab:
        if (all || m.tabs)
          push_mark(c, ln.rtl ? U'\u2190' : U'\u2192', x0 + std::max((x1 - x0) / 2 - 0.3f * s, 0.0f), baseline, s);
        break;
      case ClKindTag::LineBreak:
        if (all || m.paragraphs) push_mark(c, U'\u21B5', x0 + 1, baseline, s);
        break;
      case ClKindTag::PageBreak:
        if (all || m.paragraphs) {
          break_rule(c, ln, x0, baseline, s);
          push_mark(c, U'\u2913', x0 + 1, baseline, s);
        }
        break;
      case ClKindTag::ColumnBreak:
        if (all || m.paragraphs) {
          break_rule(c, ln, x0, baseline, s);
          push_mark(c, U'\u21E5', x0 + 1, baseline, s);
        }
        break;
      default:
        break;
    }
  }
}

// The label of the section break a top-level body paragraph ends, when a
// later section follows.
std::optional<std::string_view> section_label(const Ctx& c) {
  if (!c.para || !c.story.is_body() || c.path.size() != 1 || !c.para->section) return std::nullopt;
  size_t block = c.path.ix[0];
  if (block + 1 >= c.doc.body.size()) return std::nullopt;
  const doc::SectionProps* next = &c.doc.lastSection;
  for (auto [end, props] : c.doc.sections())
    if (end > block) {
      next = props;
      break;
    }
  // sections() lists each section with the block that ends it; the one
  // ending at this paragraph is its own, so take the first ending later.
  switch (next->start) {
    case doc::SectionStart::nextPage:
      return "Section Break (Next Page)";
    case doc::SectionStart::continuous:
      return "Section Break (Continuous)";
    case doc::SectionStart::evenPage:
      return "Section Break (Even Page)";
    case doc::SectionStart::oddPage:
      return "Section Break (Odd Page)";
    case doc::SectionStart::nextColumn:
      return "Section Break (Next Column)";
  }
  return std::nullopt;
}

void paragraph_mark(Ctx& c, const Line& ln, float baseline) {
  float size = first_size(c.pl);
  float hy = ln.hyphen ? ln.hyphen->adv : 0;
  float e;
  if (!ln.vis.empty()) {
    const para::VisCl& last = ln.vis.back();
    float start = (last.level & 1) ? last.x - hy : last.x + last.w + hy;
    e = start;
    for (const para::VisCl& v : ln.vis) e = ln.rtl ? std::min(e, v.x) : std::max(e, v.x + v.w);
  } else {
    e = ln.xs.empty() ? ln.left : ln.xs.back();
  }
  e += c.x;
  float mx = ln.rtl ? e - 1 - 0.6f * size : e + 1;
  std::optional<Rgb> color;
  if (c.revisions && c.para) {
    const doc::CharProps& mk = c.para->mark;
    if (mk.del)
      color = revision_color(c.o.markup, c.doc.revisions, *mk.del, ChangeSide::deletion);
    else if (mk.ins)
      color = revision_color(c.o.markup, c.doc.revisions, *mk.ins, ChangeSide::insertion);
  }
  if (auto text = section_label(c)) {
    float t = std::clamp(0.8f * size, 6.0f, 11.0f);
    float g = 0.4f * t;
    float tw = mark_text_width(*text, t);
    float s0 = ln.rtl ? c.x + ln.left : e + 2;
    float s1 = ln.rtl ? e - 2 : c.x + ln.right;
    if (s1 - s0 <= 4 * g + tw) {
      c.out.push_back(Draw::Label{std::string(*text), s0, baseline, t});
      return;
    }
    float yl = baseline - 0.3f * size;
    float lx = (s0 + s1 - tw) / 2;
    for (auto [a, b] : {std::pair{s0, lx - g}, std::pair{lx + tw + g, s1}})
      for (float dy : {-1.2f, 1.2f})
        c.out.push_back(line_item(a, yl + dy, b, yl + dy, 0.5f, line_style::dotted, kMarkRule, c.alpha));
    c.out.push_back(Draw::Label{std::string(*text), lx, yl + 0.33f * t, t});
    return;
  }
  push_mark(c, U'\u00B6', mx, baseline, size, color);
}

}  // namespace

const std::vector<uint32_t>& CommentIndex::open_at(doc::StoryRef story, const doc::Path& path) {
  static const std::vector<uint32_t> kNone;
  auto sit = stories_.find(story);
  if (sit == stories_.end()) {
    auto& table = stories_[story];
    std::map<uint32_t, bool> open;
    for (const doc::Path& p : doc_.para_paths(story)) {
      const doc::Paragraph* para = doc_.para(story, p);
      if (!para) continue;
      if (!open.empty()) {
        auto& ids = table[p];
        for (auto& [id, _] : open) ids.push_back(id);
      }
      for_each_anchor(*para, [&](size_t, const doc::InlineObject& obj) {
        if (auto* s = obj.as<doc::obj::CommentStart>()) open.emplace(s->id, true);
        if (auto* e = obj.as<doc::obj::CommentEnd>()) open.erase(e->id);
      });
    }
    sit = stories_.find(story);
  }
  auto it = sit->second.find(path);
  return it == sit->second.end() ? kNone : it->second;
}

void lines(const doc::Document& doc, doc::StoryRef story, const doc::Path& path, const para::ParaLayout& pl, size_t l0,
           size_t l1, float x, float y, float alpha, const DisplayOptions& options, DrawList& out,
           CommentIndex* comments) {
  if (l0 >= pl.lines.size()) return;
  l1 = std::min(l1, pl.lines.size());
  Ctx c{doc,
        story,
        path,
        pl,
        doc.para(story, path),
        x,
        y,
        alpha,
        options,
        out,
        options.show_markup && options.markup.insertionsDeletions,
        {}};
  for (const para::Shown& s : pl.shown) c.shown.emplace(s.cluster, &s);
  float top0 = pl.lines[l0].top;
  size_t label_at = pl.label ? label_line(pl) : SIZE_MAX;
  const FormattingMarks& fm = options.marks;
  bool marks = options.all_marks || fm.tabs || fm.spaces || fm.paragraphs || fm.hidden;
  for (size_t li = l0; li < l1; ++li) {
    const Line& ln = pl.lines[li];
    float top = ln.top - top0 + y;
    float bottom = top + ln.height;
    float baseline = top + (ln.baseline - ln.top);
    comment_fills(c, ln, li, top, bottom, comments);
    backgrounds(c, ln, top, bottom);
    if (li == label_at) label(c, baseline);
    if (ln.hyphen) hyphen(c, ln, baseline);
    size_t end = std::min(ln.c1, pl.clusters.size());
    for (size_t a = ln.c0; a < end;) {
      size_t b = a + 1;
      while (b < end && pl.clusters[b].style == pl.clusters[a].style) ++b;
      text_run(c, ln, a, b, baseline);
      a = b;
    }
    proofing(c, ln, li, baseline);
    leaders(c, ln, baseline);
    objects(c, ln, baseline);
    enclosures(c, ln, baseline);
    rubies(c, ln, baseline);
    if (marks) cluster_marks(c, ln, baseline);
    if ((options.all_marks || fm.paragraphs) && ln.end == para::LineEnd::Para) paragraph_mark(c, ln, baseline);
  }
}

uint8_t border_line_style(doc::BorderStyle s) {
  switch (s) {
    case doc::BorderStyle::double_:
    case doc::BorderStyle::triple:
      return line_style::double_;
    case doc::BorderStyle::dotted:
      return line_style::dotted;
    case doc::BorderStyle::dashed:
    case doc::BorderStyle::dotDash:
      return line_style::dashed;
    case doc::BorderStyle::wave:
      return line_style::wavy;
    default:
      return line_style::solid;
  }
}

float border_line_width(const doc::Border& border) {
  float w = std::isfinite(border.width) ? border.width : 0;
  return std::max(w, border.style == doc::BorderStyle::thick ? 1.5f : 0.25f);
}

void char_box(const doc::Border& border, DrawList& out, float x0, float x1, float top, float bottom, float alpha) {
  float sp = std::isfinite(border.space) ? border.space : 0;
  x0 -= sp;
  x1 += sp;
  float w = border_line_width(border);
  uint8_t st = border_line_style(border.style);
  Rgb col = border.color.value_or(kBlack);
  out.push_back(line_item(x0, top, x1, top, w, st, col, alpha));
  out.push_back(line_item(x0, bottom, x1, bottom, w, st, col, alpha));
  out.push_back(line_item(x0, top, x0, bottom, w, st, col, alpha));
  out.push_back(line_item(x1, top, x1, bottom, w, st, col, alpha));
}

float mark_text_width(std::string_view text, float size) {
  if (text.empty()) return 0;
  auto face = fonts::word::resolve(kInterfaceFont, false, false).face;
  double adv = 0;
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    if (!d) {
      ++i;
      continue;
    }
    adv += face->advance(face->glyph_for(d->cp));
    i += d->len;
  }
  return float(adv * size / std::max(face->units_per_em, 1.0));
}

namespace {
// One equation item in page points (y down from the baseline at oy).
void equation_item(const math::MItem& it, bool placeholders, DrawList& out, float ox, float oy, float alpha) {
  if (const auto* g = std::get_if<math::MItem::Glyphs>(&it.v)) {
    Draw::Glyphs run{.face = g->face};
    run.text = g->text;
    run.size = g->size;
    run.alpha = alpha;
    run.color = g->color;
    run.synth_bold = g->synth_bold ? 1 : 0;
    run.synth_italic = g->synth_italic ? 1 : 0;
    for (const auto& gl : g->glyphs) run.glyphs.push_back({gl.id, ox + gl.x, oy - gl.y});
    out.push_back(std::move(run));
  } else if (const auto* r = std::get_if<math::MItem::Rect>(&it.v)) {
    out.push_back(Draw::Fill{Rect{ox + r->x, oy - (r->y + r->h), r->w, r->h}, alpha, r->color, false});
  } else if (const auto* l = std::get_if<math::MItem::Line>(&it.v)) {
    Draw::Line line;
    line.x0 = ox + l->x0;
    line.y0 = oy - l->y0;
    line.x1 = ox + l->x1;
    line.y1 = oy - l->y1;
    line.width = l->width;
    line.alpha = alpha;
    line.style = l->dotted ? line_style::dotted : line_style::solid;
    line.color = l->color;
    out.push_back(line);
  } else if (const auto* s = std::get_if<math::MItem::ScreenOnly>(&it.v); s && placeholders) {
    equation_item(*s->item, placeholders, out, ox, oy, alpha);
  }
}
}  // namespace

void equation(const math::MathLayout& m, bool placeholders, DrawList& out, float ox, float oy, float alpha) {
  for (const auto& it : m.items) equation_item(it, placeholders, out, ox, oy, alpha);
}

}  // namespace folimo::layout::display
