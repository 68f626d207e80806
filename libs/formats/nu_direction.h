#pragma once
// Paragraph direction for freshly imported plain text, which carries none:
// right-to-left where the letters call for it.

#include <cstdint>

#include "doc/table.h"

namespace folimo::formats::nu_direction {

// Adds the letters (Unicode Alphabetic) and, among them, the right-to-left
// letters of the blocks, tables entered.
void count(const doc::Blocks& blocks, uint64_t& rtl, uint64_t& letters);

// Sets right to left on every paragraph without a direction when `force`,
// otherwise on those whose first strong character is right to left.
void walk(doc::Blocks& blocks, bool force);

}  // namespace folimo::formats::nu_direction
