#pragma once
// Text-box references: the slots of an object that name text-box parts, and
// deep copies of block lists for stories that must share nothing with their
// source. The Document methods on text boxes are declared with the document.

#include <cstdint>
#include <optional>

#include "doc/document.h"

namespace folimo::doc {

// Most text-box parts one adoption adds, and the deepest box it copies.
inline constexpr size_t kMaxAdoptions = 4096;
inline constexpr size_t kMaxAdoptDepth = 8;
// Longest chain of linked boxes.
inline constexpr size_t kMaxBoxChain = 256;

// f(reference) for every set text-box reference of a shape or of a group's shape members.
template <class F>
void each_text_box_ref(InlineObject& o, F&& f) {
  if (auto* s = o.as<obj::Shape>()) {
    if (s->story) f(s->story);
  } else if (auto* g = o.as<obj::Group>()) {
    for (auto& c : g->children)
      if (auto* cs = c.obj.as<obj::Shape>(); cs && cs->story) f(cs->story);
  }
}

// Whether any paragraph of the blocks (cells included) holds a text-box reference.
bool has_text_box_refs(const Blocks& blocks);
// A copy of the blocks that shares nothing with them, nested cells included.
Blocks deep_copy(const Blocks& blocks);

}  // namespace folimo::doc
