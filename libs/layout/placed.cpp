#include "layout/placed.h"

#include <algorithm>
#include <tuple>

namespace folimo::layout {

namespace {

const Lines* lines_at(const std::vector<Page>& pages, std::pair<uint32_t, uint32_t> at) {
  if (at.first >= pages.size() || at.second >= pages[at.first].items.size()) return nullptr;
  return std::get_if<Lines>(&pages[at.first].items[at.second].v);
}

}  // namespace

void LinesIndex::build(const std::vector<Page>& pages) {
  at_.clear();
  for (size_t p = 0; p < pages.size(); ++p)
    for (size_t i = 0; i < pages[p].items.size(); ++i)
      if (std::holds_alternative<Lines>(pages[p].items[i].v)) at_.emplace_back(uint32_t(p), uint32_t(i));
  auto before = [&](std::pair<uint32_t, uint32_t> a, std::pair<uint32_t, uint32_t> b) {
    const Lines* x = lines_at(pages, a);
    const Lines* y = lines_at(pages, b);
    return std::tie(x->story, x->path, a) < std::tie(y->story, y->path, b);
  };
  // Pages hold most paragraphs in order already.
  if (!std::is_sorted(at_.begin(), at_.end(), before)) std::sort(at_.begin(), at_.end(), before);
}

std::vector<std::pair<size_t, size_t>> LinesIndex::find(const std::vector<Page>& pages, const doc::StoryRef& story,
                                                        const doc::Path& path) const {
  // Entries the pages no longer hold sort last, which keeps the order whole.
  auto less = [&](std::pair<uint32_t, uint32_t> at, int) {
    const Lines* l = lines_at(pages, at);
    return l && std::tie(l->story, l->path) < std::tie(story, path);
  };
  std::vector<std::pair<size_t, size_t>> out;
  for (auto it = std::lower_bound(at_.begin(), at_.end(), 0, less); it != at_.end(); ++it) {
    const Lines* l = lines_at(pages, *it);
    if (!l || l->story != story || l->path != path) break;
    out.emplace_back(it->first, it->second);
  }
  return out;
}

}  // namespace folimo::layout
