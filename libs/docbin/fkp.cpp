#include "docbin/fkp.h"

#include <algorithm>

#include <fmt/format.h>

#include "docbin/bytes.h"

namespace folimo::docbin {

std::expected<Bins, DocbinError> Bins::parse(std::string_view table, uint32_t fc, uint32_t lcb) {
  Bins b;
  if (lcb < 4 || (lcb - 4) % 8 != 0) return b;
  if (uint64_t{fc} + lcb > table.size())
    return std::unexpected(DocbinError::malformed("bin table outside the Table stream"));
  size_t n = (lcb - 4) / 8;
  if (n > kMaxBins) return std::unexpected(DocbinError::limit(::fmt::format("bin table has {} entries", n)));
  b.fcs.resize(n + 1);
  b.pages.resize(n);
  for (size_t i = 0; i <= n; ++i) b.fcs[i] = bytes::d32(table, uint64_t{fc} + 4 * i);
  for (size_t i = 0; i < n; ++i) b.pages[i] = bytes::d32(table, uint64_t{fc} + 4 * (n + 1) + 4 * i) & 0x3FFFFF;
  return b;
}

std::string_view Bins::page(std::string_view word, uint32_t fc) const {
  size_t e = std::upper_bound(fcs.begin(), fcs.end(), fc) - fcs.begin();
  if (e == 0 || e - 1 >= pages.size()) return {};
  uint64_t at = uint64_t{pages[e - 1]} * kFkpSize;
  if (!bytes::fits(word, at, kFkpSize)) return {};
  return word.substr(at, kFkpSize);
}

// The last run k below `crun` whose start is at or before fc.
static std::optional<size_t> run_of(std::string_view page, size_t crun, uint32_t fc) {
  for (size_t k = crun; k-- > 0;)
    if (bytes::d32(page, 4 * k) <= fc) return k;
  return std::nullopt;
}

std::string_view Bins::chpx(std::string_view word, uint32_t fc) const {
  std::string_view pg = page(word, fc);
  if (pg.empty()) return {};
  size_t crun = std::min<size_t>(static_cast<uint8_t>(pg[511]), 101);
  if (crun == 0) return {};
  auto k = run_of(pg, crun, fc);
  if (!k) return {};
  size_t b = static_cast<uint8_t>(pg[4 * (crun + 1) + *k]);
  if (b == 0) return {};
  size_t cb = static_cast<uint8_t>(pg[2 * b]);
  if (2 * b + 1 + cb > kFkpSize) return {};
  return pg.substr(2 * b + 1, cb);
}

Papx Bins::papx(std::string_view word, uint32_t fc) const {
  std::string_view pg = page(word, fc);
  if (pg.empty()) return {};
  size_t crun = static_cast<uint8_t>(pg[511]);
  crun = 4 * crun > 507 ? 0 : std::min(crun, (507 - 4 * crun) / 13);
  if (crun == 0) return {};
  auto k = run_of(pg, crun, fc);
  if (!k) return {};
  size_t bx = 4 * crun + 4 + 13 * *k;
  if (bx > 511) return {};
  size_t o = 2 * static_cast<size_t>(static_cast<uint8_t>(pg[bx]));
  if (o == 0) return {};
  size_t cb = static_cast<uint8_t>(pg[o]);
  size_t start = 0, len = 0;
  if (cb != 0) {
    start = o + 1;
    len = 2 * cb - 1;
  } else {
    start = o + 2;
    len = 2 * size_t{bytes::b8(pg, o + 1)};
  }
  if (len < 2) return {};
  Papx p;
  p.istd = start > 510 ? 0 : bytes::w16(pg, start);
  if (start + len <= kFkpSize) p.grpprl = pg.substr(start + 2, len - 2);
  return p;
}

}  // namespace folimo::docbin
