#include "base/text.h"
#include "proof/proof.h"
#include "proof/uni.h"

namespace folimo::proof {

namespace {
bool word_char(char32_t c) {
  if (c < 0x80) return std::isalnum(int(c)) || c == '\'' || c == '-';
  return uni::is_alpha(c) || uni::is_numeric(c) || (c >= 0x610 && c <= 0x61A) || (c >= 0x64B && c <= 0x65F) ||
         c == 0x670 || (c >= 0x6D6 && c <= 0x6ED) || c == 0x640 || c == 0x2019;
}
bool edge_char(char32_t c) { return c == '\'' || c == '-' || c == 0x2019; }
}  // namespace

std::vector<std::pair<size_t, size_t>> words(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> out;
  auto flush = [&](size_t s, size_t e) {
    std::string_view w = uni::trim_if(text.substr(s, e - s), edge_char);
    if (!w.empty()) {
      size_t ws = size_t(w.data() - text.data());
      out.emplace_back(ws, ws + w.size());
    }
  };
  uni::each_run(
      text, [](char32_t c) { return c != 0xFFFD && word_char(c); }, flush);
  return out;
}

namespace vi {

bool is_vietnamese_word(std::string_view word) {
  bool prev_mark = false;
  for (size_t i = 0; i < word.size();) {
    auto d = base::char_at(word, i);
    char32_t c = d.cp;
    if (c == 0x128 || c == 0x129 || c == 0x168 || c == 0x169 || c == 0x1A0 || c == 0x1A1 || c == 0x1AF || c == 0x1B0 ||
        c == 0x309 || c == 0x31B || c == 0x323 || (c >= 0x1EA0 && c <= 0x1EF9))
      return true;
    bool mark = c >= 0x300 && c <= 0x36F;
    if (mark && prev_mark) return true;
    prev_mark = mark;
    i += d.len;
  }
  return false;
}

bool looks_vietnamese(std::string_view text) {
  auto wc = [](char32_t c) {
    return (c < 0x80 && std::isalnum(int(c))) || (c >= 0x80 && uni::is_alpha(c)) || (c >= 0xB2 && uni::is_numeric(c)) ||
           (c >= 0x300 && c <= 0x36F);
  };
  size_t n = 0, v = 0;
  uni::each_run(text, wc, [&](size_t s, size_t e) {
    ++n;
    if (is_vietnamese_word(text.substr(s, e - s))) ++v;
  });
  return v >= 1 && (n < 4 || v >= 2) && 6 * v >= n;
}

}  // namespace vi

}  // namespace folimo::proof
