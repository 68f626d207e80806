#include "metafile/bytes.h"

namespace folimo::metafile::bytes {

std::optional<std::vector<std::pair<double, double>>> points(Span s, uint64_t off, uint64_t count, bool wide) {
  uint64_t size = wide ? 8 : 4;
  if (off > s.size() || count > (s.size() - off) / size) return std::nullopt;
  std::vector<std::pair<double, double>> out;
  out.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t at = off + i * size;
    if (wide)
      out.emplace_back(i32(s, at), i32(s, at + 4));
    else
      out.emplace_back(i16(s, at), i16(s, at + 2));
  }
  return out;
}

}  // namespace folimo::metafile::bytes
