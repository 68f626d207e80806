#include "layout/display/proof_refresh.h"

#include "layout/model.h"
#include "proof/generation.h"

namespace folimo::layout::proof_refresh {

// The refresh indexes are not kept yet: nothing is queued for re-checking.
void State::index(const DocLayout&, const ParaMap&) {}

void State::record(Key key, const doc::Paragraph& p, const std::optional<doc::CharProps>& mark, uint64_t gen,
                   bool complete) {
  bool current = gen == proof::DICTIONARY_GENERATION.load();
  entries.insert_or_assign(std::move(key), Entry{p, mark, gen, current && complete, false});
}

void State::retain(const std::unordered_set<Key, KeyHash>& keep) {
  std::erase_if(entries, [&](const auto& e) { return !keep.contains(e.first); });
}

Overlay snapshot(const doc::Document& doc, const doc::Paragraph& p, const std::optional<doc::CharProps>& mark,
                 const LayoutOptions& options) {
  auto [issues, ambiguous] = proof_overlay(doc, p, mark, options);
  return Overlay{std::move(issues), std::move(ambiguous), true};
}

}  // namespace folimo::layout::proof_refresh
