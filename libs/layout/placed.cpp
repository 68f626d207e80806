#include "layout/placed.h"

#include <algorithm>
#include <iterator>
#include <map>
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
  // Per story in page order, which is mostly path order already: notes and
  // text boxes interleave with the body on every page.
  using At = std::pair<uint32_t, uint32_t>;
  std::map<doc::StoryRef, std::vector<At>> stories;
  std::vector<At>* last = nullptr;
  doc::StoryRef last_story;
  for (size_t p = 0; p < pages.size(); ++p)
    for (size_t i = 0; i < pages[p].items.size(); ++i)
      if (const auto* l = std::get_if<Lines>(&pages[p].items[i].v)) {
        if (!last || last_story != l->story) {
          last = &stories[l->story];
          last_story = l->story;
        }
        last->emplace_back(uint32_t(p), uint32_t(i));
      }
  // Entries with their paths, so that comparing them reads no item again.
  using Entry = std::pair<const doc::Path*, At>;
  auto before = [](const Entry& a, const Entry& b) {
    return std::tie(*a.first, a.second) < std::tie(*b.first, b.second);
  };
  std::vector<Entry> in_order, rest, merged;
  for (auto& [story, at] : stories) {
    // Entries behind the running greatest (repeated header rows, say) are
    // sorted apart and merged back.
    in_order.clear();
    rest.clear();
    for (At a : at) {
      Entry e{&lines_at(pages, a)->path, a};
      if (in_order.empty() || !before(e, in_order.back()))
        in_order.push_back(e);
      else
        rest.push_back(e);
    }
    std::sort(rest.begin(), rest.end(), before);
    merged.clear();
    std::merge(in_order.begin(), in_order.end(), rest.begin(), rest.end(), std::back_inserter(merged), before);
    for (const Entry& e : merged) at_.push_back(e.second);
  }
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
