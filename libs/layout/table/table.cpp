#include "layout/table/table.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "layout/table/cell.h"
#include "layout/table/widths.h"

namespace folimo::layout::table {

namespace {

float finite0(float v) { return std::isfinite(v) ? v : 0.0f; }

float border_space(const std::optional<doc::Border>& b) {
  return is_drawn(b) ? std::min(b->width, kMaxBorderSpace) : 0.0f;
}

bool empty_last_para(const doc::Cell& c) {
  if (c.blocks.empty()) return false;
  const doc::Paragraph* p = c.blocks.back()->para();
  return p && p->text.empty();
}

// The length of a turned cell's lines when nothing fixes it.
constexpr float kTurnedMeasure = 648;
constexpr float kMaxTurnedLength = 1584;

bool is_turned(doc::TextDirection d) { return d != doc::TextDirection::horizontal; }

// The widest laid-out line among the paragraphs of a box, with its indents.
float widest_line(const std::vector<Placed>& items) {
  float widest = 0;
  for (const auto& item : items) {
    const auto* l = std::get_if<Lines>(&item.v);
    if (!l || !l->para) continue;
    const para::ParaLayout& pl = *l->para;
    float ind = std::max(pl.rp.indentLeft, 0.0f) + std::max(pl.rp.indentRight, 0.0f) +
                std::max(pl.rp.indentFirst, 0.0f) + std::max(l->x, 0.0f);
    for (size_t i = l->l0; i < l->l1 && i < pl.lines.size(); ++i) {
      const para::Line& ln = pl.lines[i];
      auto spans = ln.spans(ln.c0, ln.c1);
      if (spans.empty()) continue;
      float w = spans.back().second - spans.front().first;
      if (ln.hyphen) w += ln.hyphen->adv;
      if (std::isfinite(w)) widest = std::max(widest, w + ind);
    }
  }
  return widest;
}

// A turned cell's content laid out at a line length: what it needs across.
struct TurnedBox {
  std::vector<Placed> items;
  float depth = 0;
};

TurnedBox layout_turned(Ctx& ctx, doc::StoryRef story, const doc::Blocks& blocks, const std::vector<uint32_t>& path,
                        float length, const CellText* text, size_t depth) {
  BoxLayout box = layout_box(ctx, story, blocks, path, length, text, depth, FloatFrame::none());
  return {std::move(box.items), std::max(box.float_bottom, box.height)};
}

struct CellBox {
  std::vector<Placed> items;
  float needed = 0, content = 0;
  size_t first = 0, span = 1;
  float x0 = 0, w = 0, left = 0, right = 0;
  CellBorders borders;
  std::optional<doc::Rgb> shading;
  doc::VAlign valign = doc::VAlign::top;
  doc::VMerge vmerge = doc::VMerge::none;
  float top_space = 0;
  float inset = 0;
  doc::TextDirection turn = doc::TextDirection::horizontal;
  // A turned cell: its line length, depth across, and what laying it out
  // again needs.
  float length = 0, depth = 0;
  std::vector<uint32_t> path;
  std::optional<CellText> text;
};

// Leaves the pass context as it was once table layout is done. Its memos
// (cell fingerprints, the last resolved formatting) hold pure results, so
// they are moved aside rather than copied, and table layout starts with
// empty ones.
class CtxScope {
 public:
  explicit CtxScope(Ctx& ctx)
      : ctx_(ctx),
        cells_(std::move(ctx.cells)),
        last_resolved_(std::exchange(ctx.last_resolved, decltype(Ctx::last_resolved){nullptr, {}})) {
    ctx_.cells.clear();
    saved_ = ctx_;
  }
  CtxScope(const CtxScope&) = delete;
  CtxScope& operator=(const CtxScope&) = delete;
  ~CtxScope() {
    // What the table read, and whether it showed a page count, outlive it.
    const uint32_t reads = ctx_.reads;
    const bool seen = ctx_.counts_seen;
    ctx_ = std::move(saved_);
    ctx_.reads |= reads;
    ctx_.counts_seen = ctx_.counts_seen || seen;
    ctx_.cells = std::move(cells_);
    ctx_.last_resolved = std::move(last_resolved_);
  }

 private:
  Ctx& ctx_;
  decltype(Ctx::cells) cells_;
  decltype(Ctx::last_resolved) last_resolved_;
  Ctx saved_;
};

}  // namespace

TableLayout layout_table(Ctx& ctx, doc::StoryRef story, const doc::Table& t, const std::vector<uint32_t>& path,
                         float avail, size_t depth) {
  static const doc::Document kBlank = doc::Document::make();
  const doc::Document& d = ctx.doc ? *ctx.doc : kBlank;
  CtxScope scope(ctx);
  Ctx& local = ctx;
  local.doc = &d;
  TableLayout out;
  std::optional<doc::TableStyleProps> style;
  if (t.props.style) style = d.styles.table_style(*t.props.style);
  auto [widths, width] = table_widths(local, t, style, avail, depth);
  const size_t k = widths.size();
  std::vector<float> xs(k + 1, 0);
  for (size_t i = 0; i < k; ++i) xs[i + 1] = xs[i] + widths[i];
  out.width = width;
  const bool rtl = t.props.bidiVisual;
  std::array<float, 4> margins = default_margins(d, t);
  doc::Borders tb = table_borders(style, t.props);
  float indent = t.props.indent.value_or(0);
  float x = indent;
  if (d.settings.compatMode >= 15) {
    std::optional<doc::Border> start;
    if (!t.rows.empty() && !t.rows[0].cells.empty() && t.rows[0].cells[0].props.borders &&
        t.rows[0].cells[0].props.borders->left)
      start = t.rows[0].cells[0].props.borders->left;
    else
      start = tb.left;
    if (is_drawn(start)) x += std::min(start->width, 24.0f) / 2;
  } else {
    x -= first_cell_left_margin(d, t);
  }
  std::optional<doc::Align> align = t.props.align;
  if (align == doc::Align::center)
    x = (avail - width) / 2;
  else if (align == doc::Align::right)
    x = rtl ? 0 : avail - width;
  else if (rtl)
    x = avail - width - x;
  out.x = x;

  std::vector<std::pair<PartSet, CellText>> texts;
  std::vector<std::pair<PartSet, RegionLook>> looks;
  std::vector<std::vector<CellBox>> boxes(t.rows.size());
  std::vector<float> heights(t.rows.size()), reserves(t.rows.size()), top_m(t.rows.size());
  const size_t n = t.rows.size();

  for (size_t r = 0; r < n; ++r) {
    const doc::Row& row = t.rows[r];
    float mt = 0, mb = 0;
    for (const auto& c : row.cells) {
      auto m = c.props.margins.value_or(margins);
      if (!std::isnan(m[0])) mt = std::max(mt, m[0]);
      if (!std::isnan(m[2])) mb = std::max(mb, m[2]);
    }
    top_m[r] = mt;
    size_t col = 0;
    float base = 0, max_inset = 0, bottom_border = 0;
    bool all_hidden = !row.cells.empty();
    for (size_t ci = 0; ci < row.cells.size(); ++ci) {
      const doc::Cell& c = row.cells[ci];
      CellBox bx;
      bx.first = col;
      bx.span = doc::effective_span(c.props);
      col += bx.span;
      PartSet set = region_set(t.props.look, r, n, bx.first, bx.span, k,
                               style ? style->parts.bandSize : std::optional<uint32_t>{});
      const CellText* text = nullptr;
      RegionLook look;
      if (style) {
        auto it = std::find_if(texts.begin(), texts.end(), [&](const auto& e) { return e.first == set; });
        if (it == texts.end()) {
          texts.emplace_back(set, region_text(*style, set));
          it = texts.end() - 1;
        }
        text = &it->second;
        auto lt = std::find_if(looks.begin(), looks.end(), [&](const auto& e) { return e.first == set; });
        if (lt == looks.end()) {
          looks.emplace_back(set, region_look(style->parts, set));
          lt = looks.end() - 1;
        }
        look = lt->second;
      }
      bx.shading = c.props.shading ? c.props.shading : look.fill;
      bx.valign = c.props.valign.value_or(look.valign.value_or(doc::VAlign::top));
      auto m = c.props.margins.value_or(margins);
      bx.left = m[1];
      bx.right = m[3];
      if (rtl) std::swap(bx.left, bx.right);
      float x0 = xs[std::min(bx.first, k)], x1 = xs[std::min(bx.first + bx.span, k)];
      if (rtl) {
        float a = std::max(width - x1, 0.0f), b = std::max(width - x0, 0.0f);
        x0 = a;
        x1 = b;
      }
      bx.x0 = x0;
      bx.w = x1 - x0;
      float cw = std::max(bx.w - bx.left - bx.right, kMinContentWidth);
      bx.borders = cell_borders(c.props, row.props, look, tb, r, n, bx.first, bx.span, k);
      bx.top_space = border_space(bx.borders.top);
      float bottom_space = r + 1 == n ? border_space(bx.borders.bottom) : 0.0f;
      bottom_border = std::max(bottom_border, bottom_space);
      float inset = mt + mb + bx.top_space + bottom_space;
      max_inset = std::max(max_inset, inset);
      bx.vmerge = c.props.vmerge;
      bool hidden = c.props.hideMark && empty_last_para(c);
      if (c.props.vmerge != doc::VMerge::continue_ && !hidden) all_hidden = false;
      bx.inset = inset;
      bx.turn = c.props.textDirection;
      if (c.props.vmerge == doc::VMerge::continue_) {
        bx.needed = inset;
      } else if (is_turned(bx.turn)) {
        bx.path = path;
        bx.path.push_back(uint32_t(r));
        bx.path.push_back(uint32_t(ci));
        if (text) bx.text = *text;
        const CellText* ct = bx.text ? &*bx.text : nullptr;
        float rh = row.props.height.value_or(0);
        if (rh > 0 && row.props.heightRule == doc::HeightRule::exact) {
          bx.length = std::clamp(rh + mb - inset, kMinContentWidth, kMaxTurnedLength);
        } else {
          // Measuring leaves the context as it was.
          Ctx probe = local;
          TurnedBox m = layout_turned(probe, story, c.blocks, bx.path, kTurnedMeasure, ct, depth);
          bx.length = std::clamp(widest_line(m.items) + 0.5f, kMinContentWidth, kTurnedMeasure);
        }
        TurnedBox tb2 = layout_turned(local, story, c.blocks, bx.path, bx.length, ct, depth);
        bx.items = std::move(tb2.items);
        bx.depth = tb2.depth;
        bx.content = bx.length;
        bx.needed = bx.content + inset;
      } else {
        std::vector<uint32_t> cpath = path;
        cpath.push_back(uint32_t(r));
        cpath.push_back(uint32_t(ci));
        BoxLayout box = layout_box(local, story, c.blocks, cpath, cw, text, depth, FloatFrame::none());
        float flow = hidden ? box.last_top : box.height;
        bx.content = std::max(box.float_bottom, flow);
        for (auto& item : box.items) item.translate(x0 + bx.left, mt + bx.top_space);
        bx.items = std::move(box.items);
        bx.needed = bx.content + inset;
      }
      if (c.props.vmerge != doc::VMerge::restart) base = std::max(base, bx.needed);
      boxes[r].push_back(std::move(bx));
    }
    float h = base;
    float rh = row.props.height.value_or(0);
    if (rh > 0 && row.props.heightRule == doc::HeightRule::exact)
      h = rh + mb;
    else if (rh > 0)
      h = std::max(base, rh + max_inset);
    h = std::max(h, all_hidden ? 0.0f : kMinRowHeight);
    heights[r] = h;
    reserves[r] = mb + bottom_border;
  }

  // The last row a merge that starts at (r, first column) reaches.
  auto merge_end = [&](size_t r, size_t first) {
    size_t last = r;
    for (size_t q = r + 1; q < n; ++q) {
      bool cont = std::any_of(boxes[q].begin(), boxes[q].end(),
                              [&](const CellBox& b) { return b.vmerge == doc::VMerge::continue_ && b.first == first; });
      if (!cont) break;
      last = q;
    }
    return last;
  };
  for (size_t r = 0; r < n; ++r)
    for (const auto& bx : boxes[r]) {
      if (bx.vmerge != doc::VMerge::restart) continue;
      size_t last = merge_end(r, bx.first);
      float sum = 0;
      for (size_t q = r; q <= last; ++q) sum += heights[q];
      if (sum < bx.needed) heights[last] += bx.needed - sum;
    }

  for (size_t r = 0; r < n; ++r) {
    RowLayout rl;
    rl.height = heights[r];
    rl.bottom = reserves[r];
    const doc::Row& row = t.rows[r];
    bool exact = row.props.height.value_or(0) > 0 && row.props.heightRule == doc::HeightRule::exact;
    for (size_t ci = 0; ci < boxes[r].size(); ++ci) {
      CellBox& bx = boxes[r][ci];
      bool covered = bx.vmerge == doc::VMerge::continue_;
      float ch = heights[r];
      if (bx.vmerge == doc::VMerge::restart)
        for (size_t q = r + 1; q <= merge_end(r, bx.first); ++q) ch += heights[q];
      CellPart part;
      part.start = rl.items.size();
      part.flows = !covered && !is_turned(bx.turn);
      if (!covered && bx.shading) rl.items.push_back({Fill{Rect{finite0(bx.x0), 0, bx.w, ch}, *bx.shading}});
      float off = 0;
      auto along = [&](float space) {
        float f = bx.valign == doc::VAlign::center ? 0.5f : bx.valign == doc::VAlign::bottom ? 1.0f : 0.0f;
        return std::max(space * f, 0.0f);
      };
      if (!is_turned(bx.turn)) {
        off = along(ch - bx.needed);
        for (auto& item : bx.items) item.translate(0, off);
      } else if (!covered) {
        float len = std::clamp(ch - bx.inset, kMinContentWidth, kMaxTurnedLength);
        if (std::fabs(len - bx.length) > 0.01f) {
          TurnedBox again = layout_turned(local, story, t.rows[r].cells[ci].blocks, bx.path, len,
                                          bx.text ? &*bx.text : nullptr, depth);
          bx.items = std::move(again.items);
          bx.depth = again.depth;
          bx.length = len;
        }
        float room = std::max(bx.w - bx.left - bx.right, 0.0f);
        float across = along(room - bx.depth);
        float top = top_m[r] + bx.top_space;
        float ox = bx.turn == doc::TextDirection::up ? bx.x0 + bx.left + across : bx.x0 + bx.left + room - across;
        float oy = bx.turn == doc::TextDirection::up ? bx.length + top : top;
        for (auto& item : bx.items) item.turn(bx.turn, ox, oy);
      }
      for (auto& item : bx.items) rl.items.push_back(std::move(item));
      float hl = is_drawn(bx.borders.left) ? bx.borders.left->width / 2 : 0;
      float hr = is_drawn(bx.borders.right) ? bx.borders.right->width / 2 : 0;
      float h = heights[r];
      // In a right-to-left table the logical left border is drawn on the right edge.
      auto left = rtl ? bx.borders.right : bx.borders.left;
      auto right = rtl ? bx.borders.left : bx.borders.right;
      if (is_drawn(bx.borders.top)) {
        Rule top{bx.x0 - hl, 0, bx.x0 + bx.w + hr, 0, *bx.borders.top};
        if (covered)
          rl.head.push_back(top);
        else
          rl.items.push_back({top});
      }
      bool continued = r + 1 < n && std::any_of(boxes[r + 1].begin(), boxes[r + 1].end(), [&](const CellBox& b) {
                         return b.vmerge == doc::VMerge::continue_ && b.first == bx.first;
                       });
      if (is_drawn(bx.borders.bottom)) {
        Rule bottom{bx.x0 - hl, h, bx.x0 + bx.w + hr, h, *bx.borders.bottom};
        if (continued)
          rl.foot.push_back(bottom);
        else
          rl.items.push_back({bottom});
      }
      if (is_drawn(left)) rl.items.push_back({Rule{bx.x0, 0, bx.x0, h, *left}});
      if (is_drawn(right)) rl.items.push_back({Rule{bx.x0 + bx.w, 0, bx.x0 + bx.w, h, *right}});
      Cell mark;
      mark.rect = {finite0(bx.x0), 0, std::max(finite0(bx.w), 0.0f), std::max(finite0(ch), 0.0f)};
      mark.covered = covered;
      mark.table = doc::Path(path);
      mark.row = r;
      mark.cell = ci;
      mark.story = story;
      mark.clip = exact && bx.needed > ch + 0.01f;
      rl.items.push_back({mark});
      part.content_bottom = off + top_m[r] + bx.top_space + bx.content;
      part.end = rl.items.size();
      rl.cells.push_back(part);
    }
    out.rows.push_back(std::move(rl));
  }
  return out;
}

}  // namespace folimo::layout::table
