#pragma once
// Sections (PlcfSed with their SEPX) and the header-document stories (PlcfHdd).

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/section.h"
#include "docbin/fib.h"

namespace folimo::docbin::sections {

inline constexpr size_t kMaxSections = 1024;
inline constexpr size_t kMaxHeaderCps = 6151;

struct Section {
  doc::SectionProps props;
  uint32_t end = 0;
};

std::vector<Section> parse(std::string_view word, std::string_view table, const Fib& fib);
std::vector<std::pair<uint32_t, uint32_t>> header_stories(std::string_view table, const Fib& fib);

}  // namespace folimo::docbin::sections
