#include "docbin/fib.h"

#include <fmt/format.h>

#include "docbin/bytes.h"

namespace folimo::docbin {

std::optional<std::string> stream(const docx::cfb::Reader& cfb, std::string_view name) {
  std::string path = "/" + std::string(name);
  if (!cfb.is_stream(path)) return std::nullopt;
  auto r = cfb.read(path, kMaxStream + 1);
  if (!r) return std::nullopt;
  return std::move(*r);
}

std::optional<std::pair<uint32_t, uint32_t>> Fib::pair(size_t k) const {
  if (2 * k + 1 >= rg.size()) return std::nullopt;
  return std::pair{rg[2 * k], rg[2 * k + 1]};
}

std::expected<Fib, DocbinError> Fib::parse(std::string_view w) {
  using bytes::w16;
  if (w.size() < 152)
    return std::unexpected(DocbinError::not_word97(::fmt::format("WordDocument stream is {} bytes", w.size())));
  uint16_t ident = w16(w, 0);
  if (ident == kWord95Magic)
    return std::unexpected(DocbinError::not_word97("Word 6.0/95 format, only Word 97-2003 is supported"));
  if (ident != kWordMagic)
    return std::unexpected(
        DocbinError::not_word97(::fmt::format("magic 0x{:04X}, expected 0x{:04X}", ident, kWordMagic)));
  if (uint16_t csw = w16(w, 0x20); csw != 0x000E)
    return std::unexpected(DocbinError::not_word97(::fmt::format("csw is 0x{:04X}", csw)));
  if (uint16_t cslw = w16(w, 0x3E); cslw != 0x0016)
    return std::unexpected(DocbinError::not_word97(::fmt::format("cslw is 0x{:04X}", cslw)));
  Fib f;
  auto len = [&](size_t off) {
    int32_t v = bytes::s32(w, off);
    return v < 0 ? 0u : static_cast<uint32_t>(v);
  };
  f.ccpText = len(0x4C);
  f.ccpFtn = len(0x50);
  f.ccpHdd = len(0x54);
  f.ccpAtn = len(0x5C);
  f.ccpEdn = len(0x60);
  f.ccpTxbx = len(0x64);
  f.ccpHdrTxbx = len(0x68);
  uint64_t sum = uint64_t{f.ccpText} + f.ccpFtn + f.ccpHdd + f.ccpAtn + f.ccpEdn + f.ccpTxbx + f.ccpHdrTxbx;
  if (sum > kMaxChars) return std::unexpected(DocbinError::limit(::fmt::format("document claims {} characters", sum)));
  uint16_t cb = w.size() == 153 ? bytes::b8(w, 0x98) : w16(w, 0x98);
  if (w.size() == 152 || cb == 0) return std::unexpected(DocbinError::not_word97("empty RgFcLcb"));
  uint16_t nfib = w16(w, 2);
  uint16_t min = 0;
  switch (nfib) {
    case 0x00C1:
      min = 0x005D;
      break;
    case 0x00D9:
      min = 0x006C;
      break;
    case 0x0101:
      min = 0x0088;
      break;
    case 0x010C:
      min = 0x00A4;
      break;
    case 0x0112:
      min = 0x00B7;
      break;
    default:
      break;
  }
  if (cb < min)
    return std::unexpected(DocbinError::not_word97(::fmt::format("cbRgFcLcb is 0x{:04X} for nFib 0x{:04X}", cb, nfib)));
  if (w.size() < 154 + 8 * size_t{cb}) return std::unexpected(DocbinError::not_word97("truncated RgFcLcb"));
  f.rg.resize(2 * size_t{cb});
  for (size_t i = 0; i < f.rg.size(); ++i) f.rg[i] = bytes::d32(w, 0x9A + 4 * i);
  f.whichTblStm = (bytes::b8(w, 0x0B) & 0x02) != 0;
  return f;
}

}  // namespace folimo::docbin
