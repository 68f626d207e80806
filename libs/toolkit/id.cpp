#include "toolkit/id.h"

namespace folimo::toolkit {

namespace {
// 64-bit FNV-1a over the bytes, then a final mix so nearby inputs spread.
uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h == 0 ? 1 : h;
}
uint64_t fnv(uint64_t seed, const unsigned char* p, size_t n) {
  uint64_t h = 0xcbf29ce484222325ULL ^ seed;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}
}  // namespace

Id Id::with(std::string_view name) const {
  return Id(mix(fnv(value_, reinterpret_cast<const unsigned char*>(name.data()), name.size())));
}

Id Id::with(uint64_t value) const {
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(value >> (8 * i));
  return Id(mix(fnv(value_ ^ 0x9e3779b97f4a7c15ULL, b, 8)));
}

}  // namespace folimo::toolkit
