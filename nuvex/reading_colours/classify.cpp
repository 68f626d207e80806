#include "reading_colours/classify.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace nuvex::reading_colours {

namespace {

// Inclusive ranges of symbols, ascending.
constexpr std::pair<char32_t, char32_t> kSymbols[] = {
    {0x0021, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x007E}, {0x00A1, 0x00A9}, {0x00AB, 0x00B4},
    {0x00B6, 0x00B9}, {0x00BB, 0x00BF}, {0x060C, 0x060C}, {0x061B, 0x061B}, {0x061F, 0x061F}, {0x066A, 0x066D},
    {0x06D4, 0x06D4}, {0x2010, 0x2027}, {0x2030, 0x205E}, {0x20A0, 0x20CF}, {0x2190, 0x22FF}, {0xFD3E, 0xFD3F},
};

}  // namespace

uint8_t classify(char32_t c) {
  if ((c >= 0x064B && c <= 0x0652) || c == 0x0670) return kDiacritic;
  auto it = std::upper_bound(std::begin(kSymbols), std::end(kSymbols), c,
                             [](char32_t v, const auto& r) { return v < r.first; });
  if (it != std::begin(kSymbols) && c <= std::prev(it)->second) return kSymbol;
  return kOther;
}

}  // namespace nuvex::reading_colours
