#include "layout/caret.h"

#include <algorithm>
#include <cmath>

#include "fonts/text.h"
#include "layout/display/hit.h"

namespace folimo::layout::hit {

namespace {
float fin(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

// ---- Paragraph frame ----

bool forced_end(const para::Line& l) {
  return l.end == para::LineEnd::LineBreak || l.end == para::LineEnd::PageBreak || l.end == para::LineEnd::ColumnBreak;
}

std::optional<size_t> caret_line(const para::ParaLayout& pl, size_t off) {
  if (pl.lines.empty()) return std::nullopt;
  for (size_t i = 0; i + 1 < pl.lines.size(); ++i) {
    const para::Line& l = pl.lines[i];
    if (off < pl.lines[i + 1].start || (forced_end(l) && off < l.stop)) return i;
  }
  return pl.lines.size() - 1;
}

float bar_length(const para::Line& l) {
  float h = std::max(l.height, kMinCaret);
  return std::isfinite(h) ? h : 0.0f;
}

std::pair<size_t, size_t> line_text_range(const para::ParaLayout& pl, size_t line) {
  const para::Line& l = pl.lines.at(line);
  if (forced_end(l) && l.c1 > l.c0 && l.c1 - 1 < pl.clusters.size()) return {l.start, pl.clusters[l.c1 - 1].start};
  if (line + 1 == pl.lines.size()) return {l.start, l.stop};
  auto offs = pl.line_offsets(line);
  return {l.start, offs.empty() ? l.stop : *std::max_element(offs.begin(), offs.end())};
}

std::pair<size_t, size_t> line_range(const para::ParaLayout& pl, size_t line) {
  const para::Line& l = pl.lines.at(line);
  size_t end = line + 1 < pl.lines.size() ? pl.lines[line + 1].start : l.stop;
  return {l.start, std::max(l.start, end)};
}

Step step_on_line(const para::ParaLayout& pl, size_t line, size_t off, bool left) {
  auto x0 = pl.x_of(line, off);
  if (!x0) return std::monostate{};
  std::optional<size_t> best;
  float best_d = INFINITY;
  for (size_t o : pl.line_offsets(line)) {
    auto x = pl.x_of(line, o);
    if (!x) continue;
    bool beyond = left ? *x < *x0 - kStepSlack : *x > *x0 + kStepSlack;
    float d = std::fabs(*x - *x0);
    if (beyond && (!best || d < best_d)) {
      best = o;
      best_d = d;
    }
  }
  if (best) return *best;
  const para::Line& l = pl.lines[line];
  return LineEdge{l.start, l.stop, line + 1 == pl.lines.size(), l.rtl};
}

namespace {
// Where the logically last cluster of a reordered line ends on the screen.
float visual_end(const para::Line& l) {
  float hy = l.hyphen ? l.hyphen->adv : 0;
  if (!l.vis.empty()) {
    const para::VisCl& v = l.vis.back();
    return (v.level & 1) ? v.x - hy : v.x + v.w + hy;
  }
  return l.xs.empty() ? l.left : l.xs.back();
}
}  // namespace

std::vector<Box> line_selection(const para::ParaLayout& pl, size_t line, size_t lo, size_t hi, bool para_end) {
  std::vector<Box> out;
  if (line >= pl.lines.size()) return out;
  const para::Line& l = pl.lines[line];
  float h = fin(l.height);
  if (l.vis.empty()) {
    float x0 = pl.x_of(line, lo).value_or(l.left);
    float x1 = pl.x_of(line, hi).value_or(x0);
    if (para_end) x1 += kParaEndMark;
    if (x1 > x0 || para_end) out.push_back({x0, l.top, x1 - x0, h});
    return out;
  }
  for (auto [s0, s1] : pl.x_spans(line, lo, hi)) out.push_back({s0, l.top, s1 - s0, h});
  if (para_end) {
    float end = visual_end(l);
    out.push_back({l.rtl ? end - kParaEndMark : end, l.top, kParaEndMark, h});
  }
  return out;
}

// ---- Turning ----

Box place_box(doc::TextDirection turn, float px, float py, const Box& r) {
  auto [x, y, w, h] = r;
  Box b;
  switch (turn) {
    case doc::TextDirection::down:
      b = {px - y - h, py + x, h, w};
      break;
    case doc::TextDirection::up:
      b = {px + y, py - x - w, h, w};
      break;
    default:
      b = {px + x, py + y, w, h};
  }
  for (float& v : b) v = fin(v);
  b[2] = std::max(b[2], 0.0f);
  b[3] = std::max(b[3], 0.0f);
  return b;
}

// ---- Pages ----

namespace {

// The `Lines` items of a story's paragraph on one page: body, header and
// footer lists, top-level items only.
std::vector<Piece> on_page(const DocLayout& dl, size_t page, doc::StoryRef story, const doc::Path& path) {
  std::vector<Piece> out;
  const Page& pg = dl.pages[page];
  for (const auto* list : {&pg.items, &pg.header_items, &pg.footer_items})
    for (const Placed& item : *list)
      if (const auto* l = std::get_if<Lines>(&item.v); l && l->story == story && l->path == path && l->para)
        out.emplace_back(page, l);
  return out;
}

// The caret line of a position and the piece that shows it.
struct Found {
  size_t page = 0;
  const Lines* piece = nullptr;
  size_t line = 0;
  const para::ParaLayout& pl() const { return *piece->para; }
};

std::optional<Found> find_line(const DocLayout& dl, const doc::Pos& pos, size_t hint) {
  for (const auto& [page, l] : pieces(dl, pos.story, pos.path, hint)) {
    if (!l->para) continue;
    auto li = caret_line(*l->para, size_t(pos.off));
    if (li && l->l0 <= *li && *li < l->l1) return Found{page, l, *li};
  }
  return std::nullopt;
}

doc::Pos at(const doc::Pos& pos, size_t off) { return doc::Pos{pos.story, pos.path, off}; }

// The top of a piece's first line in its paragraph frame.
float first_top(const Lines& l) { return l.l0 < l.para->lines.size() ? l.para->lines[l.l0].top : 0.0f; }

// The line with the largest top (up; the later on a tie) or the smallest
// (down; the earlier).
const LineHit* extreme(const std::vector<const LineHit*>& lines, bool up) {
  const LineHit* best = nullptr;
  for (const LineHit* l : lines) {
    if (!best) {
      best = l;
      continue;
    }
    auto k = fonts::text::total_order_key(l->top), b = fonts::text::total_order_key(best->top);
    if (up ? k >= b : k < b) best = l;
  }
  return best;
}

}  // namespace

std::vector<Piece> pieces(const DocLayout& dl, doc::StoryRef story, const doc::Path& path, size_t hint) {
  std::vector<Piece> out;
  if (story.is_body()) {
    for (auto [page, item] : dl.lines_of(story, path)) {
      if (page >= dl.pages.size() || item >= dl.pages[page].items.size()) continue;
      if (const auto* l = std::get_if<Lines>(&dl.pages[page].items[item].v)) out.emplace_back(page, l);
    }
    return out;
  }
  size_t n = dl.pages.size();
  std::optional<size_t> first;
  for (size_t k = 0; k <= n && !first; ++k) {
    // The hinted page first, then every other page from the first.
    size_t page = k == 0 ? hint : k - 1;
    if (page >= n || (k > 0 && page == hint)) continue;
    out = on_page(dl, page, story, path);
    if (!out.empty()) first = page;
  }
  if (!first) return out;
  size_t count = out.front().second->para->lines.size();
  size_t lo = SIZE_MAX, hi = 0;
  auto note = [&](const std::vector<Piece>& v) {
    for (const auto& [page, l] : v) {
      lo = std::min(lo, l->l0);
      hi = std::max(hi, l->l1);
    }
  };
  note(out);
  // A paragraph that breaks across pages (a long note) is taken whole.
  for (size_t page = *first; lo > 0 && page > 0;) {
    auto more = on_page(dl, --page, story, path);
    if (more.empty()) break;
    note(more);
    out.insert(out.begin(), more.begin(), more.end());
  }
  for (size_t page = *first; hi < count && page + 1 < n;) {
    auto more = on_page(dl, ++page, story, path);
    if (more.empty()) break;
    note(more);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

std::optional<CaretRect> caret_on(const DocLayout& dl, const doc::Pos& pos, size_t hint) {
  auto f = find_line(dl, pos, hint);
  if (!f) return std::nullopt;
  auto x = f->pl().x_of(f->line, size_t(pos.off));
  if (!x) return std::nullopt;
  const para::Line& line = f->pl().lines[f->line];
  const Lines& l = *f->piece;
  Box b = place_box(l.turn, l.x, l.y, {*x, line.top - first_top(l), 0, bar_length(line)});
  return CaretRect{f->page, b[0], b[1], b[3], b[2]};
}

std::optional<std::pair<doc::Pos, doc::Pos>> line_bounds(const DocLayout& dl, const doc::Pos& pos, size_t hint) {
  auto f = find_line(dl, pos, hint);
  if (!f) return std::nullopt;
  auto [s, e] = line_text_range(f->pl(), f->line);
  return std::pair{at(pos, s), at(pos, e)};
}

std::optional<LineSpan> line_span(const DocLayout& dl, const doc::Pos& pos, size_t hint) {
  auto f = find_line(dl, pos, hint);
  if (!f) return std::nullopt;
  auto [s, e] = line_range(f->pl(), f->line);
  return LineSpan{at(pos, s), at(pos, e), f->line + 1 == f->pl().lines.size()};
}

VisualStep visual_step(const DocLayout& dl, const doc::Pos& pos, bool left, size_t hint) {
  auto f = find_line(dl, pos, hint);
  if (!f) return std::monostate{};
  Step s = step_on_line(f->pl(), f->line, size_t(pos.off), left);
  if (const auto* off = std::get_if<size_t>(&s)) return at(pos, *off);
  if (const auto* edge = std::get_if<LineEdge>(&s)) return *edge;
  return std::monostate{};
}

std::optional<VerticalMove> vertical(const DocLayout& dl, const doc::Pos& pos, bool keep_goal, int dir, size_t hint,
                                     float goal) {
  auto caret = caret_on(dl, pos, hint);
  if (!caret) return std::nullopt;
  bool up = dir < 0;
  float g = keep_goal ? goal : caret->x;
  float mid = caret->y + caret->v_ext / 2;
  auto lines = page_lines(dl.pages[caret->page], pos.story);
  std::vector<const LineHit*> kept, covering;
  for (const LineHit& l : lines) {
    float m = (l.top + l.bottom) / 2;
    bool keep = up ? m < mid - 1 && l.bottom <= mid : m > mid + 1 && l.top >= mid;
    if (!keep) continue;
    kept.push_back(&l);
    if (g >= l.left - 2 && g <= l.right + 2) covering.push_back(&l);
  }
  const LineHit* chosen = nullptr;
  if (!covering.empty()) {
    const LineHit* nearest = extreme(covering, up);
    // Lines of paragraphs between the caret's and the nearest one (the cells
    // of a table row above the covering line) come first.
    const doc::Path& lo = up ? *nearest->path : pos.path;
    const doc::Path& hi = up ? pos.path : *nearest->path;
    std::vector<const LineHit*> between;
    for (const LineHit* l : kept)
      if ((up ? l->top > nearest->top : l->top < nearest->top) && lo < *l->path && *l->path < hi) between.push_back(l);
    chosen = between.empty() ? nearest : in_row(g, between, dir);
  } else {
    chosen = in_row(g, kept, dir);
  }
  if (chosen) return VerticalMove{chosen->at_x(g), g};
  if (up ? caret->page == 0 : caret->page + 1 >= dl.pages.size()) return std::nullopt;
  auto other = page_lines(dl.pages[up ? caret->page - 1 : caret->page + 1], pos.story);
  std::vector<const LineHit*> all;
  for (const LineHit& l : other) all.push_back(&l);
  const LineHit* edge = extreme(all, up);
  if (!edge) return std::nullopt;
  return VerticalMove{edge->at_x(g), g};
}

std::optional<doc::Pos> body_line_at(const DocLayout& dl, size_t page, float y) {
  if (page >= dl.pages.size() || !std::isfinite(y)) return std::nullopt;
  auto l = nearest_line_at(dl.pages[page], y, true);
  if (!l) return std::nullopt;
  return l->start();
}

std::optional<doc::Pos> selection_bar_at(const DocLayout& dl, size_t page, float x, float y) {
  if (page >= dl.pages.size() || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  const Page& pg = dl.pages[page];
  const Rect& body = pg.body;
  if (!(x < body.x && y >= body.y && y <= body.y + body.h)) return std::nullopt;
  auto l = nearest_line_at(pg, y, false);
  if (!l || l->path->size() != 1 || !(l->left >= body.x - 0.5f)) return std::nullopt;
  return l->start();
}

std::vector<SelRect> selection_rects(const DocLayout& dl, const doc::Document& doc, const doc::Pos& a,
                                     const doc::Pos& b, size_t hint) {
  auto [p, q] = doc::edit::order(a, b);
  std::vector<SelRect> out;
  for (const doc::Path& path : doc.paths_between(p, q)) {
    bool first = path == p.path, last = path == q.path;
    for (const auto& [page, l] : pieces(dl, p.story, path, hint)) {
      if (!l->para) continue;
      const para::ParaLayout& pl = *l->para;
      float t0 = first_top(*l);
      for (size_t li = l->l0; li < l->l1 && li < pl.lines.size(); ++li) {
        const para::Line& line = pl.lines[li];
        if ((first && line.stop < p.off) || (last && line.start > q.off)) continue;
        size_t lo = first ? std::max(line.start, size_t(p.off)) : line.start;
        size_t hi = last ? std::min(line.stop, size_t(q.off)) : line.stop;
        bool para_end = li + 1 == pl.lines.size() && !last;
        for (Box r : line_selection(pl, li, lo, hi, para_end)) {
          r[1] = fin(r[1] - t0);
          Box placed = place_box(l->turn, l->x, l->y, r);
          out.push_back(SelRect{page, placed[0], placed[1], placed[2], placed[3]});
        }
      }
    }
  }
  return out;
}

std::vector<std::pair<doc::Pos, doc::Pos>> column_segments(const DocLayout& dl, const doc::Document& doc,
                                                           const doc::Pos& a, const doc::Pos& b, size_t hint, float x0,
                                                           float x1, size_t limit) {
  std::vector<std::pair<doc::Pos, doc::Pos>> out;
  auto [p, q] = doc::edit::order(a, b);
  if (p.story != q.story || !std::isfinite(x0) || !std::isfinite(x1) || limit == 0) return out;
  float lo_x = std::min(x0, x1), hi_x = std::max(x0, x1);
  for (const doc::Path& path : doc.paths_between(p, q)) {
    bool first = path == p.path, last = path == q.path;
    for (const auto& [page, l] : pieces(dl, p.story, path, hint)) {
      if (!l->para) continue;
      const para::ParaLayout& pl = *l->para;
      auto from = first ? caret_line(pl, size_t(p.off)) : std::nullopt;
      auto to = last ? caret_line(pl, size_t(q.off)) : std::nullopt;
      for (size_t li = l->l0; li < l->l1 && li < pl.lines.size(); ++li) {
        if ((from && li < *from) || (to && li > *to)) continue;
        size_t o0 = pl.off_at_x(li, lo_x - l->x), o1 = pl.off_at_x(li, hi_x - l->x);
        out.emplace_back(doc::Pos{p.story, path, std::min(o0, o1)}, doc::Pos{p.story, path, std::max(o0, o1)});
        if (out.size() >= limit) return out;
      }
    }
  }
  return out;
}

}  // namespace folimo::layout::hit
