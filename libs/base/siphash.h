#pragma once
// SipHash-1-3 (one compression round, three finalisation rounds) over bytes,
// for content hashes that must be the same in every run.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace folimo::base {

class SipHasher13 {
 public:
  explicit SipHasher13(uint64_t k0 = 0, uint64_t k1 = 0);
  void write(const void* data, size_t len);
  void write_u8(uint8_t v) { write(&v, 1); }
  void write_u32(uint32_t v);  // little-endian
  void write_u64(uint64_t v);  // little-endian
  void write_f32(float v);     // its IEEE bit pattern, little-endian
  void write_str(std::string_view s) { write(s.data(), s.size()); }
  uint64_t finish() const;

 private:
  uint64_t v0_, v1_, v2_, v3_;
  uint64_t tail_ = 0;
  size_t ntail_ = 0;
  uint64_t length_ = 0;
};

}  // namespace folimo::base
