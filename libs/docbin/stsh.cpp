#include "docbin/stsh.h"

#include <algorithm>

#include "base/utf8.h"
#include "docbin/bytes.h"

namespace folimo::docbin::stsh {

std::vector<std::string> fonts(std::string_view table, uint32_t fc, uint32_t lcb) {
  std::vector<std::string> out;
  if (uint64_t{fc} + lcb > table.size() || lcb < 2) return out;
  std::string_view t = table.substr(fc, lcb);
  bool ext = bytes::w16(t, 0) == 0xFFFF;
  if (ext && t.size() < 4) return out;
  size_t count = ext ? bytes::w16(t, 2) : bytes::w16(t, 0);
  size_t extra = ext ? bytes::w16(t, 4) : bytes::w16(t, 2);
  size_t pos = ext ? 6 : 4;
  for (size_t i = 0; i < std::min(count, kMaxFonts); ++i) {
    std::optional<size_t> n =
        ext ? std::optional<size_t>(bytes::u16(t, pos)) : std::optional<size_t>(bytes::u8(t, pos));
    if (!bytes::fits(t, pos, ext ? 2 : 1)) break;
    pos += ext ? 2 : 1;
    size_t len = ext ? 2 * *n : *n;
    std::string_view data = bytes::slice(t, pos, len);
    std::string name = bytes::utf16(data, 39, 64);
    bool controls = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      auto u = static_cast<unsigned char>(c);
      return u < 0x20 || u == 0x7F;
    });
    if (controls) {
      name.clear();
      for (size_t k = 0; k < 64; ++k) {
        auto b = bytes::u8(data, 39 + k);
        if (!b || *b == 0) break;
        base::utf8::append(name, bytes::cp1252(*b));
      }
    }
    out.push_back(std::move(name));
    pos += len + extra;
  }
  return out;
}

std::expected<std::vector<RawStyle>, DocbinError> parse(std::string_view table, uint32_t fc, uint32_t lcb) {
  if (uint64_t{fc} + lcb > table.size())
    return std::unexpected(DocbinError::malformed("STSH outside the Table stream"));
  std::vector<RawStyle> out;
  std::string_view t = table.substr(fc, lcb);
  if (lcb < 4) return out;
  size_t cbStshi = bytes::w16(t, 0);
  if (cbStshi < 4 || cbStshi + 2 > lcb) return out;
  size_t cstd = bytes::w16(t, 2);
  if (cstd == 0) return out;
  size_t fixed = bytes::w16(t, 4) == 18 ? 18 : 10;
  size_t pos = 2 + cbStshi;
  for (size_t i = 0; i < std::min(cstd, kMaxStyles); ++i) {
    if (t.size() < pos + 2) break;
    size_t cb = bytes::w16(t, pos);
    std::string_view ext = bytes::slice(t, pos, cb + 2);
    pos += cb + 2;
    RawStyle r;
    if (cb == 0 || ext.size() < 2 + std::min(cb - (cb >= 2 ? 2 : cb), fixed)) {
      out.push_back(std::move(r));
      continue;
    }
    std::string_view std_ = ext.substr(2);
    uint16_t w = bytes::w16(std_, 2);
    r.stk = cb >= 5 ? static_cast<uint8_t>(w & 0xF) : 1;
    if (r.stk == 0) r.stk = 1;
    r.istdBase = cb >= 6 ? (w >> 4) : 4095;
    size_t cupx = cb >= 8 ? std::min<size_t>(bytes::b8(std_, 4) & 0xF, 3) : 0;
    size_t npos = fixed;
    size_t after = npos;
    if (auto count = bytes::u16(std_, npos)) {
      size_t units = std::min<size_t>(*count, 256);
      if (bytes::fits(std_, npos + 2, 2 * units)) r.name = bytes::utf16(std_, npos + 2, units, false);
      after = npos + 2 + 2 * size_t{*count} + 2;
    } else {
      after = std_.size();
    }
    std::vector<std::string_view> upx;
    size_t up = after;
    for (size_t k = 0; k < cupx && up < std_.size(); ++k) {
      size_t cbu = bytes::w16(std_, up);
      std::string_view data;
      if (cbu != 0 && bytes::fits(std_, up + 2, cbu)) data = std_.substr(up + 2, cbu);
      upx.push_back(data);
      up += 2 + cbu + (cbu & 1);
    }
    if (r.stk == 1 && !upx.empty()) {
      r.papx = std::string(upx[0].size() >= 2 ? upx[0].substr(2) : std::string_view{});
      if (upx.size() > 1) r.chpx = std::string(upx[1]);
    } else if (r.stk == 2 && !upx.empty()) {
      r.chpx = std::string(upx[0]);
    }
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace folimo::docbin::stsh
