#pragma once
// Small helpers shared by the font modules: ASCII case, white space, big-endian
// writing and a total order of floats.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::fonts::text {

// The text with A-Z lowered (other bytes unchanged).
inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

inline bool is_ws(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// The text without ASCII white space at either end.
inline std::string trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && is_ws(s[a])) ++a;
  while (b > a && is_ws(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

inline void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, uint16_t(v >> 16));
  put16(b, uint16_t(v));
}

// A key whose integer order is the IEEE total order of the floats.
inline int32_t total_order_key(float f) {
  int32_t i;
  std::memcpy(&i, &f, 4);
  return i ^ int32_t(uint32_t(i >> 31) >> 1);
}

}  // namespace folimo::fonts::text
