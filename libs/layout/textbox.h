#pragma once
// Text boxes: a box's story laid out inside its shape, chains of linked
// boxes cut into per-box pieces, and which story a box shows.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "layout/placed.h"

namespace folimo::layout {

struct Ctx;

// The linked text-box chains of a pass, built at most once.
struct Chains {
  std::vector<std::vector<uint32_t>> chains;
  // Part -> (chain index, position in the chain).
  std::unordered_map<uint32_t, std::pair<size_t, size_t>> index;
  bool built = false;

  void build(const doc::Document& doc);
};

namespace textbox {
// The part whose story a box of part `part` shows.
uint32_t shown_story(Ctx& ctx, uint32_t part);
// A box's story laid out with lines of length `length`.
std::vector<Placed> lay(Ctx& ctx, uint32_t part, const doc::Blocks& blocks, doc::TextVert vert, size_t depth,
                        float length);
// The items of the text box showing `part`, inside `rect` on the page.
std::vector<Placed> box_items(Ctx& ctx, uint32_t part, const Rect& rect, size_t depth);
}  // namespace textbox

}  // namespace folimo::layout
