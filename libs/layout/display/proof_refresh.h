#pragma once
// Proofing-mark refresh: per laid-out paragraph, whether its proofing marks
// are final, and where its lines stand in the current layout, so that marks
// can catch up without laying the paragraph out again.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/para.h"
#include "doc/props.h"
#include "doc/story.h"
#include "layout/key.h"
#include "layout/para/records.h"

namespace folimo::doc {
class Document;
}

namespace folimo::layout {
struct DocLayout;
struct LayoutOptions;
struct LayoutCache;
}  // namespace folimo::layout

namespace folimo::layout::proof_refresh {

// One laid-out paragraph's proofing record.
struct Entry {
  doc::Paragraph para;
  std::optional<doc::CharProps> mark_props;
  uint64_t generation = 0;
  bool complete = false;
  bool dirty = false;

  // Dirty, or incomplete and computed at another generation.
  bool stale(uint64_t g) const { return dirty || (!complete && generation != g); }
};

// One placement of a paragraph's lines: item path, page, item list.
struct Location {
  std::vector<size_t> path;
  size_t page = 0;
  uint8_t list = 0;
};

// A paragraph's proofing marks and whether they are final.
struct Overlay {
  std::vector<para::Issue> issues;
  std::vector<para::ByteRange> ambiguous;
  bool complete = true;
};

struct State {
  std::optional<uint64_t> pending;
  std::optional<uint64_t> policy;
  std::vector<std::vector<Key>> page_keys;
  std::deque<Key> queue;
  std::vector<size_t> in_view;
  std::unordered_map<Key, Entry, KeyHash> entries;
  std::unordered_map<Key, std::vector<Location>, KeyHash> locations;
  std::map<std::pair<doc::StoryRef, doc::Path>, std::vector<Key>> by_paragraph;
  std::unordered_map<size_t, uint64_t> cursors;
  size_t remaining = 0;
  uint64_t generation = 0;
  // Counts the times cached layouts were swapped for fresh marks or all
  // entries went stale: layouts kept whole (tables) hold the old ones.
  uint64_t swaps = 0;
  // Whether the layout under way met an entry still waiting for answers.
  bool waiting = false;
  // The last layout, while its locations are not indexed yet.
  std::weak_ptr<const DocLayout> unindexed;
  bool needs_index = false;

  // Rebuilds the indexes after a layout.
  void index(const DocLayout& layout, const ParaMap& paras);
  // After a layout: drops the entries of paragraphs no longer cached and
  // queues the shown ones still waiting for answers. When none waits, the
  // locations are indexed only once a refresh asks for them: relayouts
  // during typing then skip the walk over every page.
  void after_layout(const std::shared_ptr<const DocLayout>& layout, const ParaMap& paras);
  // Indexes the layout left unindexed (or `shown`, when given) if needed.
  void ensure_index(const DocLayout* shown, const ParaMap& paras);
  // Stores the result of checking a paragraph while it was laid out.
  void record(Key key, const doc::Paragraph& p, const std::optional<doc::CharProps>& mark, uint64_t generation,
              bool complete);
  // Drops the entries whose key `keep` refuses.
  void retain(const std::function<bool(const Key&)>& keep);
};

// A paragraph's proofing marks now, and whether every word has its answer.
Overlay snapshot(const doc::Document& doc, const doc::Paragraph& p, const std::optional<doc::CharProps>& mark,
                 const LayoutOptions& options);

// Whether every word of the paragraph already has its answer.
bool complete(const doc::Document& doc, const doc::Paragraph& p, const std::optional<doc::CharProps>& mark,
              const LayoutOptions& options);

// Milliseconds on a monotonic clock since a process-wide first instant.
double now_ms();
using Clock = std::function<double()>;

// When the proofing settings or the published proofing policy changed since
// the entries were computed, marks every entry stale; remembers the policy.
void policy_check(LayoutCache& cache, const LayoutOptions& options);

// One refresh round: re-checks stale paragraphs within a few milliseconds,
// the review paragraph and the caret's first, and swaps the paragraph layouts
// whose marks changed into the cache and into a copy of `layout`. True when
// work remains.
bool refresh_snapshot(const doc::Document& doc, LayoutCache& cache, const LayoutOptions& options,
                      std::shared_ptr<const DocLayout>& layout, const doc::Pos& caret,
                      const std::optional<std::pair<doc::StoryRef, doc::Path>>& review, const Clock& clock = now_ms);

// Re-checks one paragraph at generation `generation`.
void refresh_one(const doc::Document& doc, LayoutCache& cache, const LayoutOptions& options,
                 std::shared_ptr<const DocLayout>& layout, const Key& key, uint64_t generation);

}  // namespace folimo::layout::proof_refresh
