#include "base/utf8.h"

namespace folimo::base::utf8 {
namespace {

bool is_cont(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

bool is_char_boundary(std::string_view s, size_t i) {
  if (i == 0 || i == s.size()) return true;
  if (i > s.size()) return false;
  return !is_cont(static_cast<unsigned char>(s[i]));
}

size_t next_char_start(std::string_view s, size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && is_cont(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

size_t prev_char_start(std::string_view s, size_t i) {
  if (i > s.size()) i = s.size();
  if (i == 0) return 0;
  --i;
  while (i > 0 && is_cont(static_cast<unsigned char>(s[i]))) --i;
  return i;
}

std::optional<Decoded> decode(std::string_view s, size_t i) {
  if (i >= s.size()) return std::nullopt;
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char b0 = b(0);
  if (b0 < 0x80) return Decoded{b0, 1};
  size_t len;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return std::nullopt;
  }
  if (i + len > s.size()) return std::nullopt;
  if (b(1) < lo || b(1) > hi) return std::nullopt;
  cp = (cp << 6) | (b(1) & 0x3F);
  for (size_t k = 2; k < len; ++k) {
    if (!is_cont(b(k))) return std::nullopt;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  return Decoded{cp, len};
}

bool is_valid(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    auto d = decode(s, i);
    if (!d) return false;
    i += d->len;
  }
  return true;
}

void append(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string to_valid_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (auto d = decode(s, i)) {
      out.append(s.substr(i, d->len));
      i += d->len;
      continue;
    }
    // Skip the maximal prefix of a well-formed sequence (at least one byte),
    // so "\xE2\x82" becomes one U+FFFD, as the WHATWG decoder does.
    size_t skip = 1;
    unsigned char b0 = static_cast<unsigned char>(s[i]);
    size_t want = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : b0 >= 0xC2 && b0 <= 0xDF ? 2 : 1;
    while (skip < want && i + skip < s.size()) {
      unsigned char c = static_cast<unsigned char>(s[i + skip]);
      unsigned char lo = 0x80, hi = 0xBF;
      if (skip == 1) {
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
      }
      if (c < lo || c > hi) break;
      ++skip;
    }
    append(out, 0xFFFD);
    i += skip;
  }
  return out;
}

size_t char_count(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if (!is_cont(static_cast<unsigned char>(c))) ++n;
  return n;
}

}  // namespace folimo::base::utf8
