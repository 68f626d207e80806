#include "docbin/piece.h"

#include <algorithm>

#include <fmt/format.h>

#include "docbin/bytes.h"

namespace folimo::docbin {

std::expected<PieceTable, DocbinError> PieceTable::parse(std::string_view table, uint32_t fc, uint32_t lcb) {
  if (lcb == 0) return std::unexpected(DocbinError::malformed("empty Clx"));
  if (uint64_t{fc} + lcb > table.size())
    return std::unexpected(DocbinError::malformed(::fmt::format("Clx at {}+{} is outside the Table stream", fc, lcb)));
  std::string_view clx = table.substr(fc, lcb);
  PieceTable t;
  size_t pos = 0;
  while (pos < clx.size()) {
    uint8_t kind = static_cast<uint8_t>(clx[pos]);
    size_t rest = clx.size() - pos;
    if (kind == 0x01) {
      if (rest < 3) return std::unexpected(DocbinError::malformed("truncated Prc"));
      size_t cb = bytes::w16(clx, pos + 1);
      if (t.prcs.size() < kMaxPrcs) t.prcs.emplace_back(bytes::slice(clx, pos + 3, cb));
      pos += 3 + cb;
      if (pos >= clx.size()) return std::unexpected(DocbinError::malformed("Clx ends before the Pcdt"));
    } else if (kind == 0x02) {
      if (rest < 5) return std::unexpected(DocbinError::malformed("truncated Pcdt"));
      uint32_t n32 = bytes::d32(clx, pos + 1);
      if (n32 > rest - 5) return std::unexpected(DocbinError::malformed("PlcPcd is outside the Clx"));
      if (n32 < 4 || (n32 - 4) % 12 != 0)
        return std::unexpected(DocbinError::malformed(::fmt::format("PlcPcd is {} bytes", n32)));
      size_t n = (n32 - 4) / 12;
      if (n32 > 12'000'015) return std::unexpected(DocbinError::limit(::fmt::format("piece table has {} pieces", n)));
      std::string_view plc = clx.substr(pos + 5, n32);
      t.cps.resize(n + 1);
      for (size_t i = 0; i <= n; ++i) {
        t.cps[i] = bytes::d32(plc, 4 * i);
        if (i > 0 && t.cps[i] < t.cps[i - 1]) t.cps[i] = t.cps[i - 1];
      }
      t.pieces.resize(n);
      for (size_t i = 0; i < n; ++i) {
        size_t d = 4 * (n + 1) + 8 * i;
        uint32_t raw = bytes::d32(plc, d + 2);
        t.pieces[i] = Piece{raw & 0x3FFFFFFF, bytes::w16(plc, d + 6), (raw & 0x40000000) != 0};
      }
      return t;
    } else {
      return std::unexpected(DocbinError::malformed(::fmt::format("unexpected Clx item 0x{:02X}", kind)));
    }
  }
  return std::unexpected(DocbinError::malformed("Clx ends before the Pcdt"));
}

std::optional<size_t> PieceTable::piece_of(uint32_t cp) const {
  size_t e = std::upper_bound(cps.begin(), cps.end(), cp) - cps.begin();
  if (e == 0 || e - 1 >= pieces.size()) return std::nullopt;
  return e - 1;
}

PieceChar PieceTable::char_at(std::string_view word, uint32_t cp) const {
  size_t e = std::upper_bound(cps.begin(), cps.end(), cp) - cps.begin();
  std::optional<uint32_t> next;
  if (e < cps.size() && cps[e] > cp) next = cps[e];
  if (e == 0) return PieceChar{true, 0, 0, next};
  if (e - 1 >= pieces.size()) return PieceChar{true, 0, 0, std::nullopt};
  uint64_t d = cp - cps[e - 1];
  const Piece& p = pieces[e - 1];
  if (p.compressed) {
    auto b = bytes::u8(word, uint64_t{p.fc / 2} + d);
    if (!b) return PieceChar{true, 0, 0, next};
    return PieceChar{false, bytes::cp1252(*b), 1, {}};
  }
  uint64_t at = uint64_t{p.fc} + 2 * d;
  auto u = bytes::u16(word, at);
  if (!u) return PieceChar{true, 0, 0, next};
  if (*u >= 0xD800 && *u <= 0xDBFF && next && uint64_t{cp} + 1 < *next) {
    auto lo = bytes::u16(word, at + 2);
    if (lo && *lo >= 0xDC00 && *lo <= 0xDFFF)
      return PieceChar{false, 0x10000 + ((static_cast<char32_t>(*u) - 0xD800) << 10) + (*lo - 0xDC00), 2, {}};
  }
  if (*u >= 0xD800 && *u <= 0xDFFF) return PieceChar{false, 0xFFFD, 1, {}};
  return PieceChar{false, *u, 1, {}};
}

uint32_t PieceTable::fc_of(uint32_t cp) const {
  auto k = piece_of(cp);
  if (!k) return 0;
  uint64_t d = cp - cps[*k];
  if (d >= (uint64_t{1} << 31)) return 0;
  uint64_t sum = uint64_t{pieces[*k].fc} + 2 * d;
  if (sum > 0xFFFFFFFFull) return 0;
  return pieces[*k].compressed ? static_cast<uint32_t>(sum / 2) : static_cast<uint32_t>(sum);
}

}  // namespace folimo::docbin
