#pragma once
// Editable diagrams: layout, colour scheme and an outline of text items.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/vocab.h"

namespace folimo::doc {

FOLIMO_ENUM(SmartArtLayout, basicList, process, cycle, hierarchy, pyramid, radial, matrix, venn);
FOLIMO_ENUM(SmartArtColors, accent1, accent2, accent3, accent4, accent5, accent6, colorful);

// Trimmed, ASCII case ignored; "list" also names basicList.
std::optional<SmartArtLayout> smart_art_layout_from_id(std::string_view id);
std::optional<SmartArtColors> smart_art_colors_from_id(std::string_view id);

inline constexpr size_t kMaxSmartArtItems = 100;
inline constexpr uint8_t kMaxSmartArtLevel = 7;

struct SmartArtItem {
  std::string text;
  uint8_t level = 0;
  bool operator==(const SmartArtItem&) const = default;
};

struct SmartArtSpec {
  SmartArtLayout layout = SmartArtLayout::basicList;
  std::vector<SmartArtItem> items;
  SmartArtColors colors = SmartArtColors::accent1;

  // The content of a newly inserted diagram of that layout.
  static SmartArtSpec sample(SmartArtLayout layout);
  void sanitize();
  SmartArtSpec sanitized() &&;
  // Index of each item's parent, none for top-level items.
  std::vector<std::optional<size_t>> parents() const;
  bool operator==(const SmartArtSpec&) const = default;
};

namespace smart_art {
// At most 255 characters, control characters as spaces, no surrounding white space.
std::string clean_text(std::string_view s);
}  // namespace smart_art

}  // namespace folimo::doc
