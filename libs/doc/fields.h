#pragma once
// Complex fields as ranges between their start and end marks, stray marks
// and their repair, and bookmarks. The Document methods are declared with
// the document and defined in fields.cpp.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.h"

namespace folimo::doc::fields {

struct FieldRange {
  std::string instr;
  Pos start;           // the start mark's anchor
  Pos end;             // the end mark's anchor
  uint64_t depth = 0;  // fields still open around this one when it closed
  bool locked = false;
  bool operator==(const FieldRange&) const = default;
};

struct Scan {
  std::vector<FieldRange> ranges;
  // Marks without a partner: (paragraph path, anchor offset).
  std::vector<std::pair<Path, uint64_t>> stray;
};

// Appends the ranges and stray marks of `blocks`, below `prefix`. A field
// pairs only within one block list; nothing is scanned below 16 levels.
void scan(StoryRef story, const Blocks& blocks, std::vector<uint32_t>& prefix, size_t depth, Scan& out);
// The story's scan, ranges sorted by their start.
Scan scan_story(StoryRef story, const Blocks& blocks);

}  // namespace folimo::doc::fields
