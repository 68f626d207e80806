#pragma once
// Raw OpenType container reading: big-endian fields, collection headers and
// table directories, over bytes that the caller keeps alive.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace folimo::fonts::sfnt {

using Bytes = std::span<const uint8_t>;

// A four-byte table or axis tag, first character in the high byte.
constexpr uint32_t tag(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

inline uint16_t u16(Bytes b, size_t at) { return at + 2 <= b.size() ? uint16_t(b[at] << 8 | b[at + 1]) : 0; }
inline int16_t i16(Bytes b, size_t at) { return int16_t(u16(b, at)); }
inline uint32_t u32(Bytes b, size_t at) {
  return at + 4 <= b.size() ? uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]
                            : 0;
}

// True when the data starts with the four given bytes.
bool starts_with(Bytes b, std::string_view magic);

// Number of faces in font data: a collection's declared count (0 when its
// offset list does not fit), else 1 when the table directory reads, else 0.
// No cap; callers apply their own.
uint32_t face_count(Bytes data);

// One font of a file: its table records.
struct Font {
  Bytes data;  // the whole file
  struct Table {
    uint32_t tag;
    uint32_t offset;
    uint32_t length;
  };
  std::vector<Table> tables;

  // The table's bytes; nothing when it is missing or lies outside the data.
  std::optional<Bytes> table(uint32_t tag) const;
  // The table's bytes, or an empty span.
  Bytes table_or_empty(uint32_t t) const { return table(t).value_or(Bytes{}); }
  bool has(uint32_t t) const;
};

// Opens the font at `index`: a collection member, or the file itself for
// index 0. Nothing when the header or table records do not read, or when a
// single font is asked for a non-zero index.
std::optional<Font> open(Bytes data, uint32_t index);

// True when the font has the tables a face needs ("head", "hhea", "maxp")
// and a readable header.
bool parses(const Font& f);

}  // namespace folimo::fonts::sfnt
