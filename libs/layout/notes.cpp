#include "layout/notes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "layout/box.h"
#include "layout/builder.h"
#include "layout/floats.h"
#include "layout/model.h"
#include "layout/wrap.h"

namespace folimo::layout {

namespace {

constexpr float kTol = 0.01f;
// Length of the separator rule drawn when the document has no separator story.
constexpr float kSeparatorLength = 144;
// Where that rule sits below the top of the note area.
constexpr float kSeparatorRuleY = 6;
// Space an endnote separator rule takes: above it, then below it.
constexpr float kEndnoteRuleAbove = 12;
constexpr float kEndnoteRuleBelow = 8;
constexpr size_t kMaxEndnoteAttempts = 9999;

// The note's own top-level lines, unturned: where it may be cut.
bool own_lines(const Lines& l, uint32_t part) {
  return l.story == doc::StoryRef::part(part) && l.path.size() == 1 && l.turn == doc::TextDirection::horizontal &&
         l.para;
}

void append_moved(std::vector<Placed>& out, const std::vector<Placed>& items, float dx, float dy) {
  for (const auto& it : items) {
    out.push_back(it);
    out.back().translate(dx, dy);
  }
}

// The largest cut not above `limit`.
std::optional<float> cut_below(const std::vector<float>& cuts, float limit) {
  std::optional<float> out;
  for (float c : cuts)
    if (c <= limit) out = c;
  return out;
}

// A footnote or endnote story laid out at `width`; none for a missing part,
// or, with `footnotes_only`, for a part of another kind.
std::optional<NoteBox> note_box(Ctx& ctx, uint32_t id, float width, bool footnotes_only) {
  auto it = ctx.doc->parts.find(id);
  if (it == ctx.doc->parts.end()) return std::nullopt;
  if (footnotes_only && it->second.kind != doc::PartKind::footnote) return std::nullopt;
  BoxLayout box =
      layout_box(ctx, doc::StoryRef::part(id), it->second.blocks, {}, width, nullptr, 0, FloatFrame::none());
  return NoteBox{std::move(box.items), id, box.height, false};
}

uint32_t bump(uint32_t v) { return v == std::numeric_limits<uint32_t>::max() ? v : v + 1; }

}  // namespace

Placed note_rule(float x0, float x1, float y) {
  Rule r;
  r.x0 = x0;
  r.x1 = x1;
  r.y0 = r.y1 = y;
  r.border.style = doc::BorderStyle::single;
  r.border.width = 0.5f;
  return Placed{r};
}

std::vector<float> NoteBox::cuts() const {
  std::vector<std::pair<float, float>> forbidden;
  std::vector<float> candidates;
  std::optional<float> max_top;
  for (const auto& it : items) {
    if (const auto* l = std::get_if<Lines>(&it.v); l && own_lines(*l, part)) {
      const auto& lines = l->para->lines;
      if (l->l0 >= lines.size()) continue;
      float t0 = lines[l->l0].top;
      for (size_t i = l->l0; i < l->l1 && i < lines.size(); ++i) {
        float top = lines[i].top + l->y - t0;
        candidates.push_back(top + lines[i].height);
        max_top = max_top ? std::max(*max_top, top) : top;
      }
      continue;
    }
    if (std::holds_alternative<Fill>(it.v) || std::holds_alternative<Rule>(it.v)) continue;
    forbidden.push_back(v_span(it));
  }
  std::vector<float> out;
  if (!max_top) return out;
  for (float c : candidates) {
    if (!(c > kTol) || !(c <= *max_top + kTol)) continue;
    bool inside = std::any_of(forbidden.begin(), forbidden.end(),
                              [&](auto s) { return s.first < c - kTol && c + kTol < s.second; });
    if (!inside) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end());
  std::vector<float> kept;
  for (float c : out)
    if (kept.empty() || !(c - kept.back() <= kTol)) kept.push_back(c);
  return kept;
}

std::pair<NoteBox, NoteBox> NoteBox::split(float at) && {
  NoteBox first{{}, part, at, continued};
  NoteBox second{{}, part, 0, true};
  for (auto& it : items) {
    auto [top, bottom] = v_span(it);
    if (bottom <= at + kTol) {
      first.items.push_back(std::move(it));
      continue;
    }
    if (top >= at - kTol) {
      second.items.push_back(std::move(it));
      continue;
    }
    if (const auto* l = std::get_if<Lines>(&it.v); l && l->para && l->l0 < l->para->lines.size()) {
      const auto& lines = l->para->lines;
      float t0 = lines[l->l0].top;
      size_t end = std::min(l->l1, lines.size()), j = l->l0;
      while (j < end && !(lines[j].top + l->y - t0 + lines[j].height > at + kTol)) ++j;
      if (j > l->l0) {
        Placed a = it;
        std::get<Lines>(a.v).l1 = j;
        first.items.push_back(std::move(a));
      }
      if (j < end) {
        Placed b = it;
        auto& bl = std::get<Lines>(b.v);
        bl.l0 = j;
        bl.y = l->y + lines[j].top - t0;
        second.items.push_back(std::move(b));
      }
    } else if (const auto* f = std::get_if<Fill>(&it.v)) {
      Placed a = it, b = it;
      Rect& ar = std::get<Fill>(a.v).rect;
      Rect& br = std::get<Fill>(b.v).rect;
      ar.h = std::max(at - f->rect.y, 0.0f);
      br.y = std::isfinite(at) ? at : 0.0f;
      br.h = std::max(f->rect.y + f->rect.h - at, 0.0f);
      first.items.push_back(std::move(a));
      second.items.push_back(std::move(b));
    } else if (const auto* r = std::get_if<Rule>(&it.v)) {
      Placed a = it, b = it;
      Rule& ar = std::get<Rule>(a.v);
      Rule& br = std::get<Rule>(b.v);
      ar.y0 = std::min(r->y0, at);
      ar.y1 = std::min(r->y1, at);
      br.y0 = std::max(r->y0, at);
      br.y1 = std::max(r->y1, at);
      first.items.push_back(std::move(a));
      second.items.push_back(std::move(b));
    } else {
      first.items.push_back(std::move(it));
    }
  }
  // The remainder moves up so that its first line starts at its top.
  std::optional<float> s;
  for (const auto& it : second.items)
    if (std::holds_alternative<Lines>(it.v)) {
      float t = v_span(it).first;
      s = s ? std::min(*s, t) : t;
    }
  float shift = !s ? at : std::isnan(at) ? *s : std::max(*s, at);
  for (auto& it : second.items) {
    it.translate(0, -shift);
    if (auto* f = std::get_if<Fill>(&it.v); f && f->rect.y < 0) {
      f->rect.h = std::max(f->rect.h + f->rect.y, 0.0f);
      f->rect.y = 0;
    }
  }
  second.height = std::max(height - shift, 0.0f);
  return {std::move(first), std::move(second)};
}

void PageBuilder::flush_notes() {
  if (page_notes.empty()) return;
  const bool cont = page_notes.front().continued;
  const auto& sep = note_seps.for_first(cont);
  const float sep_h = sep ? sep->height : kDefaultSepHeight;
  const float needed = notes_allowance();
  // The note area starts below the text of the page.
  float text_bottom = top;
  if (!pages.empty()) {
    const auto& items = pages.back().items;
    for (size_t i = body_start; i < items.size(); ++i) {
      const auto* l = std::get_if<Lines>(&items[i].v);
      const auto* c = std::get_if<Cell>(&items[i].v);
      if (!((l && l->story.is_body()) || (c && c->story.is_body()))) continue;
      float b = v_span(items[i]).second;
      if (std::isfinite(b)) text_bottom = std::max(text_bottom, b);
    }
  }
  const float start = std::max(bottom, text_bottom);
  const bool all = body_bottom - start + kTol >= needed;
  const float area =
      all ? (page_notes_beneath ? std::min(text_bottom, body_bottom - needed) : body_bottom - needed) : start;

  std::vector<NoteBox> notes = std::exchange(page_notes, {});
  float cursor = area + sep_h;
  std::vector<std::pair<const NoteBox*, float>> placed;
  std::optional<NoteBox> split_part;
  for (size_t k = 0; k < notes.size(); ++k) {
    NoteBox& n = notes[k];
    if (all || n.height <= body_bottom - cursor + kTol) {
      placed.emplace_back(&n, cursor);
      cursor += n.height;
      continue;
    }
    // The first note that does not fit is split or carried; the rest wait.
    const float room = body_bottom - cursor;
    const auto cuts = n.cuts();
    const float notice_h = note_seps.continuation_notice ? note_seps.continuation_notice->height : 0;
    std::optional<float> cut = cut_below(cuts, room - notice_h + kTol);
    if (!cut && k == 0 && !cuts.empty()) cut = cuts.front();
    if (cut) {
      auto [a, b] = std::move(n).split(*cut);
      split_part = std::move(a);
      placed.emplace_back(&*split_part, cursor);
      cursor += split_part->height;
      carried_notes.push_back(std::move(b));
    } else if (k > 0) {
      carried_notes.push_back(std::move(n));
    } else {
      placed.emplace_back(&n, cursor);
      cursor += n.height;
    }
    for (size_t r = k + 1; r < notes.size(); ++r) carried_notes.push_back(std::move(notes[r]));
    break;
  }
  if (pages.empty() || !section) return;
  auto& out = pages.back().items;
  const float x0 = section->marginLeft + section->gutter;
  if (sep)
    append_moved(out, sep->items, x0, area);
  else
    out.push_back(note_rule(x0, x0 + (cont ? text_width() : kSeparatorLength), area + kSeparatorRuleY));
  for (auto [n, y] : placed) append_moved(out, n->items, x0, y);
  if (split_part && note_seps.continuation_notice) append_moved(out, note_seps.continuation_notice->items, x0, cursor);
}

void table_notes(Ctx& ctx, PageBuilder& b, std::span<const Placed> items) {
  if (b.endless) return;
  std::vector<uint32_t> ids;
  for (const auto& it : items) {
    const auto* l = std::get_if<Lines>(&it.v);
    if (!l || !l->story.is_body() || !l->para) continue;
    const auto& lines = l->para->lines;
    if (l->l0 >= l->l1 || l->l1 > lines.size()) continue;
    // Note references are recorded by cluster.
    const size_t c0 = lines[l->l0].c0, c1 = lines[l->l1 - 1].c1;
    for (auto [cluster, id] : l->para->notes) {
      if (cluster < c0 || cluster >= c1 || std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
      if (std::any_of(b.page_notes.begin(), b.page_notes.end(), [&](const NoteBox& n) { return n.part == id; }))
        continue;
      ids.push_back(id);
    }
  }
  if (ids.empty()) return;
  const float before = b.notes_allowance();
  for (uint32_t id : ids)
    if (auto n = note_box(ctx, id, b.text_width(), true)) b.page_notes.push_back(std::move(*n));
  b.bottom -= b.notes_allowance() - before;
}

void place_endnotes(Ctx& ctx, PageBuilder& b, const std::vector<uint32_t>& ids, size_t block) {
  if (ids.empty() || b.endless) return;
  const float width = b.column_width();
  auto put = [&](const std::vector<Placed>& items, float h) {
    if (!b.pages.empty()) append_moved(b.pages.back().items, items, b.column_left(), b.y);
    b.y += h;
  };
  if (const auto& sep = ctx.doc->endnoteSeparators.separator) {
    SepBox box = sep_box(ctx, *sep, width);
    put(box.items, box.height);
  } else {
    b.y += kEndnoteRuleAbove;
    if (!b.pages.empty())
      b.pages.back().items.push_back(note_rule(b.column_left(), b.column_left() + kSeparatorLength, b.y));
    b.y += kEndnoteRuleBelow;
  }
  for (uint32_t id : ids) {
    auto box = note_box(ctx, id, width, false);
    if (!box) continue;
    NoteBox n = std::move(*box);
    for (size_t attempt = 0;; ++attempt) {
      const float room = b.bottom - b.y + kTol;
      if (n.height <= room || attempt > kMaxEndnoteAttempts) {
        put(n.items, n.height);
        break;
      }
      const auto cuts = n.cuts();
      const bool at_top = b.y <= b.top + kTol;
      std::optional<float> cut = cut_below(cuts, room);
      if (!cut && at_top && !cuts.empty()) cut = cuts.front();
      if (cut) {
        auto [first, rest] = std::move(n).split(*cut);
        put(first.items, first.height);
        b.advance(block, b.top);
        n = std::move(rest);
      } else if (!at_top) {
        b.advance(block, b.top);
      } else {
        put(n.items, n.height);
        break;
      }
    }
  }
}

NoteNumbering::NoteNumbering(const doc::Document& doc,
                             std::vector<std::pair<size_t, const doc::SectionProps*>> sections,
                             const std::unordered_map<uint32_t, size_t>* note_pages, bool remove_deletions)
    : doc_(doc), sections_(std::move(sections)), note_pages_(note_pages), remove_deletions_(remove_deletions) {}

bool NoteNumbering::visit(size_t block, const doc::Paragraph& p, size_t object) {
  if (flags_of_ != &p) {
    flags_ = left_out_objects(doc_, p, nullptr, true, remove_deletions_);
    flags_of_ = &p;
  }
  if (object < flags_.size() && flags_[object]) return false;
  const doc::obj::NoteRef* ref = object < p.objects.size() ? p.objects[object].as<doc::obj::NoteRef>() : nullptr;
  if (!ref || sections_.empty()) return true;
  while (cursor_ < sections_.size() && block > sections_[cursor_].first && cursor_ + 1 < sections_.size()) ++cursor_;
  const bool endnote = ref->kind == doc::NoteKind::endnote;
  KindState& st = kinds_[endnote ? 1 : 0];
  const doc::NoteOptions opts = doc_.note_options(*sections_[cursor_].second, endnote);
  std::optional<size_t> page;
  if (!endnote && note_pages_ && !note_pages_->empty())
    if (auto it = note_pages_->find(ref->id); it != note_pages_->end()) page = it->second;
  const bool restart =
      st.page_state == 2 || (opts.numRestart == doc::NoteRestart::eachSect && st.section != cursor_) ||
      (opts.numRestart == doc::NoteRestart::eachPage && page && !(st.page_state == 1 && st.page == *page));
  st.number = restart ? opts.numStart : bump(st.number);
  st.section = cursor_;
  st.page_state = page ? 1 : 0;
  st.page = page.value_or(0);
  st.sequence = bump(st.sequence);
  out_[ref->id] = fields::NoteNum{cursor_, st.number, st.sequence, opts.numFmt};
  return true;
}

}  // namespace folimo::layout
