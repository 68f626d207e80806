#pragma once
// Builds zip archives byte by byte, so tests can make the damaged and
// hostile ones (lying sizes, unknown methods, encrypted entries, bombs).

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zipfix {

struct Entry {
  std::string name;
  std::string data;     // already compressed when method is 8
  uint16_t method = 0;  // 0 stored, 8 deflate, anything else as given
  uint32_t size = 0;    // declared uncompressed size
  uint32_t crc = 0;
  uint16_t flags = 0;  // bit 0: encrypted
};

inline std::string deflate_raw(const std::string& in, uint64_t zeros_after = 0) {
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out;
  char buf[1 << 16];
  auto pump = [&](const char* p, size_t n, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p));
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      deflate(&z, flush);
      out.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0);
  };
  pump(in.data(), in.size(), Z_NO_FLUSH);
  std::string zeros(1 << 20, '\0');
  while (zeros_after > 0) {
    size_t n = zeros_after < zeros.size() ? static_cast<size_t>(zeros_after) : zeros.size();
    pump(zeros.data(), n, Z_NO_FLUSH);
    zeros_after -= n;
  }
  pump(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  return out;
}

// An honest deflate entry of `n` zero bytes.
inline Entry zeros(std::string name, uint32_t n) {
  Entry e{std::move(name), deflate_raw("", n), 8, n, 0, 0};
  std::string buf(1 << 20, '\0');
  uLong crc = crc32(0, nullptr, 0);
  for (uint32_t left = n; left > 0;) {
    uInt k = left < buf.size() ? left : static_cast<uInt>(buf.size());
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buf.data()), k);
    left -= k;
  }
  e.crc = static_cast<uint32_t>(crc);
  return e;
}

inline Entry stored(std::string name, std::string data) {
  Entry e{std::move(name), std::move(data)};
  e.size = static_cast<uint32_t>(e.data.size());
  e.crc =
      static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
  return e;
}

inline Entry deflated(std::string name, const std::string& data) {
  Entry e = stored(std::move(name), data);
  e.data = deflate_raw(data);
  e.method = 8;
  return e;
}

inline void u16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void u32(std::string& s, uint32_t v) {
  u16(s, v & 0xFFFF);
  u16(s, v >> 16);
}

inline std::string build(const std::vector<Entry>& entries) {
  std::string out, cd;
  for (const Entry& e : entries) {
    auto offset = static_cast<uint32_t>(out.size());
    u32(out, 0x04034b50);
    u16(out, 20);
    u16(out, e.flags);
    u16(out, e.method);
    u16(out, 0);
    u16(out, 0x21);
    u32(out, e.crc);
    u32(out, static_cast<uint32_t>(e.data.size()));
    u32(out, e.size);
    u16(out, static_cast<uint32_t>(e.name.size()));
    u16(out, 0);
    out += e.name;
    out += e.data;
    u32(cd, 0x02014b50);
    u16(cd, 20);
    u16(cd, 20);
    u16(cd, e.flags);
    u16(cd, e.method);
    u16(cd, 0);
    u16(cd, 0x21);
    u32(cd, e.crc);
    u32(cd, static_cast<uint32_t>(e.data.size()));
    u32(cd, e.size);
    u16(cd, static_cast<uint32_t>(e.name.size()));
    u16(cd, 0);
    u16(cd, 0);
    u16(cd, 0);
    u16(cd, 0);
    u32(cd, 0);
    u32(cd, offset);
    cd += e.name;
  }
  auto cd_offset = static_cast<uint32_t>(out.size());
  out += cd;
  u32(out, 0x06054b50);
  u16(out, 0);
  u16(out, 0);
  u16(out, static_cast<uint32_t>(entries.size()));
  u16(out, static_cast<uint32_t>(entries.size()));
  u32(out, static_cast<uint32_t>(cd.size()));
  u32(out, cd_offset);
  u16(out, 0);
  return out;
}

}  // namespace zipfix
