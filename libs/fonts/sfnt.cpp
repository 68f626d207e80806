#include "fonts/sfnt.h"

#include <cstring>

namespace folimo::fonts::sfnt {

bool starts_with(Bytes b, std::string_view magic) {
  return b.size() >= magic.size() && std::memcmp(b.data(), magic.data(), magic.size()) == 0;
}

namespace {

std::optional<Font> read_directory(Bytes data, size_t at) {
  if (at + 12 > data.size()) return std::nullopt;
  uint16_t n = u16(data, at + 4);
  if (at + 12 + size_t(n) * 16 > data.size()) return std::nullopt;
  Font f{data, {}};
  f.tables.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    size_t r = at + 12 + i * 16;
    f.tables.push_back({u32(data, r), u32(data, r + 8), u32(data, r + 12)});
  }
  return f;
}

}  // namespace

uint32_t face_count(Bytes data) {
  if (data.size() < 12) return 0;
  if (starts_with(data, "ttcf")) {
    uint64_t n = u32(data, 8);
    return 12 + 4 * n > data.size() ? 0 : uint32_t(n);
  }
  return read_directory(data, 0) ? 1 : 0;
}

std::optional<Font> open(Bytes data, uint32_t index) {
  if (data.size() < 12) return std::nullopt;
  if (starts_with(data, "ttcf")) {
    uint64_t n = u32(data, 8);
    if (index >= n || 12 + 4 * uint64_t(index) + 4 > data.size()) return std::nullopt;
    return read_directory(data, u32(data, 12 + 4 * size_t(index)));
  }
  if (index != 0) return std::nullopt;
  return read_directory(data, 0);
}

std::optional<Bytes> Font::table(uint32_t t) const {
  for (const Table& r : tables) {
    if (r.tag != t) continue;
    if (uint64_t(r.offset) + r.length > data.size()) return std::nullopt;
    return data.subspan(r.offset, r.length);
  }
  return std::nullopt;
}

bool Font::has(uint32_t t) const {
  for (const Table& r : tables)
    if (r.tag == t) return true;
  return false;
}

bool parses(const Font& f) {
  auto head = f.table(tag("head"));
  return head && head->size() >= 54 && f.table(tag("hhea")) && f.table(tag("maxp"));
}

}  // namespace folimo::fonts::sfnt
