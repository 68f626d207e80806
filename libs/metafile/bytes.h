#pragma once
// Little-endian reads over a record's bytes; a read past the end gives 0 or
// nothing, never a fault.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace folimo::metafile::bytes {

using Span = std::span<const uint8_t>;

inline bool fits(Span s, uint64_t off, uint64_t len) { return off <= s.size() && len <= s.size() - off; }
inline uint8_t u8(Span s, uint64_t off) { return off < s.size() ? s[off] : 0; }
inline uint16_t u16(Span s, uint64_t off) {
  return fits(s, off, 2) ? static_cast<uint16_t>(s[off] | (s[off + 1] << 8)) : 0;
}
inline uint32_t u32(Span s, uint64_t off) {
  if (!fits(s, off, 4)) return 0;
  return uint32_t{s[off]} | uint32_t{s[off + 1]} << 8 | uint32_t{s[off + 2]} << 16 | uint32_t{s[off + 3]} << 24;
}
inline int16_t i16(Span s, uint64_t off) { return static_cast<int16_t>(u16(s, off)); }
inline int32_t i32(Span s, uint64_t off) { return static_cast<int32_t>(u32(s, off)); }
inline float f32(Span s, uint64_t off) {
  uint32_t v = u32(s, off);
  float f;
  static_assert(sizeof f == sizeof v);
  __builtin_memcpy(&f, &v, sizeof f);
  return f;
}

// `count` points from `off`: two i32 each when wide, else two i16 (x first).
std::optional<std::vector<std::pair<double, double>>> points(Span s, uint64_t off, uint64_t count, bool wide);

}  // namespace folimo::metafile::bytes
