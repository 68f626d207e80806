#include "doc/document.h"

#include <algorithm>

#include "base/utf8.h"

namespace folimo::doc {

namespace {

bool bytes_equal(const std::map<std::string, std::shared_ptr<const Bytes>>& a,
                 const std::map<std::string, std::shared_ptr<const Bytes>>& b) {
  if (a.size() != b.size()) return false;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
    if (ia->first != ib->first) return false;
    if (ia->second == ib->second) continue;
    if (!ia->second || !ib->second || *ia->second != *ib->second) return false;
  }
  return true;
}

bool ends_with_para(const Blocks& b) { return !b.empty() && b.back()->para(); }

size_t char_floor(std::string_view s, size_t off) {
  off = std::min(off, s.size());
  while (off > 0 && off < s.size() && (uint8_t(s[off]) & 0xC0) == 0x80) --off;
  return off;
}

// The walk of a path below a block list: the list reached after the triples.
template <class BlocksT>
BlocksT* descend(BlocksT* list, const Path& p) {
  size_t m = p.ix.empty() ? 0 : p.ix.size() - 1;
  if (m % 3 != 0) return nullptr;
  for (size_t i = 0; i < m; i += 3) {
    uint32_t bi = p.ix[i], r = p.ix[i + 1], c = p.ix[i + 2];
    if (bi >= list->size()) return nullptr;
    const Table* t = (*list)[bi]->table();
    if (!t || r >= t->rows.size() || c >= t->rows[r].cells.size()) return nullptr;
    list = &t->rows[r].cells[c].blocks;
  }
  return list;
}

void collect_paths(const Blocks& list, std::vector<uint32_t>& prefix, size_t depth, std::vector<Path>& out) {
  for (uint32_t i = 0; i < list.size(); ++i) {
    const Block& b = *list[i];
    prefix.push_back(i);
    if (b.para()) {
      out.emplace_back(prefix);
    } else if (const Table* t = b.table(); t && depth < kMaxNesting) {
      for (uint32_t r = 0; r < t->rows.size(); ++r)
        for (uint32_t c = 0; c < t->rows[r].cells.size(); ++c) {
          prefix.push_back(r);
          prefix.push_back(c);
          collect_paths(t->rows[r].cells[c].blocks, prefix, depth + 1, out);
          prefix.pop_back();
          prefix.pop_back();
        }
    }
    prefix.pop_back();
  }
}

}  // namespace

Block& block_mut(BlockRef& slot) { return slot.make_mut(); }

// ---- Path ----

std::optional<std::tuple<Path, size_t, size_t>> Path::cell() const {
  if (ix.size() < 4) return std::nullopt;
  Path t(std::vector<uint32_t>(ix.begin(), ix.end() - 3));
  return std::tuple{std::move(t), size_t(ix[ix.size() - 3]), size_t(ix[ix.size() - 2])};
}

Path Path::with_last(uint32_t i) const {
  Path p = *this;
  if (!p.ix.empty()) p.ix.back() = i;
  return p;
}

std::string Path::text() const {
  if (ix.empty()) return "0";
  std::string s;
  for (size_t i = 0; i < ix.size(); ++i) {
    if (i) s += '/';
    s += std::to_string(ix[i]);
  }
  return s;
}

namespace edit {
std::pair<Pos, Pos> order(const Pos& a, const Pos& b) {
  if (b < a) return {b, a};
  return {a, b};
}
}  // namespace edit

// ---- Construction and normal form ----

Document Document::make() {
  Document d;
  d.body.push_back(para_block(Paragraph()));
  d.styles = StyleSheet::builtin();
  return d;
}

Document Document::from_text(std::string_view text) {
  Document d = make();
  d.body.clear();
  size_t i = 0;
  while (true) {
    size_t nl = text.find('\n', i);
    std::string_view piece = text.substr(i, nl == std::string_view::npos ? std::string_view::npos : nl - i);
    while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    d.body.push_back(para_block(Paragraph::with_text(piece, {})));
    if (nl == std::string_view::npos) break;
    i = nl + 1;
  }
  d.ensure_nonempty();
  return d;
}

void Document::ensure_nonempty() {
  if (!ends_with_para(body)) body.push_back(para_block(Paragraph()));
  for (auto& slot : body) {
    const Table* t = slot->table();
    if (!t) continue;
    bool needs = false;
    for (const auto& r : t->rows)
      for (const auto& c : r.cells) needs |= !ends_with_para(c.blocks);
    if (!needs) continue;
    Table* mt = block_mut(slot).table();
    for (auto& r : mt->rows)
      for (auto& c : r.cells)
        if (!ends_with_para(c.blocks)) c.blocks.push_back(para_block(Paragraph()));
  }
  for (auto& [n, part] : parts)
    if (part.blocks.empty()) part.blocks.push_back(para_block(Paragraph()));
}

bool Document::operator==(const Document& o) const {
  return body == o.body && lastSection == o.lastSection && parts == o.parts && styles == o.styles &&
         numbering == o.numbering && comments == o.comments && revisions == o.revisions && settings == o.settings &&
         core == o.core && sources == o.sources && customProps == o.customProps &&
         footnoteSeparators == o.footnoteSeparators && endnoteSeparators == o.endnoteSeparators &&
         bytes_equal(media, o.media) && bytes_equal(passthrough, o.passthrough);
}

// ---- Resolution ----

const Blocks* Document::story(StoryRef s) const {
  if (s.is_body()) return &body;
  auto it = parts.find(*s.part_id());
  return it == parts.end() ? nullptr : &it->second.blocks;
}

Blocks* Document::story_mut(StoryRef s) {
  if (s.is_body()) return &body;
  auto it = parts.find(*s.part_id());
  return it == parts.end() ? nullptr : &it->second.blocks;
}

const Blocks* Document::container(StoryRef s, const Path& p) const {
  const Blocks* st = story(s);
  return st ? descend(st, p) : nullptr;
}

const Block* Document::block(StoryRef s, const Path& p) const {
  const Blocks* c = container(s, p);
  if (!c || p.last() >= c->size()) return nullptr;
  return &*(*c)[p.last()];
}

const Paragraph* Document::para(StoryRef s, const Path& p) const {
  const Block* b = block(s, p);
  return b ? b->para() : nullptr;
}

const Table* Document::table(StoryRef s, const Path& p) const {
  const Block* b = block(s, p);
  return b ? b->table() : nullptr;
}

std::expected<Blocks*, DocError> Document::container_mut(StoryRef s, const Path& p) {
  size_t m = p.ix.empty() ? 0 : p.ix.size() - 1;
  if (m % 3 != 0) return std::unexpected(DocError::no_para(p.text()));
  Blocks* list = story_mut(s);
  if (!list) return std::unexpected(DocError::no_story(s));
  for (size_t i = 0; i < m; i += 3) {
    uint32_t bi = p.ix[i], r = p.ix[i + 1], c = p.ix[i + 2];
    if (bi >= list->size()) return std::unexpected(DocError::no_para(p.text()));
    Table* t = block_mut((*list)[bi]).table();
    if (!t || r >= t->rows.size() || c >= t->rows[r].cells.size()) return std::unexpected(DocError::no_para(p.text()));
    list = &t->rows[r].cells[c].blocks;
  }
  return list;
}

std::expected<Paragraph*, DocError> Document::para_mut(StoryRef s, const Path& p) {
  auto c = container_mut(s, p);
  if (!c) return std::unexpected(c.error());
  if (p.last() >= (*c)->size()) return std::unexpected(DocError::no_para(p.text()));
  Paragraph* para = block_mut((**c)[p.last()]).para();
  if (!para) return std::unexpected(DocError::no_para(p.text()));
  return para;
}

std::expected<Table*, DocError> Document::table_mut(StoryRef s, const Path& p) {
  auto c = container_mut(s, p);
  if (!c) return std::unexpected(c.error());
  if (p.last() >= (*c)->size()) return std::unexpected(DocError::no_para(p.text()));
  Table* t = block_mut((**c)[p.last()]).table();
  if (!t) return std::unexpected(DocError::no_para(p.text()));
  return t;
}

// ---- Positions ----

Pos Document::clamp(const Pos& p) const {
  if (const Paragraph* para = this->para(p.story, p.path))
    return Pos{p.story, p.path, char_floor(para->text, size_t(std::min<uint64_t>(p.off, para->text.size())))};
  StoryRef s = (!p.story.is_body() && story(p.story)) ? p.story : StoryRef::body();
  auto paths = para_paths(s);
  Path chosen{0};
  if (!paths.empty()) {
    auto it = std::upper_bound(paths.begin(), paths.end(), p.path);
    chosen = it == paths.begin() ? paths.front() : *std::prev(it);
  }
  const Paragraph* para = this->para(s, chosen);
  uint64_t off = para ? char_floor(para->text, size_t(std::min<uint64_t>(p.off, para->text.size()))) : 0;
  return Pos{s, chosen, off};
}

Pos Document::start_of(StoryRef s) const {
  auto paths = para_paths(s);
  return Pos{s, paths.empty() ? Path{0} : paths.front(), 0};
}

Pos Document::end_of(StoryRef s) const {
  auto paths = para_paths(s);
  if (paths.empty()) return Pos{s, Path{0}, 0};
  return Pos{s, paths.back(), para(s, paths.back())->text.size()};
}

std::vector<Path> Document::para_paths(StoryRef s) const {
  std::vector<Path> out;
  const Blocks* st = story(s);
  if (!st) return out;
  std::vector<uint32_t> prefix;
  collect_paths(*st, prefix, 0, out);
  return out;
}

std::optional<Path> Document::next_para(StoryRef s, const Path& p) const {
  auto paths = para_paths(s);
  auto it = std::lower_bound(paths.begin(), paths.end(), p);
  if (it == paths.end() || *it != p || std::next(it) == paths.end()) return std::nullopt;
  return *std::next(it);
}

std::optional<Path> Document::prev_para(StoryRef s, const Path& p) const {
  auto paths = para_paths(s);
  auto it = std::lower_bound(paths.begin(), paths.end(), p);
  if (it == paths.end() || *it != p || it == paths.begin()) return std::nullopt;
  return *std::prev(it);
}

std::vector<Path> Document::paths_between(const Pos& a, const Pos& b) const {
  auto [s, e] = edit::order(a, b);
  if (s.story != e.story) return {};
  std::vector<Path> out;
  for (auto& p : para_paths(s.story))
    if (s.path <= p && p <= e.path) out.push_back(std::move(p));
  return out;
}

std::vector<Path> Document::para_paths_in(const Pos& a, const Pos& b) const {
  auto [s, e] = edit::order(a, b);
  auto out = paths_between(s, e);
  if (e.off == 0 && e.path != s.path && out.size() > 1 && out.back() == e.path) out.pop_back();
  return out;
}

// ---- Sections ----

std::vector<std::pair<size_t, const SectionProps*>> Document::sections() const {
  std::vector<std::pair<size_t, const SectionProps*>> out;
  for (size_t i = 0; i < body.size(); ++i)
    if (const Paragraph* p = body[i]->para(); p && p->section) out.emplace_back(i, p->section.get());
  out.emplace_back(body.empty() ? 0 : body.size() - 1, &lastSection);
  return out;
}

size_t Document::section_index_of(size_t block) const {
  auto s = sections();
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].first >= block) return i;
  return 0;
}

SectionProps& Document::section_mut(size_t block) {
  auto s = sections();
  size_t k = s.size() - 1;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].first >= block) {
      k = i;
      break;
    }
  if (k == s.size() - 1) return lastSection;
  return *block_mut(body[s[k].first]).para()->section;
}

}  // namespace folimo::doc
