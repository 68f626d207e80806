#pragma once
// List definitions (PlfLst) and list-format overrides (PlfLfo) as the
// document's numbering.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/numbering.h"
#include "docbin/fib.h"

namespace folimo::docbin::list {

inline constexpr size_t kMaxLists = 2000;
inline constexpr size_t kMaxLfos = 2000;
inline constexpr size_t kMaxNumberText = 64;

struct RawLvl {
  uint32_t iStartAt = 0;
  uint8_t nfc = 0;
  uint8_t jc = 0;
  bool legal = false;
  bool noRestart = false;
  std::array<uint8_t, 9> nums{};
  uint8_t follow = 0;
  std::string papx, chpx;
  std::u16string text;
  size_t size = 0;
};

std::optional<RawLvl> parse_lvl(std::string_view table, uint64_t pos);
doc::Level level_of(const RawLvl& lvl, size_t index, const std::vector<std::string>& fonts);
doc::NumFormat format_of(uint8_t nfc);
doc::Numbering parse(std::string_view table, const Fib& fib, const std::vector<std::string>& fonts);

}  // namespace folimo::docbin::list
