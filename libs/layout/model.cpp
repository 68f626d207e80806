#include "layout/model.h"

#include <utility>

namespace folimo::layout {

const LayoutOptions& Ctx::opts() const {
  static const LayoutOptions kDefaults;
  return options ? *options : kDefaults;
}

doc::ResolvedPara Ctx::resolve_para(const doc::ParaProps& props, const doc::ParaProps* table) const {
  if (resolver) return resolver->resolve_para_in(props, table);
  return doc->styles.resolve_para_in(props, table);
}

const doc::ResolvedPara& Ctx::resolve_body_para(const doc::Paragraph& p) {
  if (cache) {
    if (last_kept.first == &p) return *last_kept.second;
    // Stamps change with the paragraph; style changes empty the cache.
    auto [it, fresh] = cache->resolved.try_emplace(p.stamp);
    if (fresh) it->second.first = resolve_para(p.props, nullptr);
    it->second.second = cache->pass;
    last_kept = {&p, &it->second.first};
    return it->second.first;
  }
  if (last_resolved.first != &p) last_resolved = {&p, resolve_para(p.props, nullptr)};
  return last_resolved.second;
}

void LayoutCache::invalidate_proof_policy() {
  proof.ensure_index(nullptr, paras);
  ++proof.swaps;
  for (auto& [key, cached] : paras) cached.proof_final = false;
  for (auto& [key, e] : proof.entries) {
    e.dirty = true;
    e.complete = false;
  }
  proof.queue.clear();
  for (const auto& [key, e] : proof.entries)
    if (proof.locations.contains(key)) proof.queue.push_back(key);
  proof.remaining = proof.queue.size();
}

Snap Snap::take(PageBuilder& b, const Ctx& ctx) {
  std::vector<Page> pages = std::exchange(b.pages, {});
  std::vector<size_t> fronts = std::exchange(b.front_counts, {});
  Snap s{b, ctx.counters, pages.size(), 0, 0, ctx.equations, ctx.fields.page};
  b.pages = std::move(pages);
  b.front_counts = std::move(fronts);
  s.items = b.pages.empty() ? 0 : b.pages.back().items.size();
  s.last_front = b.front_counts.empty() ? 0 : b.front_counts.back();
  return s;
}

}  // namespace folimo::layout
