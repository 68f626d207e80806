#pragma once
// The piece table: which character stands at a character position (CP) and
// where in the WordDocument stream (FC) it lies.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docbin/error.h"

namespace folimo::docbin {

inline constexpr size_t kMaxPieces = 1'000'000;
inline constexpr size_t kMaxPrcs = 1'000'000;

struct Piece {
  uint32_t fc = 0;  // 30-bit position
  uint16_t prm = 0;
  bool compressed = false;
};

// A character with the CPs it spans, or a gap with the next piece start.
struct PieceChar {
  bool gap = false;
  char32_t ch = 0;
  uint32_t span = 1;
  std::optional<uint32_t> next;  // for a gap
};

struct PieceTable {
  std::vector<uint32_t> cps;
  std::vector<Piece> pieces;
  std::vector<std::string> prcs;  // grpprls of the Prc entries

  static std::expected<PieceTable, DocbinError> parse(std::string_view table, uint32_t fc, uint32_t lcb);
  PieceChar char_at(std::string_view word, uint32_t cp) const;
  uint32_t fc_of(uint32_t cp) const;
  uint32_t end() const { return cps.empty() ? 0 : cps.back(); }
  // The index of the piece holding cp.
  std::optional<size_t> piece_of(uint32_t cp) const;
};

}  // namespace folimo::docbin
