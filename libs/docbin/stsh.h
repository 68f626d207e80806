#pragma once
// The style sheet (STSH) and the font table (SttbfFfn) of the table stream.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "docbin/error.h"

namespace folimo::docbin {

struct RawStyle {
  std::string name;
  std::string papx;  // paragraph grpprl
  std::string chpx;  // character grpprl
  uint32_t istdBase = 4095;
  uint8_t stk = 1;
};

namespace stsh {

inline constexpr size_t kMaxFonts = 1024;
inline constexpr size_t kMaxStyles = 4096;

std::vector<std::string> fonts(std::string_view table, uint32_t fc, uint32_t lcb);
std::expected<std::vector<RawStyle>, DocbinError> parse(std::string_view table, uint32_t fc, uint32_t lcb);

}  // namespace stsh
}  // namespace folimo::docbin
