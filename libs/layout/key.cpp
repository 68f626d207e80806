#include "layout/key.h"

#include "layout/model.h"

#include <bit>
#include <random>

namespace folimo::layout {

namespace {
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }
}  // namespace

bool Key::operator==(const Key& o) const {
  if (hashed_ && o.hashed_ && map_hash_ != o.map_hash_) return false;
  return page == o.page && label == o.label && read == o.read && grid == o.grid && revision == o.revision &&
         page_starts == o.page_starts && cell == o.cell && notes == o.notes && exclusions == o.exclusions &&
         styleref == o.styleref && doc_fields == o.doc_fields && bits(width) == bits(o.width) &&
         first_equation == o.first_equation && env == o.env && leave_out == o.leave_out && hf_shift == o.hf_shift &&
         bits(hf_width) == bits(o.hf_width);
}

void Key::hash_into(Hasher& h) const {
  h.put(page);
  h.put(label);
  h.put(read);
  h.put(grid);
  h.put(revision);
  h.put(page_starts);
  h.put(cell);
  h.put(notes);
  h.put(exclusions);
  h.put(styleref);
  h.put(doc_fields);
  h.put(width);
  h.put(first_equation);
  h.put(env);
  h.put(leave_out);
  h.put(hf_shift);
  h.put(hf_width);
}

KeyHash::KeyHash() {
  static thread_local std::mt19937_64 seeds{std::random_device{}()};
  k0 = seeds();
  k1 = seeds();
}

namespace {
// A fast 64-bit mix for the cache maps; fingerprints use SipHash instead.
uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}
}  // namespace

uint64_t Key::map_hash() const {
  if (hashed_) return map_hash_;
  const Key& k = *this;
  uint64_t h = 0;
  if (k.page) {
    const auto& [p, n, s, sec, b, f] = *k.page;
    h = mix(mix(mix(mix(mix(mix(h, p), n), s), sec), b), f);
  }
  if (k.label) h = mix(h, std::hash<std::string_view>()(*k.label));
  h = mix(h, k.read ? uint64_t(*k.read) + 1 : 0);
  for (uint32_t g : k.grid) h = mix(h, g);
  h = mix(h, k.revision);
  h = mix(h, k.page_starts ^ (k.cell << 1) ^ (k.notes << 2));
  h = mix(h, k.exclusions ^ (k.styleref << 1) ^ (k.doc_fields << 2));
  h = mix(h, uint64_t(bits(k.width)) << 32 | k.first_equation);
  h = mix(h,
          uint64_t(k.env) | uint64_t(k.leave_out) << 1 | uint64_t(k.hf_shift) << 2 | uint64_t(bits(k.hf_width)) << 3);
  map_hash_ = h;
  hashed_ = true;
  return h;
}

size_t KeyHash::operator()(const Key& k) const { return size_t(mix(mix(k0, k.map_hash()), k1)); }

uint64_t MemoBase::hash() const {
  uint64_t h = mix(mix(mix(where, format), swaps), generation);
  for (uint32_t g : grid) h = mix(h, g);
  h = mix(h, read ? uint64_t(*read) + 1 : 0);
  h = mix(h, base_width ? uint64_t(bits(*base_width)) + 1 : 0);
  h = mix(h, uint64_t(bits(width)) << 32 | bits(hf_width));
  h = mix(h, uint64_t(compat) << 8 | uint64_t(hf_shift) | uint64_t(leave_out) << 1 | uint64_t(env) << 2 |
                 uint64_t(plain_view) << 3 | uint64_t(same_style_space) << 4 | uint64_t(sum_spacing) << 5);
  return h;
}

}  // namespace folimo::layout
