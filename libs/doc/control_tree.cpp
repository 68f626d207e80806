#include "doc/control_tree.h"

#include <algorithm>

namespace folimo::doc {

bool has_control_marks(const Paragraph& p) {
  for (const auto& o : p.objects)
    if (o.is<obj::ControlStart>() || o.is<obj::ControlEnd>()) return true;
  return false;
}

std::vector<ControlEvent> control_events(const Blocks& blocks) {
  using K = ControlEvent::Kind;
  std::vector<ControlEvent> ev;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = *blocks[i];
    if (const Table* t = b.table()) {
      for (const auto& c : t->controls.open) ev.push_back({K::BlockOpen, i, std::nullopt, &c});
      uint32_t n = std::min(t->controls.close, kMaxCloseEvents);
      for (uint32_t k = 0; k < n; ++k) ev.push_back({K::Close, i, std::nullopt, nullptr});
      continue;
    }
    const Paragraph& p = *b.para();
    if (!has_control_marks(p)) continue;
    std::string_view s(p.text);
    size_t k = 0;
    for (size_t a = s.find(kAnchor); a != std::string_view::npos; a = s.find(kAnchor, a + kAnchorLen), ++k) {
      if (k >= p.objects.size()) break;
      if (auto* cs = p.objects[k].as<obj::ControlStart>())
        ev.push_back({K::Open, i, a, &cs->control});
      else if (p.objects[k].is<obj::ControlEnd>())
        ev.push_back({K::Close, i, a, nullptr});
    }
  }
  return ev;
}

std::pair<std::vector<ControlPair>, std::vector<size_t>> pair_events(const std::vector<ControlEvent>& events) {
  std::vector<ControlPair> pairs;
  std::vector<size_t> unmatched, stack;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind != ControlEvent::Kind::Close) {
      stack.push_back(i);
      continue;
    }
    if (stack.empty()) {
      unmatched.push_back(i);
      continue;
    }
    size_t o = stack.back();
    stack.pop_back();
    pairs.push_back({o, i, stack.size()});
  }
  unmatched.insert(unmatched.end(), stack.begin(), stack.end());
  std::sort(unmatched.begin(), unmatched.end());
  return {std::move(pairs), std::move(unmatched)};
}

namespace {
template <class F>
void each_cell(const Blocks& blocks, const std::vector<uint32_t>& prefix, F&& f) {
  for (uint32_t b = 0; b < blocks.size(); ++b) {
    const Table* t = blocks[b]->table();
    if (!t) continue;
    for (uint32_t r = 0; r < t->rows.size(); ++r)
      for (uint32_t c = 0; c < t->rows[r].cells.size(); ++c) {
        auto p = prefix;
        p.insert(p.end(), {b, r, c});
        f(t->rows[r].cells[c].blocks, p);
      }
  }
}
Path path_of(const std::vector<uint32_t>& prefix, size_t block) {
  auto v = prefix;
  v.push_back(uint32_t(block));
  return Path(std::move(v));
}
}  // namespace

void scan(StoryRef story, const Blocks& blocks, const std::vector<uint32_t>& prefix, size_t depth,
          std::vector<ControlRange>& out) {
  if (depth > kMaxNesting) return;
  auto ev = control_events(blocks);
  if (!ev.empty()) {
    auto [pairs, _] = pair_events(ev);
    for (const auto& pr : pairs) {
      const auto& o = ev[pr.open];
      const auto& c = ev[pr.close];
      if (o.kind != ControlEvent::Kind::Open || !c.off) continue;
      out.push_back({*o.control, Pos{story, path_of(prefix, o.block), *o.off},
                     Pos{story, path_of(prefix, c.block), *c.off}, pr.depth});
    }
  }
  each_cell(blocks, prefix,
            [&](const Blocks& cb, const std::vector<uint32_t>& p) { scan(story, cb, p, depth + 1, out); });
}

void orphans(const Blocks& blocks, const std::vector<uint32_t>& prefix, size_t depth,
             std::vector<std::pair<Path, size_t>>& marks, std::vector<std::tuple<Path, size_t, bool>>& wraps) {
  if (depth > kMaxNesting) return;
  auto ev = control_events(blocks);
  if (!ev.empty()) {
    auto [_, unmatched] = pair_events(ev);
    for (size_t i : unmatched) {
      const auto& e = ev[i];
      Path p = path_of(prefix, e.block);
      if (e.off)
        marks.emplace_back(std::move(p), *e.off);
      else if (e.kind == ControlEvent::Kind::Close)
        wraps.emplace_back(std::move(p), 0, false);
      else {
        size_t k = 0;
        for (size_t j = 0; j < i; ++j)
          if (ev[j].kind == ControlEvent::Kind::BlockOpen && ev[j].block == e.block) ++k;
        wraps.emplace_back(std::move(p), k, true);
      }
    }
  }
  each_cell(blocks, prefix,
            [&](const Blocks& cb, const std::vector<uint32_t>& p) { orphans(cb, p, depth + 1, marks, wraps); });
}

namespace {
void walk_controls_at(const Blocks& blocks, size_t depth, const std::function<void(const ContentControl&)>& visit) {
  if (depth > kMaxNesting) return;
  for (const auto& b : blocks) {
    if (const Table* t = b->table()) {
      for (const auto& c : t->controls.open) visit(c);
      for (const auto& row : t->rows) {
        for (const auto& c : row.controls.open) visit(c);
        for (const auto& cell : row.cells) {
          for (const auto& c : cell.controls.open) visit(c);
          walk_controls_at(cell.blocks, depth + 1, visit);
        }
      }
    } else {
      for (const auto& o : b->para()->objects)
        if (auto* cs = o.as<obj::ControlStart>()) visit(cs->control);
    }
  }
}
}  // namespace

void walk_controls(const Blocks& blocks, const std::function<void(const ContentControl&)>& visit) {
  walk_controls_at(blocks, 0, visit);
}

void balance_blocks(Blocks& blocks) {
  std::vector<std::pair<Path, size_t>> marks;
  std::vector<std::tuple<Path, size_t, bool>> wraps;
  orphans(blocks, {}, 0, marks, wraps);
  if (marks.empty() && wraps.empty()) return;
  Document scratch = Document::make();
  scratch.body = blocks;
  if (scratch.remove_orphans(StoryRef::body(), std::move(marks), std::move(wraps)) > 0) blocks = scratch.body;
}

uint64_t Document::remove_orphans(StoryRef s, std::vector<std::pair<Path, size_t>> marks,
                                  std::vector<std::tuple<Path, size_t, bool>> wraps) {
  uint64_t n = 0;
  std::sort(marks.begin(), marks.end());
  for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
    auto p = para_mut(s, it->first);
    if (p && (*p)->delete_(it->second, it->second + kAnchorLen)) ++n;
  }
  std::stable_sort(wraps.begin(), wraps.end(), [](const auto& a, const auto& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    return std::get<1>(a) > std::get<1>(b);
  });
  for (const auto& [path, idx, opening] : wraps) {
    auto t = table_mut(s, path);
    if (!t) continue;
    auto& w = (*t)->controls;
    if (opening && idx < w.open.size()) {
      w.open.erase(w.open.begin() + long(idx));
      ++n;
    } else if (!opening && w.close > 0) {
      --w.close;
      ++n;
    }
  }
  return n;
}

// ---- Queries ----

std::vector<StoryRef> Document::control_stories() const {
  std::vector<StoryRef> out{StoryRef::body()};
  for (const auto& [n, _] : parts) out.push_back(StoryRef::part(n));
  return out;
}

std::vector<ControlRange> Document::control_ranges(StoryRef s) const {
  std::vector<ControlRange> out;
  if (const Blocks* b = story(s)) scan(s, *b, {}, 0, out);
  return out;
}

bool Document::story_has_controls(StoryRef s) const {
  const Blocks* b = story(s);
  if (!b) return false;
  bool found = false;
  for (const auto& blk : *b)
    edit::each_para(*blk, [&](const Paragraph& p) {
      if (!found)
        for (const auto& o : p.objects) found |= o.is<obj::ControlStart>();
    });
  return found;
}

std::optional<ControlRange> Document::control_at(const Pos& pos) const {
  const Paragraph* p = para(pos.story, pos.path);
  if (!p) return std::nullopt;
  if (!has_control_marks(*p) && !story_has_controls(pos.story)) return std::nullopt;
  std::optional<ControlRange> best;
  for (auto& r : control_ranges(pos.story)) {
    auto cs = r.content_start();
    bool inside = std::tie(cs.path, cs.off) <= std::tie(pos.path, pos.off) &&
                  std::tie(pos.path, pos.off) <= std::tie(r.end.path, r.end.off);
    if (!inside) continue;
    if (!best || std::tie(best->start.path, best->start.off) <= std::tie(r.start.path, r.start.off))
      best = std::move(r);
  }
  return best;
}

ContentControl* Document::control_mut(const Pos& pos) {
  auto p = para_mut(pos.story, pos.path);
  if (!p) return nullptr;
  (*p)->restamp();
  InlineObject* o = (*p)->object_at_mut(size_t(pos.off));
  auto* cs = o ? o->as<obj::ControlStart>() : nullptr;
  return cs ? &cs->control : nullptr;
}

std::string Document::control_text(const ControlRange& r) const {
  std::string out;
  Pos cs = r.content_start();
  for (const auto& path : paths_between(cs, r.end)) {
    const Paragraph* p = para(r.start.story, path);
    if (!p) continue;
    if (!out.empty()) out += '\n';
    size_t from = path == cs.path ? size_t(cs.off) : 0;
    size_t to = path == r.end.path ? size_t(r.end.off) : p->text.size();
    if (from >= to || to > p->text.size()) continue;
    auto boundary = [&](size_t i) { return i == p->text.size() || (uint8_t(p->text[i]) & 0xC0) != 0x80; };
    if (!boundary(from) || !boundary(to)) continue;
    std::string_view s(p->text);
    size_t k = p->anchors_before(from);
    for (size_t i = from; i < to;) {
      if (s.compare(i, kAnchorLen, kAnchor) == 0 && i + kAnchorLen <= to) {
        if (k < p->objects.size()) out.append(p->objects[k].plain_text());
        ++k;
        i += kAnchorLen;
      } else {
        out += s[i];
        ++i;
      }
    }
  }
  return out;
}

Pos Document::typing_pos(const Pos& pos) const {
  const Paragraph* p = para(pos.story, pos.path);
  if (!p) return pos;
  auto block_start = [&](size_t off) {
    const InlineObject* o = p->object_at(off);
    auto* cs = o ? o->as<obj::ControlStart>() : nullptr;
    return cs && cs->control.block;
  };
  size_t off = size_t(pos.off);
  if (off % kAnchorLen == 0 && off <= p->text.size()) {
    bool all_before = true;
    for (size_t i = 0; i < off && all_before; i += kAnchorLen) all_before = block_start(i);
    if (all_before && block_start(off)) {
      while (block_start(off)) off += kAnchorLen;
      return Pos{pos.story, pos.path, off};
    }
  }
  if (off == p->text.size() && off >= kAnchorLen) {
    const InlineObject* o = p->object_at(off - kAnchorLen);
    if (o && o->is<obj::ControlEnd>()) {
      auto ranges = control_ranges(pos.story);
      while (off >= kAnchorLen) {
        size_t slot = off - kAnchorLen;
        const InlineObject* e = p->object_at(slot);
        if (!e || !e->is<obj::ControlEnd>()) break;
        bool closes_block = std::any_of(ranges.begin(), ranges.end(), [&](const ControlRange& r) {
          return r.control.block && r.end.path == pos.path && r.end.off == slot;
        });
        if (!closes_block) break;
        off = slot;
      }
      return Pos{pos.story, pos.path, off};
    }
  }
  return pos;
}

uint64_t Document::fillable_controls() const {
  uint64_t n = 0;
  for (auto s : control_stories())
    for (const auto& r : control_ranges(s)) n += r.control.fillable();
  return n;
}

}  // namespace folimo::doc
