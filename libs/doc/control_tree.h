#pragma once
// Content controls in the document tree: the openings and closings of one
// block list, their pairing into ranges, unpaired marks and their repair.
// Ranges are rebuilt from the tree on every query, never cached.

#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "doc/control.h"
#include "doc/document.h"

namespace folimo::doc {

inline constexpr uint32_t kMaxCloseEvents = 10000;

struct ControlEvent {
  enum class Kind : uint8_t { BlockOpen, Open, Close };
  Kind kind;
  size_t block;                             // index of the block it belongs to
  std::optional<size_t> off;                // byte offset of a mark; none for a table wrap
  const ContentControl* control = nullptr;  // for openings
};

struct ControlRange {
  ContentControl control;
  Pos start;
  Pos end;
  uint64_t depth = 0;

  Pos content_start() const { return Pos{start.story, start.path, start.off + kAnchorLen}; }
};

struct ControlPair {
  size_t open;
  size_t close;
  size_t depth;
};

std::vector<ControlEvent> control_events(const Blocks& blocks);
// Pairs in the order of their closings, and the unmatched event indices ascending.
std::pair<std::vector<ControlPair>, std::vector<size_t>> pair_events(const std::vector<ControlEvent>& events);
void scan(StoryRef story, const Blocks& blocks, const std::vector<uint32_t>& prefix, size_t depth,
          std::vector<ControlRange>& out);
// Unpaired marks as (paragraph path, offset); unpaired wrap entries as (table path, index, opening).
void orphans(const Blocks& blocks, const std::vector<uint32_t>& prefix, size_t depth,
             std::vector<std::pair<Path, size_t>>& marks, std::vector<std::tuple<Path, size_t, bool>>& wraps);
void walk_controls(const Blocks& blocks, const std::function<void(const ContentControl&)>& visit);
// Repairs a detached list of blocks so that no mark or wrap entry is unpaired.
void balance_blocks(Blocks& blocks);
// Whether the paragraph holds a controlStart or controlEnd object.
bool has_control_marks(const Paragraph& p);

}  // namespace folimo::doc
