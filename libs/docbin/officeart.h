#pragma once
// OfficeArt records: the drawing content of the table stream (BLIP store,
// main and header drawings), shape properties, groups, and stored pictures.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/props_color.h"
#include "docbin/media.h"

namespace folimo::docbin::officeart {

inline constexpr size_t kContentRecords = 200'000;
inline constexpr size_t kPictureRecords = 10'000;
inline constexpr size_t kMaxBlips = 10'000;
inline constexpr size_t kMaxGroupDepth = 12;
inline constexpr uint64_t kMaxMetafile = 67'108'864;
inline constexpr uint32_t kMaxDibSide = 16'384;

struct Rec {
  std::string_view body;
  uint16_t instance = 0;
  uint16_t rec_type = 0;
};

// Splits a range into records, counting each against the allowance.
std::vector<Rec> split(std::string_view range, size_t& allowance);

struct Props {
  std::string description;
  std::optional<uint32_t> pib, line_width, posh, posrelh, posv, posrelv;
  std::array<std::optional<uint32_t>, 4> wrap_dist;
  std::array<float, 4> crop{};  // left, top, right, bottom
  std::optional<doc::Rgb> fill_color, line_color;
  float rotation = 0;
  std::optional<bool> filled, line;
  std::optional<std::array<int32_t, 4>> child_anchor, group_rect;
  uint32_t spid = 0, flags = 0;
  uint16_t shape_type = 0;
  bool has_textbox = false;
  void apply(const Rec& fopt);
};

struct Node {
  Props props;
  bool group = false;
  std::vector<Node> members;
};

struct Content {
  std::vector<std::string_view> blips;
  std::unordered_map<uint32_t, Node> main, header;
};

Content content(std::string_view range);
std::optional<Node> group(std::string_view body, size_t depth, size_t& allowance);
Props shape(std::string_view body, size_t& allowance);
std::optional<Payload> fbse_blip(std::string_view entry, std::string_view delay, uint64_t budget);
std::optional<Payload> blip(const Rec& r, uint64_t budget);
// A DIB without its file header, as PNG (or as BMP that can't be drawn).
std::optional<Payload> dib_to_png(std::string_view dib, uint64_t budget);

}  // namespace folimo::docbin::officeart
