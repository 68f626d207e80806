#pragma once
// Fingerprints that are equal in every run (SipHash-1-3 with zero keys over
// the values themselves) and the identity of one paragraph layout in the
// layout cache.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <memory>
#include <unordered_map>

#include "base/siphash.h"

namespace folimo::layout::para {
struct ParaLayout;
}

namespace folimo::layout {

// The standard hash encoding: a bool or byte as one byte, integers in their
// own width, an enumeration as 64 bits, a float as its bit pattern, a string
// as its bytes and 0xFF, a list as its length and elements, an optional as a
// present flag and its value.
class Hasher {
 public:
  explicit Hasher(uint64_t k0 = 0, uint64_t k1 = 0) : h_(k0, k1) {}
  void u8(uint8_t v) { h_.write_u8(v); }
  void boolean(bool v) { h_.write_u8(v ? 1 : 0); }
  void u32(uint32_t v) { h_.write_u32(v); }
  void u64(uint64_t v) { h_.write_u64(v); }
  void f32(float v) { h_.write_f32(v); }
  void str(std::string_view s) {
    h_.write_str(s);
    h_.write_u8(0xFF);
  }
  void len(size_t n) { h_.write_u64(n); }
  uint64_t finish() const { return h_.finish(); }

  template <class T>
  void put(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      boolean(v);
    } else if constexpr (std::is_enum_v<T>) {
      u64(uint64_t(v));
    } else if constexpr (std::is_same_v<T, float>) {
      f32(v);
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 1) {
      u8(uint8_t(v));
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 4) {
      u32(uint32_t(v));
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 8) {
      u64(uint64_t(v));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      str(std::string_view(v));
    } else {
      put_other(v);
    }
  }

 private:
  template <class T>
  void put_other(const std::optional<T>& v) {
    u64(v ? 1 : 0);
    if (v) put(*v);
  }
  template <class T>
  void put_other(const std::vector<T>& v) {
    len(v.size());
    for (const auto& e : v) put(e);
  }
  template <class A, class B>
  void put_other(const std::pair<A, B>& v) {
    put(v.first);
    put(v.second);
  }
  template <class... T>
  void put_other(const std::tuple<T...>& v) {
    std::apply([&](const auto&... e) { (put(e), ...); }, v);
  }
  template <class T, size_t N>
  void put_other(const std::array<T, N>& v) {
    for (const auto& e : v) put(e);
  }

  base::SipHasher13 h_;
};

// The fingerprint of values, written in order.
template <class... T>
uint64_t hash_of(const T&... values) {
  Hasher h;
  (h.put(values), ...);
  return h.finish();
}

// The identity of one paragraph layout: everything that changes the laid-out
// result. Floats compare by their bit patterns.
struct Key {
  // (page, total pages, section pages, section, bookmark-page fingerprint,
  // page number format), for a paragraph with a page-dependent field.
  std::optional<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint64_t, uint32_t>> page;
  std::optional<std::string> label;
  std::optional<uint32_t> read;
  // The document grid as paragraph layout takes it, floats as bit patterns.
  std::array<uint32_t, 6> grid{};
  uint64_t revision = 0;
  uint64_t page_starts = 0;
  uint64_t cell = 0;
  uint64_t notes = 0;
  uint64_t exclusions = 0;
  uint64_t styleref = 0;
  // Title, author and file name for a paragraph whose fields show them.
  uint64_t doc_fields = 0;
  float width = 0;
  uint32_t first_equation = 0;
  bool env = false;
  bool leave_out = false;
  // The header and footer shift in force: (flag, text width).
  bool hf_shift = false;
  float hf_width = 0;

  bool operator==(const Key& o) const;
  // The key's fields in the standard encoding.
  void hash_into(Hasher& h) const;
  // The map hash of the fields, worked out once: a key is looked up in
  // several maps per pass. Keys are not changed once they are looked up.
  uint64_t map_hash() const;

 private:
  mutable uint64_t map_hash_ = 0;
  mutable bool hashed_ = false;
};

// Hashes keys for the cache maps; each map seeds its own.
struct KeyHash {
  uint64_t k0 = 0, k1 = 0;
  KeyHash();
  size_t operator()(const Key& k) const;
};

// A cached paragraph layout and the pass that last used it.
struct CachedPara {
  std::shared_ptr<const para::ParaLayout> layout;
  uint64_t pass = 0;
  // The proofing entry was last seen final (complete, not dirty); whoever
  // changes an entry clears this, so hits skip looking the entry up.
  bool proof_final = false;
};

// The cache's paragraph layouts by key.
using ParaMap = std::unordered_map<Key, CachedPara, KeyHash>;

}  // namespace folimo::layout
