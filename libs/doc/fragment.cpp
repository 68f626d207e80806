// Copying ranges into fragments and inserting fragments.
#include "doc/fragment.h"

#include <algorithm>
#include <ranges>

#include "base/utf8.h"
#include "doc/anchors.h"
#include "doc/control_tree.h"
#include "doc/media.h"
#include "doc/textbox.h"

namespace folimo::doc {

namespace {

// Cuts a copied paragraph to what lies between the range's ends.
void cut(Paragraph& p, const Path& path, const Pos& start, const Pos& end) {
  if (path == end.path) (void)p.delete_(size_t(std::min<uint64_t>(end.off, p.text.size())), p.text.size());
  if (path == start.path) (void)p.delete_(0, size_t(std::min<uint64_t>(start.off, p.text.size())));
}

bool is_note(const Part& p) { return p.kind == PartKind::footnote || p.kind == PartKind::endnote; }

std::optional<uint32_t> comment_id(const InlineObject& o) {
  if (auto* c = o.as<obj::CommentStart>()) return c->id;
  if (auto* c = o.as<obj::CommentEnd>()) return c->id;
  return std::nullopt;
}

void each_para_of(const Blocks& blocks, const std::function<void(const Paragraph&)>& f) {
  for (const auto& b : blocks) edit::each_para(*b, f);
}

// Changes the paragraphs of the blocks that `test` picks, copying shared blocks first.
void change_paras(Blocks& blocks, const std::function<bool(const Paragraph&)>& test,
                  const std::function<void(Paragraph&)>& change) {
  for (auto& slot : blocks) {
    bool any = false;
    edit::each_para(*slot, [&](const Paragraph& p) { any = any || test(p); });
    if (any)
      edit::each_para_mut(block_mut(slot), [&](Paragraph& p) {
        if (test(p)) change(p);
      });
  }
}

// Carries into the fragment the notes, comments and text boxes its content
// refers to, following references inside what is carried.
void carry(const Document& d, Fragment& f, const Blocks& blocks) {
  std::vector<const Blocks*> pending{&blocks};
  auto add_story = [&](uint32_t n, bool note) {
    auto it = d.parts.find(n);
    if (f.stories.count(n) || it == d.parts.end()) return;
    if (note ? !is_note(it->second) : it->second.kind != PartKind::comment) return;
    pending.push_back(&f.stories.emplace(n, it->second).first->second.blocks);
  };
  while (!pending.empty()) {
    const Blocks* list = pending.back();
    pending.pop_back();
    each_para_of(*list, [&](const Paragraph& p) {
      for (const auto& o : p.objects) {
        if (auto* r = o.as<obj::NoteRef>()) add_story(r->id, true);
        if (auto id = comment_id(o); id && !f.comments.count(*id))
          if (auto c = d.comments.find(*id); c != d.comments.end()) {
            f.comments.emplace(*id, c->second);
            add_story(c->second.part, false);
          }
        for (uint32_t n : o.text_boxes()) {
          auto it = d.parts.find(n);
          if (f.parts.count(n) || it == d.parts.end() || it->second.kind != PartKind::textBox) continue;
          pending.push_back(&f.parts.emplace(n, it->second).first->second.blocks);
        }
      }
    });
  }
}

bool has_taken_bookmark(const Paragraph& p, const std::set<std::string>& taken) {
  return std::any_of(p.objects.begin(), p.objects.end(), [&](const InlineObject& o) {
    if (auto* b = o.as<obj::BookmarkStart>()) return taken.count(b->name) > 0;
    if (auto* b = o.as<obj::BookmarkEnd>()) return taken.count(b->name) > 0;
    return false;
  });
}

// Bookmark names are unique in a document: pasted marks of a name already
// in use are dropped rather than making references to it ambiguous.
void drop_taken_bookmarks(const Document& d, Blocks& blocks) {
  std::set<std::string> names;
  each_para_of(blocks, [&](const Paragraph& p) {
    for (const auto& o : p.objects)
      if (auto* b = o.as<obj::BookmarkStart>()) names.insert(b->name);
  });
  if (names.empty()) return;
  std::set<std::string> taken;
  auto look = [&](const Paragraph& p) {
    for (const auto& o : p.objects)
      if (auto* b = o.as<obj::BookmarkStart>(); b && names.count(b->name)) taken.insert(b->name);
  };
  each_para_of(d.body, look);
  for (const auto& [n, part] : d.parts) each_para_of(part.blocks, look);
  if (taken.empty()) return;
  change_paras(
      blocks, [&](const Paragraph& p) { return has_taken_bookmark(p, taken); },
      [&](Paragraph& p) {
        std::vector<size_t> offs;
        each_anchor(p, [&](size_t off, const InlineObject& o) {
          auto* s = o.as<obj::BookmarkStart>();
          auto* e = o.as<obj::BookmarkEnd>();
          if ((s && taken.count(s->name)) || (e && taken.count(e->name))) offs.push_back(off);
        });
        for (auto it = offs.rbegin(); it != offs.rend(); ++it) (void)p.delete_(*it, *it + kAnchorLen);
      });
}

// Gives every carried note and comment that the content refers to a fresh
// copy under a new number in `d`, and points the references at the copies.
void renumber(Document& d, const Fragment& f, Blocks& blocks, std::map<uint32_t, Part>& boxes) {
  if (f.stories.empty() && f.comments.empty()) return;
  std::set<uint32_t> note_ids, comment_ids;
  auto scan = [&](const Blocks& list) {
    each_para_of(list, [&](const Paragraph& p) {
      for (const auto& o : p.objects) {
        if (auto* r = o.as<obj::NoteRef>())
          if (auto s = f.stories.find(r->id); s != f.stories.end() && is_note(s->second)) note_ids.insert(r->id);
        if (auto id = comment_id(o); id && f.comments.count(*id)) comment_ids.insert(*id);
      }
    });
  };
  scan(blocks);
  for (const auto& [n, part] : boxes) scan(part.blocks);
  for (const auto& [n, part] : f.stories) scan(part.blocks);

  std::map<uint32_t, uint32_t> notes, comments;
  std::vector<uint32_t> added;
  for (uint32_t id : note_ids) {
    const Part& src = f.stories.at(id);
    if (auto n = d.try_add_part(src.kind, deep_copy(src.blocks))) {
      notes[id] = *n;
      added.push_back(*n);
    }
  }
  for (uint32_t id : comment_ids) {
    std::optional<uint32_t> largest;
    if (!d.comments.empty()) largest = d.comments.rbegin()->first;
    auto nid = free_id(largest, std::views::keys(d.comments), 0);
    if (!nid) continue;
    Comment c = f.comments.at(id);
    auto s = f.stories.find(c.part);
    auto n = d.try_add_part(PartKind::comment, s != f.stories.end() && s->second.kind == PartKind::comment
                                                   ? deep_copy(s->second.blocks)
                                                   : Blocks{});
    if (!n) continue;
    c.part = *n;
    added.push_back(*n);
    // The copy is a new comment: the package identifier of the original stays with it.
    c.durableId.reset();
    d.comments[*nid] = std::move(c);
    comments[id] = *nid;
  }
  // A reply keeps its thread only when the comment it answers came along.
  for (auto [from, to] : comments) {
    auto& parent = d.comments[to].parent;
    if (!parent) continue;
    auto it = comments.find(*parent);
    parent = it == comments.end() ? std::nullopt : std::optional(it->second);
  }

  auto mapped = [&](const InlineObject& o) {
    if (auto* r = o.as<obj::NoteRef>()) return notes.count(r->id) > 0;
    auto id = comment_id(o);
    return id && comments.count(*id) > 0;
  };
  auto rewrite = [&](Blocks& list) {
    change_paras(
        list, [&](const Paragraph& p) { return std::any_of(p.objects.begin(), p.objects.end(), mapped); },
        [&](Paragraph& p) {
          for (auto& o : p.objects) {
            if (auto* r = o.as<obj::NoteRef>(); r && notes.count(r->id)) r->id = notes[r->id];
            if (auto* c = o.as<obj::CommentStart>(); c && comments.count(c->id)) c->id = comments[c->id];
            if (auto* c = o.as<obj::CommentEnd>(); c && comments.count(c->id)) c->id = comments[c->id];
          }
          p.restamp();
        });
  };
  rewrite(blocks);
  for (auto& [n, part] : boxes) rewrite(part.blocks);
  for (uint32_t n : added) {
    Blocks story = std::move(d.parts[n].blocks);
    rewrite(story);
    d.adopt_text_boxes(story, boxes);
    d.parts[n].blocks = std::move(story);
  }
}

}  // namespace

Fragment Document::copy_range(const Pos& a, const Pos& b) const {
  auto [start, end] = edit::order(a, b);
  Fragment f;
  if (start.story != end.story) return f;
  Blocks copied;
  auto same_list = start.path.size() == end.path.size() &&
                   std::equal(start.path.ix.begin(), start.path.ix.end() - 1, end.path.ix.begin());
  if (same_list && !start.path.ix.empty()) {
    if (const Blocks* list = container(start.story, start.path)) {
      for (size_t i = start.path.last(); i <= end.path.last() && i < list->size(); ++i) {
        const Block& blk = *(*list)[i];
        if (blk.table()) {
          copied.push_back((*list)[i]);
          continue;
        }
        Paragraph p = *blk.para();
        Path path = start.path.with_last(uint32_t(i));
        size_t full = p.text.size();
        cut(p, path, start, end);
        if (path == end.path && end.off < full) p.section.reset();
        copied.push_back(para_block(std::move(p)));
      }
    }
  } else {
    for (const auto& path : paths_between(start, end)) {
      const Paragraph* src = para(start.story, path);
      if (!src) continue;
      Paragraph p = *src;
      cut(p, path, start, end);
      p.section.reset();
      copied.push_back(para_block(std::move(p)));
    }
  }
  balance_blocks(copied);
  carry(*this, f, copied);
  f.blocks.reserve(copied.size());
  for (auto& slot : copied) f.blocks.push_back(*slot);
  return f;
}

std::expected<Pos, DocError> Document::insert_fragment(const Pos& at, const Fragment& f) {
  if (f.blocks.empty()) return at;
  const Paragraph* target = para(at.story, at.path);
  if (!target) return std::unexpected(DocError::no_para(at.path.text()));
  // Checked before anything changes, so a bad offset leaves no copied parts behind.
  if (at.off > target->text.size() || !base::utf8::is_char_boundary(target->text, size_t(at.off)))
    return std::unexpected(DocError::not_boundary(size_t(at.off)));

  Blocks blocks;
  blocks.reserve(f.blocks.size());
  for (const auto& b : f.blocks) blocks.push_back(BlockRef::make(b));
  drop_taken_bookmarks(*this, blocks);
  std::map<uint32_t, Part> boxes = f.parts;
  renumber(*this, f, blocks, boxes);
  adopt_text_boxes(blocks, boxes);

  const StoryRef s = at.story;
  if (blocks.size() == 1 && blocks[0]->para()) {
    Paragraph piece = *blocks[0]->para();
    piece.section.reset();
    size_t len = piece.text.size();
    auto p = para_mut(s, at.path);
    if (!p) return std::unexpected(p.error());
    Paragraph& tgt = **p;
    ParaProps props = tgt.props;
    CharProps mark = tgt.mark;
    auto rest = tgt.split_off(size_t(at.off));
    if (!rest) return std::unexpected(rest.error());
    auto section = std::move(rest->section);
    rest->section.reset();
    tgt.append(std::move(piece));
    tgt.append(std::move(*rest));
    tgt.props = std::move(props);
    tgt.mark = std::move(mark);
    tgt.section = std::move(section);
    return Pos{s, at.path, at.off + len};
  }

  auto tail_pos = split_paragraph(at);
  if (!tail_pos) return std::unexpected(tail_pos.error());
  uint32_t k = at.path.last();
  uint32_t next = k + 1;  // index of the tail
  auto insert_at = [&](uint32_t i, const BlockRef& b) { return insert_block(s, at.path.with_last(i), Block(*b)); };

  if (const Paragraph* first = blocks.front()->para()) {
    Paragraph piece = *first;
    piece.section.reset();
    ParaProps props = piece.props;
    auto head = para_mut(s, at.path);
    if (!head) return std::unexpected(head.error());
    (*head)->append(std::move(piece));
    if ((*head)->props == ParaProps{}) (*head)->props = std::move(props);
  } else {
    if (auto r = insert_at(next, blocks.front()); !r) return std::unexpected(r.error());
    ++next;
  }
  if (blocks.size() == 1) return Pos{s, at.path.with_last(next), 0};

  for (size_t i = 1; i + 1 < blocks.size(); ++i) {
    if (auto r = insert_at(next, blocks[i]); !r) return std::unexpected(r.error());
    ++next;
  }
  if (const Paragraph* last = blocks.back()->para()) {
    auto tail = para_mut(s, at.path.with_last(next));
    if (!tail) return std::unexpected(tail.error());
    Paragraph merged = *last;
    size_t len = merged.text.size();
    auto section = std::move((*tail)->section);
    (*tail)->section.reset();
    merged.section.reset();
    merged.append(std::move(**tail));
    merged.section = std::move(section);
    **tail = std::move(merged);
    return Pos{s, at.path.with_last(next), len};
  }
  if (auto r = insert_at(next, blocks.back()); !r) return std::unexpected(r.error());
  return Pos{s, at.path.with_last(next + 1), 0};
}

Fragment Fragment::from_text(std::string_view text) {
  Fragment f;
  for (const auto& b : Document::from_text(text).body) f.blocks.push_back(*b);
  return f;
}

Document Fragment::to_document() const {
  Document d = Document::make();
  d.body.clear();
  for (const auto& b : blocks) d.body.push_back(BlockRef::make(b));
  return d;
}

std::string Fragment::plain_text() const { return to_document().story_text(StoryRef::body(), TextView::Plain); }

}  // namespace folimo::doc
