#include "layout/key.h"

#include <bit>
#include <random>

namespace folimo::layout {

namespace {
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }
}  // namespace

bool Key::operator==(const Key& o) const {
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

size_t KeyHash::operator()(const Key& k) const {
  Hasher h(k0, k1);
  k.hash_into(h);
  return size_t(h.finish());
}

}  // namespace folimo::layout
