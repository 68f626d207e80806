#include "layout/textbox.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "layout/box.h"
#include "layout/floats.h"
#include "layout/model.h"
#include "layout/place_geom.h"
#include "layout/wrap.h"

namespace folimo::layout {

namespace {

constexpr float kStackedSpacing = 12;
constexpr float kOverflowSlack = 0.5f;

void leave(doc::BoxBudget& budget) {
  if (!budget.stack.empty()) budget.stack.pop_back();
}

// The longest line of turned lines: how far they reach across the turn.
float text_width_of(const Lines& l) {
  float w = 0;
  if (!l.para) return w;
  for (size_t i = l.l0; i < l.l1 && i < l.para->lines.size(); ++i) w = std::max(w, l.para->lines[i].right);
  return w;
}

// The lowest bottom of the items, from 0.
float content_extent(const std::vector<Placed>& items) {
  float extent = 0;
  for (const auto& it : items) {
    float b = 0;
    if (auto tb = it.turned_bounds())
      b = tb->y + tb->h;
    else
      b = v_span(it).second;
    if (std::isfinite(b)) extent = std::max(extent, b);
  }
  return extent;
}

// Where a later box of a chain resumes: a paragraph and a text offset.
struct Resume {
  doc::Path path;
  size_t off = 0;
};

// The items of a chained story from the line holding the resume point on,
// moved up to the box's top; none when the paragraph is not in the layout.
std::optional<std::vector<Placed>> from_resume(const std::vector<Placed>& story, const Resume& at) {
  std::optional<float> d;
  for (const auto& it : story) {
    const auto* l = std::get_if<Lines>(&it.v);
    if (!l || l->path != at.path || !l->para || l->turn != doc::TextDirection::horizontal) continue;
    const auto& lines = l->para->lines;
    if (l->l0 >= lines.size() || l->l1 <= l->l0) continue;
    size_t end = std::min(l->l1, lines.size());
    size_t k = end - 1;
    for (size_t i = l->l0; i < end; ++i)
      if (lines[i].stop > at.off) {
        k = i;
        break;
      }
    d = l->y + lines[k].top - lines[l->l0].top;
    break;
  }
  if (!d) return std::nullopt;
  float t = *d - 0.5f;
  std::vector<Placed> out;
  for (const auto& it : story) {
    Placed p = it;
    if (auto* l = std::get_if<Lines>(&p.v)) {
      if (l->turn != doc::TextDirection::horizontal) {
        float top = l->y;
        if (l->turn == doc::TextDirection::up) top -= text_width_of(*l);
        if (t > top) continue;
      } else {
        if (!l->para) continue;
        const auto& lines = l->para->lines;
        if (l->l0 >= lines.size()) continue;
        float t0 = lines[l->l0].top;
        size_t j = l->l0, end = std::min(l->l1, lines.size());
        while (j < end && l->y + lines[j].top - t0 < t) ++j;
        if (j >= end) continue;
        l->y += lines[j].top - t0;
        l->l0 = j;
      }
    } else if (auto* f = std::get_if<Fill>(&p.v)) {
      float bottom = f->rect.y + f->rect.h;
      if (!(bottom > t)) continue;
      if (f->rect.y < *d) {
        f->rect.y = *d;
        f->rect.h = std::max(bottom - *d, 0.0f);
      }
    } else if (auto* r = std::get_if<Rule>(&p.v)) {
      if (!(std::max(r->y0, r->y1) >= t)) continue;
    } else if (!(v_span(p).second >= t)) {
      continue;
    }
    p.translate(0, -*d);
    out.push_back(std::move(p));
  }
  return out;
}

// The first line that runs past the box, as the resume point of the next.
std::optional<Resume> overflow(const std::vector<Placed>& items, float across) {
  std::optional<std::pair<float, Resume>> best;
  bool first = true;
  for (const auto& it : items) {
    const auto* l = std::get_if<Lines>(&it.v);
    if (!l || !l->para || l->turn != doc::TextDirection::horizontal) continue;
    const auto& lines = l->para->lines;
    if (l->l0 >= lines.size()) continue;
    float t0 = lines[l->l0].top;
    for (size_t i = l->l0; i < l->l1 && i < lines.size(); ++i) {
      float top = l->y + lines[i].top - t0;
      bool over = !first && top + lines[i].height > across + kOverflowSlack;
      first = false;
      if (!over) continue;
      if (!best || top < best->first) best = {top, Resume{l->path, lines[i].start}};
      break;
    }
  }
  if (!best) return std::nullopt;
  return best->second;
}

}  // namespace

void Chains::build(const doc::Document& doc) {
  if (built) return;
  built = true;
  bool linked = std::any_of(doc.parts.begin(), doc.parts.end(), [](const auto& e) { return e.second.body.next; });
  if (!linked) return;
  chains = doc.text_box_chains();
  index.clear();
  for (size_t c = 0; c < chains.size(); ++c)
    for (size_t k = 0; k < chains[c].size(); ++k) index[chains[c][k]] = {c, k};
}

namespace textbox {

namespace {
std::vector<std::vector<Placed>> lay_chain(Ctx& ctx, size_t ci, size_t depth);
}  // namespace

uint32_t shown_story(Ctx& ctx, uint32_t part) {
  ctx.chains.build(*ctx.doc);
  auto it = ctx.chains.index.find(part);
  if (it == ctx.chains.index.end()) return part;
  const auto& chain = ctx.chains.chains[it->second.first];
  return chain.empty() ? part : chain.front();
}

std::vector<Placed> lay(Ctx& ctx, uint32_t part, const doc::Blocks& blocks, doc::TextVert vert, size_t depth,
                        float line_len) {
  if (vert != doc::TextVert::stacked)
    return layout_box(ctx, doc::StoryRef::part(part), blocks, {}, line_len, nullptr, depth + 1, FloatFrame::none())
        .items;
  // One character a line: every run spaced, at the narrowest line.
  doc::Blocks copy;
  copy.reserve(blocks.size());
  for (const auto& b : blocks) {
    const doc::Paragraph* p = b->para();
    if (!p) {
      copy.push_back(b);
      continue;
    }
    doc::Paragraph q = *p;
    q.restamp();
    for (auto& run : q.runs) run.props.spacing = kStackedSpacing;
    copy.push_back(doc::para_block(std::move(q)));
  }
  return layout_box(ctx, doc::StoryRef::part(part), copy, {}, place::kMinLineLength, nullptr, depth + 1,
                    FloatFrame::none())
      .items;
}

std::vector<Placed> box_items(Ctx& ctx, uint32_t part, const Rect& rect, size_t depth) {
  auto pit = ctx.doc->parts.find(part);
  const doc::TextBody body = pit == ctx.doc->parts.end() ? doc::TextBody{} : pit->second.body;
  auto [line_len, across] = place::box_frame(body, rect.w, rect.h);
  std::vector<Placed> items;
  ctx.chains.build(*ctx.doc);
  auto ix = ctx.chains.index.find(part);
  if (ix == ctx.chains.index.end()) {
    if (pit == ctx.doc->parts.end() || !ctx.boxes.enter(part)) return {};
    items = lay(ctx, part, pit->second.blocks, body.vert, depth, line_len);
    leave(ctx.boxes);
    if (!body.autoFit) items = fit_box(std::move(items), across);
  } else {
    auto [ci, pos] = ix->second;
    auto cached = ctx.chain_items.find(ci);
    if (cached == ctx.chain_items.end()) cached = ctx.chain_items.emplace(ci, lay_chain(ctx, ci, depth)).first;
    if (pos < cached->second.size()) items = cached->second[pos];
  }
  if (items.empty()) return items;
  float s = place::anchor_offset(body.anchor, across, content_extent(items));
  auto [mode, ox, oy] = place::box_turn(body, {rect.x, rect.y, rect.w, rect.h}, s);
  const doc::TextDirection dir = mode == 1   ? doc::TextDirection::down
                                 : mode == 2 ? doc::TextDirection::up
                                             : doc::TextDirection::horizontal;
  for (auto& it : items) it.turn(dir, ox, oy);
  return items;
}

namespace {

// Every box of chain `ci`, cut from one layout of its story per distinct
// line length and direction.
std::vector<std::vector<Placed>> lay_chain(Ctx& ctx, size_t ci, size_t depth) {
  const std::vector<uint32_t> chain = ctx.chains.chains[ci];
  std::vector<std::vector<Placed>> lists(chain.size());
  if (chain.empty() || !ctx.boxes.enter(chain.front())) return lists;
  auto sizes = ctx.doc->text_box_sizes(std::set<uint32_t>(chain.begin(), chain.end()));
  auto first = ctx.doc->parts.find(chain.front());
  const doc::Blocks story = first == ctx.doc->parts.end() ? doc::Blocks{} : first->second.blocks;
  const auto saved_counters = ctx.counters;
  const auto saved_equations = ctx.equations;
  std::optional<std::pair<decltype(ctx.counters), uint32_t>> after;
  std::vector<std::tuple<float, doc::TextVert, std::vector<Placed>>> layouts;
  std::optional<Resume> resume;
  bool exhausted = false;
  for (size_t k = 0; k < chain.size(); ++k) {
    if (exhausted) continue;
    auto pit = ctx.doc->parts.find(chain[k]);
    const doc::TextBody body = pit == ctx.doc->parts.end() ? doc::TextBody{} : pit->second.body;
    auto sz = sizes.find(chain[k]);
    auto [w, h] = sz == sizes.end() ? std::pair{0.0f, 0.0f} : sz->second;
    auto [line_len, across] = place::box_frame(body, w, h);
    auto found = std::find_if(layouts.begin(), layouts.end(),
                              [&](const auto& l) { return std::get<0>(l) == line_len && std::get<1>(l) == body.vert; });
    if (found == layouts.end()) {
      ctx.counters = saved_counters;
      ctx.equations = saved_equations;
      layouts.emplace_back(line_len, body.vert, lay(ctx, chain.front(), story, body.vert, depth, line_len));
      if (!after) after = {ctx.counters, ctx.equations};
      found = layouts.end() - 1;
    }
    const auto& laid = std::get<2>(*found);
    std::vector<Placed> items;
    if (!resume) {
      items = laid;
    } else if (auto rest = from_resume(laid, *resume)) {
      items = std::move(*rest);
    } else {
      exhausted = true;
      continue;
    }
    resume = overflow(items, across);
    if (!resume) exhausted = true;
    lists[k] = fit_box(std::move(items), across);
  }
  leave(ctx.boxes);
  if (after) {
    ctx.counters = after->first;
    ctx.equations = after->second;
  }
  return lists;
}

}  // namespace

}  // namespace textbox

}  // namespace folimo::layout
