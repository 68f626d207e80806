#include "base/text.h"

#include "base/utf8.h"

namespace folimo::base {

bool is_white_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim_white(std::string_view s) {
  size_t b = 0;
  while (b < s.size()) {
    auto d = utf8::decode(s, b);
    if (!d || !is_white_space(d->cp)) break;
    b += d->len;
  }
  size_t e = s.size();
  while (e > b) {
    size_t p = utf8::prev_char_start(s, e);
    auto d = utf8::decode(s, p);
    if (!d || p + d->len != e || !is_white_space(d->cp)) break;
    e = p;
  }
  return s.substr(b, e - b);
}

namespace {
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

bool eq_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

utf8::Decoded char_at(std::string_view s, size_t i) {
  if (i >= s.size()) return {0, 0};
  auto d = utf8::decode(s, i);
  return d ? *d : utf8::Decoded{0xFFFD, 1};
}

utf8::Decoded char_before(std::string_view s, size_t i) {
  if (i == 0 || i > s.size()) return {0, 0};
  size_t b = utf8::prev_char_start(s, i);
  auto d = utf8::decode(s, b);
  if (d && b + d->len == i) return *d;
  return {0xFFFD, i - b};
}

std::vector<std::string_view> split_white(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0, start = std::string_view::npos;
  while (i < s.size()) {
    auto d = utf8::decode(s, i);
    size_t len = d ? d->len : 1;
    bool white = d && is_white_space(d->cp);
    if (white && start != std::string_view::npos) {
      out.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!white && start == std::string_view::npos) {
      start = i;
    }
    i += len;
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

}  // namespace folimo::base
