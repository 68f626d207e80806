#pragma once
// Floating drawings: FSPA anchors turned into pictures, shapes and groups,
// and the text-box break tables.

#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/para.h"
#include "docbin/media.h"
#include "docbin/officeart.h"

namespace folimo::docbin::drawing {

inline constexpr size_t kMaxAnchors = 10'000;

struct DrawingContext {
  std::span<const std::string_view> blips;
  std::string_view delay;
  std::unordered_map<uint32_t, uint32_t> textboxes;  // shape id to part number
};

std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> textbox_stories(std::string_view table, uint32_t fc,
                                                                      uint32_t lcb);
std::vector<std::pair<uint32_t, doc::InlineObject>> anchors(std::string_view table, uint32_t fc, uint32_t lcb,
                                                            uint32_t cp_base,
                                                            const std::unordered_map<uint32_t, officeart::Node>& shapes,
                                                            const DrawingContext& ctx, Pictures& pics);
std::optional<doc::InlineObject> leaf(const officeart::Props& p, const doc::Float& fl, float w, float h,
                                      const DrawingContext& ctx, Pictures& pics);

}  // namespace folimo::docbin::drawing
