#pragma once
// Names and numbers handed out inside a document: media names shared by
// identical content, custom text properties, shape identifiers, and the
// rule for new numeric ids. The Document methods are declared with the
// document and defined in media.cpp.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace folimo::doc {

inline constexpr uint32_t kMaxId = std::numeric_limits<uint32_t>::max();
// Longest extension a stored media name may carry.
inline constexpr size_t kMaxMediaExtension = 10;
// Stands in for an extension that is empty, too long or holds anything but ASCII letters and digits.
inline constexpr std::string_view kFallbackMediaExtension = "bin";

// Whether `ext` may end a stored media name: 1 to 10 ASCII letters or digits.
bool safe_media_extension(std::string_view ext);

// The smallest value from `floor` up that `sorted_used` (ascending, no duplicates) lacks.
std::optional<uint32_t> smallest_free(const std::vector<uint32_t>& sorted_used, uint32_t floor);

// A new id: one more than the largest in use (at least `floor`); gaps are
// searched only when the largest is the u32 maximum; none when all are taken.
template <class Ids>
std::optional<uint32_t> free_id(std::optional<uint32_t> largest, const Ids& used, uint32_t floor) {
  if (!largest) return floor;
  if (*largest < kMaxId) return std::max(*largest + 1, floor);
  std::vector<uint32_t> v;
  for (uint32_t id : used)
    if (id >= floor) v.push_back(id);
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return smallest_free(v, floor);
}

}  // namespace folimo::doc
