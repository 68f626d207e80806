#include "docbin/metadata.h"

#include <algorithm>
#include <array>
#include <charconv>

#include <unicode/ucnv.h>

#include "base/utf8.h"
#include "docbin/bytes.h"

namespace folimo::docbin::metadata {

namespace {

constexpr std::array<uint8_t, 16> kFmtid = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                            0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};

std::string codepage_text(std::string_view b, uint16_t cp) {
  if (cp == 65001) return base::utf8::to_valid_lossy(b);
  if (cp == 1252) {
    std::string out;
    for (char c : b) base::utf8::append(out, bytes::cp1252(static_cast<uint8_t>(c)));
    return out;
  }
  if (cp != 874 && (cp < 1250 || cp > 1258)) return {};
  UErrorCode err = U_ZERO_ERROR;
  std::string name = "windows-" + std::to_string(cp);
  UConverter* conv = ucnv_open(name.c_str(), &err);
  if (U_FAILURE(err)) return {};
  std::string out(b.size() * 3 + 4, '\0');
  UConverter* utf8 = ucnv_open("UTF-8", &err);
  char* target = out.data();
  const char* src = b.data();
  ucnv_convertEx(utf8, conv, &target, out.data() + out.size(), &src, b.data() + b.size(), nullptr, nullptr, nullptr,
                 nullptr, true, true, &err);
  ucnv_close(utf8);
  ucnv_close(conv);
  if (U_FAILURE(err)) return {};
  out.resize(static_cast<size_t>(target - out.data()));
  return out;
}

}  // namespace

std::optional<doc::CoreProps> parse(std::string_view s) {
  if (s.size() < 48 || s.size() > kMaxSummary) return std::nullopt;
  if (bytes::w16(s, 0) != 0xFFFE || bytes::w16(s, 2) >= 2) return std::nullopt;
  if (!std::equal(kFmtid.begin(), kFmtid.end(), s.begin() + 28,
                  [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
    return std::nullopt;
  if (bytes::d32(s, 24) != 1) return std::nullopt;
  uint64_t o = bytes::d32(s, 44);
  if (o < 48 || o % 4 != 0 || o + 4 > s.size()) return std::nullopt;
  uint64_t size = bytes::d32(s, o);
  if (size < 8 || o + size > s.size()) return std::nullopt;
  std::string_view set = s.substr(o, size);
  uint64_t n = bytes::d32(set, 4);
  if (n > 4096 || size < 8 * n + 8) return std::nullopt;
  auto value = [&](uint32_t id) -> std::optional<std::string_view> {
    for (size_t i = 0; i < n; ++i) {
      if (bytes::d32(set, 8 + 8 * i) != id) continue;
      uint64_t off = bytes::d32(set, 12 + 8 * i);
      if (off % 4 != 0 || off < 8 * n + 8 || off >= size) return std::nullopt;
      uint64_t end = size;
      for (size_t j = 0; j < n; ++j) {
        uint64_t other = bytes::d32(set, 12 + 8 * j);
        if (other > off && other < end) end = other;
      }
      return set.substr(off, end - off);
    }
    return std::nullopt;
  };
  auto cpv = value(1);
  if (!cpv || bytes::d32(*cpv, 0) != 2 || cpv->size() < 6) return std::nullopt;
  uint16_t cp = bytes::w16(*cpv, 4);
  auto text = [&](uint32_t id) -> std::string {
    auto v = value(id);
    if (!v) return {};
    uint32_t type = bytes::d32(*v, 0);
    uint32_t count = bytes::d32(*v, 4);
    if ((type != 30 && type != 31) || count > 65536) return {};
    uint64_t len = type == 30 ? count : 2ull * count;
    if (v->size() < 8 + len) return {};
    std::string_view data = v->substr(8, len);
    if (type == 31 || cp == 1200) {
      if (len % 2) return {};
      return bytes::utf16(data, 0, data.size() / 2);
    }
    size_t z = data.find('\0');
    return codepage_text(data.substr(0, z), cp);
  };
  doc::CoreProps c;
  c.title = text(2);
  c.subject = text(3);
  c.creator = text(4);
  c.keywords = text(5);
  c.description = text(6);
  c.lastModifiedBy = text(8);
  std::string rev = text(9);
  uint32_t r = 0;
  auto [p, ec] = std::from_chars(rev.data(), rev.data() + rev.size(), r);
  c.revision = (!rev.empty() && ec == std::errc() && p == rev.data() + rev.size() && rev[0] != '+') ? r : 0;
  return c;
}

std::optional<doc::CoreProps> read(const docx::cfb::Reader& cfb) {
  std::string path = "/\x05SummaryInformation";
  if (!cfb.is_stream(path)) return std::nullopt;
  auto s = cfb.read(path, kMaxSummary);
  if (!s) return std::nullopt;
  return parse(*s);
}

}  // namespace folimo::docbin::metadata
