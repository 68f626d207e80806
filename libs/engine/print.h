#pragma once
// Print plans: the print parameters (range, page list, parity, copies,
// collation) become the exact page sequence a print job or PDF print emits.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error.h"

namespace folimo::engine {
class Session;
}

namespace folimo::engine::print {

inline constexpr size_t kMaxRangeChars = 500;
inline constexpr uint32_t kMaxCopies = 999;
inline constexpr uint64_t kMaxPlanPages = 5000;

struct PrintPlan {
  std::vector<uint64_t> pages;  // 0-based, in printing order, copies included
  uint64_t chosen = 0;
  uint32_t copies = 1;
};

// The chosen pages of a page list ("1-3, 5"), 0-based, ascending, no repeats.
std::expected<std::vector<uint64_t>, std::string> parse_page_range(std::string_view text, uint64_t page_count);

// The plan for the parameters; current_page and selection_end_page are the
// 0-based pages of the selection's start and end.
std::expected<PrintPlan, std::string> plan(const Json& params, uint64_t page_count, uint64_t current_page,
                                           uint64_t selection_end_page);

// The handler of "file.printPdf".
CmdResult print_pdf_to_file(Session& s, const Json& params);

}  // namespace folimo::engine::print
