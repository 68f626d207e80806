#pragma once
// Tables: the row and cell modifiers of a paragraph's grpprl, and the
// grouping of walked paragraphs into rows, cells and (nested) tables.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/table.h"

namespace folimo::docbin {

inline constexpr size_t kMaxCells = 63;
// Tables nested deeper than this are kept as plain paragraphs.
inline constexpr size_t kMaxTableNesting = 16;

struct RowInfo {
  std::vector<float> bounds;
  std::vector<std::pair<uint8_t, uint8_t>> merges;
  std::vector<std::pair<uint8_t, doc::VMerge>> vmerges;
  std::vector<std::pair<uint8_t, std::optional<doc::Rgb>>> shadings;
  std::vector<std::pair<uint8_t, float>> widths;
  std::vector<std::pair<uint8_t, doc::VAlign>> valigns;
  std::optional<float> height;
  doc::HeightRule heightRule = doc::HeightRule::auto_;
  std::optional<float> indent;
  std::array<std::optional<doc::Border>, 6> borders;
  bool bordersSeen = false;
  uint32_t depth = 0;
  bool inTable = false, rowEnd = false, cellEnd = false, header = false, cantSplit = false;
  // Cell and row ends of nested tables (itap above 1).
  bool innerCell = false, innerRowEnd = false;
  std::optional<doc::Align> align;
  bool bidi = false;

  bool is_table() const { return inTable || rowEnd || cellEnd || depth > 0; }
};

struct ParaOut {
  doc::Paragraph para;
  RowInfo row;
  uint32_t cp_after = 0;
};

namespace table {

RowInfo decode(std::string_view grpprl);
std::optional<doc::Border> border80(std::string_view rec);
doc::Blocks assemble(std::vector<ParaOut> paras);

}  // namespace table
}  // namespace folimo::docbin
