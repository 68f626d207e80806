// Field ranges, stray field marks, moving past field ends, and bookmarks.
#include "doc/fields.h"

#include <algorithm>

#include "doc/anchors.h"

namespace folimo::doc {

namespace fields {

void scan(StoryRef story, const Blocks& blocks, std::vector<uint32_t>& prefix, size_t depth, Scan& out) {
  if (depth > kMaxNesting) return;
  struct Open {
    std::string instr;
    bool locked;
    Pos at;
  };
  std::vector<Open> open;
  for (uint32_t i = 0; i < blocks.size(); ++i) {
    prefix.push_back(i);
    if (const Table* t = blocks[i]->table()) {
      for (uint32_t r = 0; r < t->rows.size(); ++r)
        for (uint32_t c = 0; c < t->rows[r].cells.size(); ++c) {
          prefix.push_back(r);
          prefix.push_back(c);
          scan(story, t->rows[r].cells[c].blocks, prefix, depth + 1, out);
          prefix.resize(prefix.size() - 2);
        }
    } else {
      each_anchor(*blocks[i]->para(), [&](size_t off, const InlineObject& o) {
        if (auto* s = o.as<obj::FieldStart>()) {
          open.push_back({s->instr, s->locked, Pos{story, Path(prefix), off}});
        } else if (o.is<obj::FieldEnd>()) {
          if (open.empty()) {
            out.stray.emplace_back(Path(prefix), off);
            return;
          }
          Open f = std::move(open.back());
          open.pop_back();
          out.ranges.push_back(
              {std::move(f.instr), std::move(f.at), Pos{story, Path(prefix), off}, open.size(), f.locked});
        }
      });
    }
    prefix.pop_back();
  }
  for (auto& f : open) out.stray.emplace_back(std::move(f.at.path), f.at.off);
}

Scan scan_story(StoryRef story, const Blocks& blocks) {
  Scan out;
  std::vector<uint32_t> prefix;
  scan(story, blocks, prefix, 0, out);
  std::stable_sort(out.ranges.begin(), out.ranges.end(), [](const FieldRange& a, const FieldRange& b) {
    return std::tie(a.start.path, a.start.off) < std::tie(b.start.path, b.start.off);
  });
  return out;
}

}  // namespace fields

namespace {
template <class F>
void each_story(const Document& d, F&& f) {
  f(StoryRef::body(), d.body);
  for (const auto& [n, part] : d.parts) f(StoryRef::part(n), part.blocks);
}
}  // namespace

std::vector<fields::FieldRange> Document::field_ranges(StoryRef s) const {
  const Blocks* blocks = story(s);
  if (!blocks) return {};
  return fields::scan_story(s, *blocks).ranges;
}

bool Document::has_unbalanced_field_ranges() const {
  bool any = false;
  each_story(*this, [&](StoryRef s, const Blocks& blocks) {
    if (!any) any = !fields::scan_story(s, blocks).stray.empty();
  });
  return any;
}

uint64_t Document::balance_field_ranges() {
  std::vector<std::pair<StoryRef, std::vector<std::pair<Path, uint64_t>>>> work;
  each_story(*this, [&](StoryRef s, const Blocks& blocks) {
    auto stray = fields::scan_story(s, blocks).stray;
    if (!stray.empty()) work.emplace_back(s, std::move(stray));
  });
  uint64_t removed = 0;
  for (auto& [s, stray] : work) {
    std::sort(stray.begin(), stray.end());
    // Last first, so a removal never moves a mark still to be removed.
    for (auto it = stray.rbegin(); it != stray.rend(); ++it) {
      auto list = container_mut(s, it->first);
      if (!list || it->first.last() >= (*list)->size()) continue;
      Paragraph* p = block_mut((**list)[it->first.last()]).para();
      if (p && p->delete_(size_t(it->second), size_t(it->second) + kAnchorLen)) ++removed;
    }
  }
  return removed;
}

Pos Document::past_field_ends(const Pos& p) const {
  const Paragraph* para = this->para(p.story, p.path);
  if (!para) return p;
  Pos out = p;
  while (true) {
    const InlineObject* o = para->object_at(size_t(out.off));
    if (!o || !o->is<obj::FieldEnd>()) break;
    out.off += kAnchorLen;
  }
  return out;
}

std::vector<std::pair<std::string, Pos>> Document::bookmarks() const {
  std::vector<std::pair<std::string, Pos>> out;
  std::vector<Path> paths;
  std::vector<uint32_t> prefix;
  walk(body, prefix, paths, 0);
  for (const auto& path : paths) {
    const Paragraph* p = para(StoryRef::body(), path);
    if (!p) continue;
    each_anchor(*p, [&](size_t off, const InlineObject& o) {
      if (auto* b = o.as<obj::BookmarkStart>()) out.emplace_back(b->name, Pos{StoryRef::body(), path, off});
    });
  }
  return out;
}

}  // namespace folimo::doc
