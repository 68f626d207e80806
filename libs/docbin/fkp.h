#pragma once
// Bin tables and formatted disk pages: the character and paragraph property
// modifiers that apply at a file position of the WordDocument stream.

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "docbin/error.h"

namespace folimo::docbin {

inline constexpr size_t kFkpSize = 512;
inline constexpr size_t kMaxBins = 100'000;

struct Papx {
  uint16_t istd = 0;
  std::string_view grpprl;
};

struct Bins {
  std::vector<uint32_t> fcs;
  std::vector<uint32_t> pages;

  static std::expected<Bins, DocbinError> parse(std::string_view table, uint32_t fc, uint32_t lcb);
  std::string_view chpx(std::string_view word, uint32_t fc) const;
  Papx papx(std::string_view word, uint32_t fc) const;

 private:
  std::string_view page(std::string_view word, uint32_t fc) const;
};

}  // namespace folimo::docbin
