#pragma once
// Footnote, endnote and comment ranges, and bookmarks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docbin/fib.h"

namespace folimo::docbin::notes {

inline constexpr size_t kMaxPlc = 10000;
inline constexpr size_t kMaxBookmarkUnits = 40;

struct NoteRange {
  uint32_t ref = 0, start = 0, end = 0;
};

struct Mark {
  bool end = false;
  std::string name;
};

std::optional<std::vector<uint32_t>> plc_of(std::string_view table, uint32_t fc, uint32_t lcb, size_t size);
std::vector<NoteRange> parse_notes(std::string_view table, const Fib& fib, size_t ref_pair, size_t txt_pair);
std::vector<std::pair<uint32_t, Mark>> parse_bookmarks(std::string_view table, const Fib& fib);

struct CommentRef {
  uint32_t cp = 0;
  std::string initials;
  uint16_t author = 0;  // index into the author list
};
// Comment references (PlcfandRef) with their author data.
std::vector<CommentRef> comment_refs(std::string_view table, const Fib& fib);
// The comment authors (GrpXstAtnOwners).
std::vector<std::string> comment_authors(std::string_view table, const Fib& fib);

}  // namespace folimo::docbin::notes
