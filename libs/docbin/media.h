#pragma once
// The picture store of one binary document: every picture read once, named
// imageN.ext in storage order, charged against a media budget.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "doc/document.h"

namespace folimo::docbin {

inline constexpr uint64_t kMediaBudget = 268'435'456;
inline constexpr size_t kMaxPictures = 5000;
inline constexpr uint32_t kMaxReports = 10;
inline constexpr std::string_view kMediaLog = "folimo_docbin::media";

// A picture as the system keeps it: bytes, extension, and whether it can't be drawn.
struct Payload {
  std::string bytes;
  std::string ext;
  bool cannot_draw = false;
};

// An inline picture: its media name, alternative text, crop and size in points.
struct Inline {
  std::string name;
  std::string alt;
  std::array<float, 4> crop{};
  float w = 1, h = 1;
  bool operator==(const Inline&) const = default;
};

class Pictures {
 public:
  std::optional<Inline> get(std::string_view data, uint32_t location);
  std::optional<std::string> bse(uint32_t index, std::span<const std::string_view> blips, std::string_view delay);
  std::optional<std::string> insert(Payload p);
  void report_drop(uint32_t cp);
  uint64_t remaining() const { return used >= budget ? 0 : budget - used; }

  std::unordered_map<uint32_t, std::optional<Inline>> by_location;
  std::unordered_map<uint32_t, std::optional<std::string>> by_blip;
  std::map<std::string, std::shared_ptr<const doc::Bytes>> media;
  uint64_t used = 0;
  uint64_t budget = kMediaBudget;
  uint32_t dropped_reports = 0;
  uint32_t format_warnings = 0;

 private:
  std::optional<Inline> read(std::string_view data, uint32_t location);
};

namespace media {
// Where a bitmap signature starts among the usual offsets.
std::optional<size_t> sniff(std::string_view bytes);
std::string ext_of(std::string_view bytes);
}  // namespace media

}  // namespace folimo::docbin
