// The primitive edits of the document tree and range formatting.
#include <algorithm>

#include "doc/control_tree.h"
#include "doc/document.h"

namespace folimo::doc {

namespace edit {

void each_para(const Block& b, const std::function<void(const Paragraph&)>& f) {
  std::vector<const Block*> stack{&b};
  while (!stack.empty()) {
    const Block* cur = stack.back();
    stack.pop_back();
    if (const Paragraph* p = cur->para()) {
      f(*p);
      continue;
    }
    const Table& t = *cur->table();
    for (auto r = t.rows.rbegin(); r != t.rows.rend(); ++r)
      for (auto c = r->cells.rbegin(); c != r->cells.rend(); ++c)
        for (auto bl = c->blocks.rbegin(); bl != c->blocks.rend(); ++bl) stack.push_back(&**bl);
  }
}

void each_para_mut(Block& b, const std::function<void(Paragraph&)>& f) {
  std::vector<Block*> stack{&b};
  while (!stack.empty()) {
    Block* cur = stack.back();
    stack.pop_back();
    if (Paragraph* p = cur->para()) {
      f(*p);
      continue;
    }
    Table& t = *cur->table();
    for (auto r = t.rows.rbegin(); r != t.rows.rend(); ++r)
      for (auto c = r->cells.rbegin(); c != r->cells.rend(); ++c)
        for (auto bl = c->blocks.rbegin(); bl != c->blocks.rend(); ++bl) stack.push_back(&block_mut(*bl));
  }
}

namespace {
bool para_uses(const Paragraph& p, std::string_view id) {
  if (p.props.style == id || p.mark.style == id) return true;
  return std::any_of(p.runs.begin(), p.runs.end(), [&](const Run& r) { return r.props.style == id; });
}
}  // namespace

bool uses_style(const Block& b, std::string_view id, size_t depth) {
  if (const Paragraph* p = b.para()) return para_uses(*p, id);
  if (depth >= kMaxNesting) return false;
  for (const auto& row : b.table()->rows)
    for (const auto& cell : row.cells)
      for (const auto& bl : cell.blocks)
        if (uses_style(*bl, id, depth + 1)) return true;
  return false;
}

uint64_t restyle_block(Block& b, std::string_view id, const std::optional<std::string>& rep, size_t depth) {
  if (Paragraph* p = b.para()) {
    bool changed = false;
    auto fix = [&](std::optional<std::string>& s) {
      if (s == id) {
        s = rep;
        changed = true;
      }
    };
    fix(p->props.style);
    fix(p->mark.style);
    for (auto& r : p->runs) fix(r.props.style);
    if (!changed) return 0;
    p->normalize();
    p->restamp();
    return 1;
  }
  if (depth >= kMaxNesting) return 0;
  uint64_t n = 0;
  for (auto& row : b.table()->rows)
    for (auto& cell : row.cells)
      for (auto& bl : cell.blocks)
        if (uses_style(*bl, id, depth + 1)) n += restyle_block(block_mut(bl), id, rep, depth + 1);
  return n;
}

}  // namespace edit

// ---- Primitive edits ----

std::expected<Pos, DocError> Document::insert_text(const Pos& at, std::string_view text, const CharProps& fmt) {
  auto p = para_mut(at.story, at.path);
  if (!p) return std::unexpected(p.error());
  auto n = (*p)->insert_text(size_t(at.off), text, fmt);
  if (!n) return std::unexpected(n.error());
  return Pos{at.story, at.path, at.off + *n};
}

std::expected<Pos, DocError> Document::insert_object(const Pos& at, InlineObject obj, const CharProps& fmt) {
  auto p = para_mut(at.story, at.path);
  if (!p) return std::unexpected(p.error());
  if (auto r = (*p)->insert_object(size_t(at.off), std::move(obj), fmt); !r) return std::unexpected(r.error());
  return Pos{at.story, at.path, at.off + kAnchorLen};
}

std::expected<Pos, DocError> Document::split_paragraph(const Pos& at) {
  auto p = para_mut(at.story, at.path);
  if (!p) return std::unexpected(p.error());
  auto second = (*p)->split_off(size_t(at.off));
  if (!second) return std::unexpected(second.error());
  Blocks* list = *container_mut(at.story, at.path);
  size_t idx = std::min<size_t>(size_t(at.path.last()) + 1, list->size());
  list->insert(list->begin() + long(idx), para_block(std::move(*second)));
  return Pos{at.story, at.path.with_last(at.path.last() + 1), 0};
}

std::expected<void, DocError> Document::insert_block(StoryRef s, const Path& p, Block b) {
  auto c = container_mut(s, p);
  if (!c) return std::unexpected(c.error());
  if (p.last() > (*c)->size()) return std::unexpected(DocError::no_para(p.text()));
  (*c)->insert((*c)->begin() + long(p.last()), BlockRef::make(std::move(b)));
  return {};
}

std::expected<Block, DocError> Document::remove_block(StoryRef s, const Path& p) {
  auto c = container_mut(s, p);
  if (!c) return std::unexpected(c.error());
  Blocks& list = **c;
  if (p.last() >= list.size()) return std::unexpected(DocError::no_para(p.text()));
  BlockRef taken = std::move(list[p.last()]);
  list.erase(list.begin() + long(p.last()));
  if (list.empty() || list.back()->table()) list.push_back(para_block(Paragraph()));
  if (taken.use_count() == 1) return std::move(taken.make_mut());
  return *taken;
}

void Document::normalize_runs() {
  auto norm = [](Blocks& list) {
    for (auto& b : list) edit::each_para_mut(block_mut(b), [](Paragraph& p) { p.normalize(); });
  };
  norm(body);
  for (auto& [n, part] : parts) norm(part.blocks);
}

namespace {
using Keep = std::vector<std::pair<Path, size_t>>;

std::vector<size_t> kept_in(const Keep& keep, const Path& p) {
  std::vector<size_t> out;
  for (const auto& [path, off] : keep)
    if (path == p) out.push_back(off);
  return out;
}

bool is_control_mark(const InlineObject* o) { return o && (o->is<obj::ControlStart>() || o->is<obj::ControlEnd>()); }
}  // namespace

std::expected<Pos, DocError> Document::delete_range(const Pos& a, const Pos& b) {
  auto [start, end] = edit::order(a, b);
  if (start == end) return start;
  if (start.story != end.story) return std::unexpected(DocError::other(std::string(kRangeSpansStories)));
  for (const Pos* e : {&start, &end}) {
    const Paragraph* p = para(e->story, e->path);
    if (!p) return std::unexpected(DocError::no_para(e->path.text()));
    if (e->off > p->text.size() || (e->off < p->text.size() && (uint8_t(p->text[e->off]) & 0xC0) == 0x80))
      return std::unexpected(DocError::not_boundary(size_t(e->off)));
  }
  const StoryRef story = start.story;

  // Control marks whose partner lies outside the range survive.
  Keep keep;
  auto between = paths_between(start, end);
  bool any_marks = std::any_of(between.begin(), between.end(), [&](const Path& p) {
    const Paragraph* pp = para(story, p);
    return pp && has_control_marks(*pp);
  });
  if (any_marks) {
    auto inside = [&](const Path& p, uint64_t off) {
      uint64_t after = off + kAnchorLen;
      return !(std::tie(p, off) < std::tie(start.path, start.off)) &&
             !(std::tie(end.path, end.off) < std::tie(p, after));
    };
    auto ranges = control_ranges(story);
    std::vector<std::pair<Path, uint64_t>> paired;
    for (const auto& r : ranges) {
      bool si = inside(r.start.path, r.start.off), ei = inside(r.end.path, r.end.off);
      if (si != ei) keep.emplace_back(si ? r.start.path : r.end.path, size_t(si ? r.start.off : r.end.off));
      paired.emplace_back(r.start.path, r.start.off);
      paired.emplace_back(r.end.path, r.end.off);
    }
    for (const auto& path : between) {
      const Paragraph* p = para(story, path);
      if (!p || !has_control_marks(*p)) continue;
      std::string_view s(p->text);
      for (size_t k = s.find(kAnchor); k != std::string_view::npos; k = s.find(kAnchor, k + kAnchorLen)) {
        if (!inside(path, k) || !is_control_mark(p->object_at(k))) continue;
        if (std::find(paired.begin(), paired.end(), std::pair<Path, uint64_t>{path, k}) != paired.end()) continue;
        // A mark paired with a table's wrap is kept; an unpaired one goes.
        const Blocks* list = container(story, path);
        if (!list) continue;
        auto ev = control_events(*list);
        auto [pairs, _] = pair_events(ev);
        for (const auto& pr : pairs) {
          const auto& o = ev[pr.open];
          const auto& c = ev[pr.close];
          bool mine_open = o.kind == ControlEvent::Kind::Open && o.block == path.last() && o.off == k;
          bool mine_close = c.off && c.block == path.last() && *c.off == k;
          if ((mine_open && !c.off) || (mine_close && o.kind == ControlEvent::Kind::BlockOpen))
            keep.emplace_back(path, k);
        }
      }
    }
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
  }

  auto delete_keeping = [&](const Path& path, size_t from, size_t to) -> std::expected<void, DocError> {
    auto p = para_mut(story, path);
    if (!p) return std::unexpected(p.error());
    return (*p)->delete_except(from, to, kept_in(keep, path));
  };

  if (start.path == end.path) {
    if (auto r = delete_keeping(start.path, size_t(start.off), size_t(end.off)); !r) return std::unexpected(r.error());
    return start;
  }

  auto same_list = [](const Path& x, const Path& y) {
    return x.size() == y.size() && std::equal(x.ix.begin(), x.ix.end() - 1, y.ix.begin());
  };
  if (same_list(start.path, end.path)) {
    size_t s = start.path.last(), e = end.path.last();
    // Kept marks of the blocks in between move to the join.
    std::vector<std::pair<InlineObject, CharProps>> carried;
    for (const auto& [path, off] : keep) {
      if (path == start.path || path == end.path) continue;
      const Paragraph* p = para(story, path);
      const InlineObject* o = p ? p->object_at(off) : nullptr;
      if (!o) continue;
      const CharProps* fmt = &p->mark;
      size_t rs = 0;
      for (const auto& r : p->runs) {
        if (rs + r.len > off) {
          fmt = &r.props;
          break;
        }
        rs += r.len;
      }
      carried.emplace_back(*o, *fmt);
    }
    auto sp = para_mut(story, start.path);
    if (!sp) return std::unexpected(sp.error());
    if (auto r = (*sp)->delete_except(size_t(start.off), (*sp)->text.size(), kept_in(keep, start.path)); !r)
      return std::unexpected(r.error());
    for (auto& [o, fmt] : carried)
      if (auto r = (*sp)->insert_object((*sp)->text.size(), std::move(o), fmt); !r) return std::unexpected(r.error());
    if (auto r = delete_keeping(end.path, 0, size_t(end.off)); !r) return std::unexpected(r.error());
    Paragraph tail = *para(story, end.path);
    Blocks* list = *container_mut(story, start.path);
    if (s < e && e < list->size()) list->erase(list->begin() + long(s) + 1, list->begin() + long(e) + 1);
    auto sp2 = para_mut(story, start.path);
    if (!sp2) return std::unexpected(sp2.error());
    (*sp2)->append(std::move(tail));
    return start;
  }

  // Different block lists: empty the paragraphs in between, last first.
  for (auto it = between.rbegin(); it != between.rend(); ++it) {
    const Paragraph* p = para(story, *it);
    if (!p) continue;
    size_t from = *it == start.path ? size_t(start.off) : 0;
    size_t to = *it == end.path ? size_t(end.off) : p->text.size();
    if (auto r = delete_keeping(*it, from, to); !r) return std::unexpected(r.error());
  }
  Blocks* top = story_mut(story);
  if (start.path.size() == 1 && end.path.size() > 1) {
    size_t from = start.path.last() + 1, to = end.path.ix[0];
    for (size_t i = to; i-- > from;)
      if (i < top->size() && (*top)[i]->table()) top->erase(top->begin() + long(i));
    return start;
  }
  if (start.path.size() > 1 && end.path.size() == 1) {
    size_t t = start.path.ix[0];
    auto paths = para_paths(story);
    auto first_in_t = std::find_if(paths.begin(), paths.end(), [&](const Path& p) { return p.ix[0] == t; });
    if (start.off == 0 && first_in_t != paths.end() && *first_in_t == start.path) {
      size_t e = end.path.last();
      size_t removed = 0;
      for (size_t i = e; i-- > t;)
        if (i < top->size() && (*top)[i]->table()) {
          top->erase(top->begin() + long(i));
          ++removed;
        }
      return delete_range(Pos{story, Path::top(uint32_t(t)), 0}, Pos{story, Path::top(uint32_t(e - removed)), 0});
    }
    return start;
  }
  return start;
}

// ---- Range formatting ----

std::expected<void, DocError> Document::format_range(const Pos& a, const Pos& b,
                                                     const std::function<void(CharProps&)>& change) {
  auto [start, end] = edit::order(a, b);
  for (const auto& path : paths_between(start, end)) {
    auto p = para_mut(start.story, path);
    if (!p) return std::unexpected(p.error());
    Paragraph& para = **p;
    size_t from = path == start.path ? size_t(start.off) : 0;
    size_t to = path == end.path ? size_t(end.off) : para.text.size();
    if (auto r = para.format(from, to, change); !r) return r;
    if (from == 0 && to == para.text.size()) {
      auto style = para.mark.style;
      change(para.mark);
      bool had_link = para.mark.link.has_value();
      para.mark.link.reset();
      if (had_link) para.mark.style = style == "Hyperlink" ? std::nullopt : style;
      para.restamp();
    }
  }
  return {};
}

std::expected<void, DocError> Document::format_paragraphs(const Pos& a, const Pos& b,
                                                          const std::function<void(ParaProps&)>& change) {
  auto [start, end] = edit::order(a, b);
  for (const auto& path : para_paths_in(start, end)) {
    auto p = para_mut(start.story, path);
    if (!p) return std::unexpected(p.error());
    change((*p)->props);
    (*p)->restamp();
  }
  return {};
}

uint64_t Document::restyle(std::string_view id, const std::optional<std::string>& replacement) {
  uint64_t n = 0;
  auto run = [&](Blocks& list) {
    for (auto& b : list)
      if (edit::uses_style(*b, id)) n += edit::restyle_block(block_mut(b), id, replacement, 0);
  };
  run(body);
  for (auto& [k, part] : parts) run(part.blocks);
  return n;
}

}  // namespace folimo::doc
