// Text-box stories: collecting and adopting the parts content needs, their
// sizes and anchors, linked chains, and removing boxes nothing shows.
#include "doc/textbox.h"

#include <algorithm>

#include "doc/anchors.h"

namespace folimo::doc {

namespace {

void each_para_of(const Blocks& blocks, const std::function<void(const Paragraph&)>& f) {
  for (const auto& b : blocks) edit::each_para(*b, f);
}

const Part* text_box(const std::map<uint32_t, Part>& parts, uint32_t n) {
  auto it = parts.find(n);
  return it != parts.end() && it->second.kind == PartKind::textBox ? &it->second : nullptr;
}

bool shows(const InlineObject& o, uint32_t n) {
  auto boxes = o.text_boxes();
  return std::find(boxes.begin(), boxes.end(), n) != boxes.end();
}

void adopt(Document& d, Blocks& blocks, const std::map<uint32_t, Part>& source, size_t depth, size_t& budget) {
  for (auto& slot : blocks) {
    bool any = false;
    edit::each_para(*slot, [&](const Paragraph& p) {
      for (const auto& o : p.objects) any = any || !o.text_boxes().empty();
    });
    if (!any) continue;
    edit::each_para_mut(block_mut(slot), [&](Paragraph& p) {
      bool visited = false;
      for (auto& o : p.objects)
        each_text_box_ref(o, [&](std::optional<uint32_t>& ref) {
          visited = true;
          uint32_t n = *ref;
          ref.reset();
          if (depth >= kMaxAdoptDepth || budget == 0) return;
          auto it = source.find(n);
          const Part* src = it != source.end() ? &it->second : text_box(d.parts, n);
          if (!src) return;
          --budget;
          TextBody body = src->body;
          body.next.reset();
          Blocks copies = deep_copy(src->blocks);
          if (has_text_box_refs(copies)) adopt(d, copies, source, depth + 1, budget);
          auto added = d.try_add_part(PartKind::textBox, std::move(copies));
          if (!added) return;
          d.parts[*added].body = body;
          ref = *added;
        });
      if (visited) p.restamp();
    });
  }
}

}  // namespace

bool has_text_box_refs(const Blocks& blocks) {
  bool any = false;
  each_para_of(blocks, [&](const Paragraph& p) {
    for (const auto& o : p.objects) any = any || !o.text_boxes().empty();
  });
  return any;
}

Blocks deep_copy(const Blocks& blocks) {
  Blocks out;
  out.reserve(blocks.size());
  for (const auto& b : blocks) out.push_back(BlockRef::make(*b));
  std::vector<Blocks*> lists{&out};
  while (!lists.empty()) {
    Blocks* list = lists.back();
    lists.pop_back();
    for (auto& slot : *list) {
      if (!slot->table()) continue;
      for (auto& row : slot.make_mut().table()->rows)
        for (auto& cell : row.cells) {
          for (auto& cb : cell.blocks) cb = BlockRef::make(*cb);
          lists.push_back(&cell.blocks);
        }
    }
  }
  return out;
}

std::map<uint32_t, Part> Document::text_box_parts(const Blocks& blocks) const {
  std::map<uint32_t, Part> out;
  std::vector<uint32_t> work;
  auto gather = [&](const Paragraph& p) {
    for (const auto& o : p.objects)
      for (uint32_t n : o.text_boxes()) work.push_back(n);
  };
  each_para_of(blocks, gather);
  while (!work.empty()) {
    uint32_t n = work.back();
    work.pop_back();
    if (out.count(n)) continue;
    const Part* part = text_box(parts, n);
    if (!part) continue;
    each_para_of(part->blocks, gather);
    out.emplace(n, *part);
  }
  return out;
}

void Document::adopt_text_boxes(Blocks& blocks, const std::map<uint32_t, Part>& source) {
  if (!has_text_box_refs(blocks)) return;
  size_t budget = kMaxAdoptions;
  adopt(*this, blocks, source, 0, budget);
}

std::map<uint32_t, std::pair<float, float>> Document::text_box_sizes(const std::set<uint32_t>& wanted) const {
  std::map<uint32_t, std::pair<float, float>> out;
  auto take = [&](const InlineObject& o, float w, float h) {
    auto* s = o.as<obj::Shape>();
    if (s && s->story && wanted.count(*s->story)) out.emplace(*s->story, std::pair{w, h});
  };
  auto visit = [&](const Paragraph& p) {
    for (const auto& o : p.objects) {
      if (auto* s = o.as<obj::Shape>()) {
        take(o, s->w, s->h);
      } else if (auto* g = o.as<obj::Group>()) {
        for (const auto& [r, member] : o.group_rects(0, 0, g->w, g->h)) take(*member, r[2], r[3]);
      }
    }
  };
  auto story_blocks = [&](const Blocks& blocks) {
    for (const auto& b : blocks) {
      if (const Paragraph* p = b->para()) {
        visit(*p);
        continue;
      }
      std::vector<const Block*> stack;
      auto push_cells = [&](const Table& t) {
        for (const auto& row : t.rows)
          for (const auto& cell : row.cells)
            for (const auto& cb : cell.blocks) stack.push_back(&*cb);
      };
      push_cells(*b->table());
      while (!stack.empty()) {
        const Block* cur = stack.back();
        stack.pop_back();
        if (const Paragraph* p = cur->para())
          visit(*p);
        else
          push_cells(*cur->table());
      }
    }
  };
  story_blocks(body);
  for (const auto& [n, part] : parts) story_blocks(part.blocks);
  return out;
}

std::optional<Pos> Document::text_box_anchor(uint32_t n) const {
  auto search = [&](StoryRef s) -> std::optional<Pos> {
    for (const auto& path : para_paths(s)) {
      const Paragraph* p = para(s, path);
      if (!p) continue;
      std::optional<size_t> found;
      each_anchor(*p, [&](size_t off, const InlineObject& o) {
        if (!found && shows(o, n)) found = off;
      });
      if (found) return Pos{s, path, *found + kAnchorLen};
    }
    return std::nullopt;
  };
  if (auto p = search(StoryRef::body())) return p;
  for (const auto& [k, part] : parts)
    if (k != n)
      if (auto p = search(StoryRef::part(k))) return p;
  return std::nullopt;
}

std::vector<std::vector<uint32_t>> Document::text_box_chains() const {
  std::map<uint32_t, uint32_t> pred;
  for (const auto& [n, part] : parts)
    if (part.kind == PartKind::textBox && part.body.next && *part.body.next != n && text_box(parts, *part.body.next))
      pred.emplace(*part.body.next, n);
  std::vector<std::vector<uint32_t>> chains;
  for (const auto& [n, part] : parts) {
    if (part.kind != PartKind::textBox || pred.count(n) || !part.body.next) continue;
    auto it = pred.find(*part.body.next);
    if (it == pred.end() || it->second != n) continue;
    std::vector<uint32_t> chain{n};
    uint32_t cur = n;
    while (chain.size() < kMaxBoxChain) {
      const Part* p = text_box(parts, cur);
      if (!p || !p->body.next) break;
      uint32_t next = *p->body.next;
      auto pr = pred.find(next);
      if (!text_box(parts, next) || pr == pred.end() || pr->second != cur ||
          std::find(chain.begin(), chain.end(), next) != chain.end())
        break;
      chain.push_back(next);
      cur = next;
    }
    chains.push_back(std::move(chain));
  }
  return chains;
}

std::optional<std::vector<uint32_t>> Document::text_box_chain(uint32_t n) const {
  for (auto& c : text_box_chains())
    if (std::find(c.begin(), c.end(), n) != c.end()) return std::move(c);
  return std::nullopt;
}

uint64_t Document::prune_text_boxes() {
  if (std::none_of(parts.begin(), parts.end(), [](const auto& e) { return e.second.kind == PartKind::textBox; }))
    return 0;
  std::vector<StoryRef> roots{StoryRef::body()};
  for (const auto& [n, part] : parts)
    if (part.kind != PartKind::textBox) roots.push_back(StoryRef::part(n));
  RefRule boxes = [](const InlineObject& o) {
    std::vector<std::pair<uint32_t, std::vector<PartKind>>> out;
    for (uint32_t n : o.text_boxes()) out.push_back({n, {PartKind::textBox}});
    return out;
  };
  auto kept = reachable(roots, boxes);
  std::set<StoryRef> shown(kept.begin(), kept.end());
  uint64_t removed = 0;
  for (auto it = parts.begin(); it != parts.end();) {
    if (it->second.kind == PartKind::textBox && !shown.count(StoryRef::part(it->first))) {
      it = parts.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  if (removed)
    for (auto& [n, part] : parts)
      if (part.body.next && !parts.count(*part.body.next)) part.body.next.reset();
  return removed;
}

std::vector<uint32_t> Document::notes_in_text_box(uint32_t n, BoxBudget& budget) const {
  std::vector<uint32_t> ids;
  const Part* part = text_box(parts, n);
  if (!part || !budget.enter(n)) return ids;
  each_para_of(part->blocks, [&](const Paragraph& p) {
    walk_objects(p, budget, [&](const Paragraph& q, size_t k) {
      if (auto* r = q.objects[k].as<obj::NoteRef>()) ids.push_back(r->id);
      return true;
    });
  });
  budget.stack.pop_back();
  return ids;
}

}  // namespace folimo::doc
