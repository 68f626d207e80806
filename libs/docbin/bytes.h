#pragma once
// Little-endian reads from byte views, bounds-checked: a read past the end
// gives nothing (or the fallback).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folimo::docbin::bytes {

inline bool fits(std::string_view s, uint64_t off, uint64_t len) { return off <= s.size() && len <= s.size() - off; }

inline std::optional<uint8_t> u8(std::string_view s, uint64_t off) {
  if (!fits(s, off, 1)) return std::nullopt;
  return static_cast<uint8_t>(s[off]);
}
inline std::optional<uint16_t> u16(std::string_view s, uint64_t off) {
  if (!fits(s, off, 2)) return std::nullopt;
  return static_cast<uint16_t>(static_cast<uint8_t>(s[off]) | (static_cast<uint8_t>(s[off + 1]) << 8));
}
inline std::optional<uint32_t> u32(std::string_view s, uint64_t off) {
  if (!fits(s, off, 4)) return std::nullopt;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[off + i]);
  return v;
}
inline std::optional<int16_t> i16(std::string_view s, uint64_t off) {
  auto v = u16(s, off);
  if (!v) return std::nullopt;
  return static_cast<int16_t>(*v);
}
inline std::optional<int32_t> i32(std::string_view s, uint64_t off) {
  auto v = u32(s, off);
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}

// Fallback forms for fields that read as 0 when missing.
inline uint8_t b8(std::string_view s, uint64_t off) { return u8(s, off).value_or(0); }
inline uint16_t w16(std::string_view s, uint64_t off) { return u16(s, off).value_or(0); }
inline uint32_t d32(std::string_view s, uint64_t off) { return u32(s, off).value_or(0); }
inline int16_t s16(std::string_view s, uint64_t off) { return i16(s, off).value_or(0); }
inline int32_t s32(std::string_view s, uint64_t off) { return i32(s, off).value_or(0); }

// The bytes [off, off + len) cut to the view.
inline std::string_view slice(std::string_view s, uint64_t off, uint64_t len) {
  if (off >= s.size()) return {};
  return s.substr(off, len);
}

// Little-endian UTF-16 code units up to `max_units` or the first zero unit,
// decoded with U+FFFD for unpaired surrogates.
std::string utf16(std::string_view s, uint64_t off, size_t max_units, bool stop_at_zero = true);
// A Windows-1252 byte as a code point (the five undefined bytes map to themselves).
char32_t cp1252(uint8_t b);

// Appenders used by tests and fixture writers.
inline void put16(std::string& o, uint16_t v) {
  o.push_back(static_cast<char>(v & 0xFF));
  o.push_back(static_cast<char>(v >> 8));
}
inline void put32(std::string& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace folimo::docbin::bytes
