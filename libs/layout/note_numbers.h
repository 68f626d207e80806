#pragma once
// Note numbering before layout: every footnote and endnote referenced in the
// body gets its number (restarting per section or per page as its section
// asks), its running sequence and its number format.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include "doc/document.h"

namespace folimo::layout::place {

// The number of one note.
struct NoteNumbered {
  size_t section = 0;     // index of the section holding the reference
  uint32_t number = 0;    // the number shown
  uint32_t sequence = 0;  // running count of the notes of its kind, from 1
  doc::NumFormat format = doc::NumFormat::decimal;
  bool operator==(const NoteNumbered&) const = default;
};

// Numbers the notes referenced in the body, in document order. `page_of`
// gives the page index a footnote was on in an earlier layout, when known;
// references in removed deletions (when `remove_deletions`) are skipped.
std::unordered_map<uint32_t, NoteNumbered> number_notes(const doc::Document& doc, bool remove_deletions,
                                                        const std::function<std::optional<size_t>(uint32_t)>& page_of);

}  // namespace folimo::layout::place
