#pragma once
// The layout of a whole document: the one entry point the rest of the system
// gets a laid-out document through, and the pass it runs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include "doc/document.h"
#include "layout/model.h"
#include "layout/placed.h"

namespace folimo::layout {

// Pages per section and in total, as NUMPAGES and SECTIONPAGES show them.
struct PageCounts {
  std::vector<uint32_t> sections;
  uint32_t total = 1;
  bool operator==(const PageCounts&) const = default;
};

// A footnote's part number -> index of the first page showing its text.
using NotePages = std::unordered_map<uint32_t, size_t>;

// Lays the document out through its cache; never fails, and even an empty
// document gives at least one page. The result is never changed.
std::shared_ptr<const DocLayout> layout_snapshot(const doc::Document& doc, LayoutCache& cache,
                                                 const LayoutOptions& options);

// One pass over the document: the layout, or, when `retry` allows it and the
// page counts that fields showed were wrong, the counts to lay out again with.
std::variant<DocLayout, PageCounts> layout_pass(const doc::Document& doc, LayoutCache& cache,
                                                const LayoutOptions& options, const NotePages& note_pages,
                                                const PageCounts& counts, bool retry);

}  // namespace folimo::layout
