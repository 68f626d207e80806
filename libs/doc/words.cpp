#include "doc/words.h"

#include "base/text.h"
#include "base/utf8.h"
#include "doc/bidi.h"
#include "doc/cluster.h"

namespace folimo::doc::words {
namespace {

bool backspaces_code_point(char32_t c) {
  auto in = [c](char32_t a, char32_t b) { return c >= a && c <= b; };
  return in(0x0900, 0x0DFF) || in(0x0E00, 0x0FFF) || in(0x1000, 0x109F) || in(0x1780, 0x17FF) || in(0x1A20, 0x1AAF) ||
         in(0x1B00, 0x1B7F) || in(0xA980, 0xA9FF) || in(0xAA60, 0xAA7F);
}

// Sentence ends: the ASCII ones and the Arabic question mark and full stop.
bool ends_sentence(char32_t c) { return c == '.' || c == '!' || c == '?' || c == 0x061F || c == 0x06D4; }

bool is_space(char32_t c) { return c == 0x20 || c == 0xA0; }

}  // namespace

size_t clamp(std::string_view text, size_t offset) {
  if (offset >= text.size()) return text.size();
  while (offset > 0 && !base::utf8::is_char_boundary(text, offset)) --offset;
  return offset;
}

size_t backspace_from(std::string_view text, size_t offset) {
  size_t p = clamp(text, offset);
  if (p == 0) return 0;
  auto c = base::char_before(text, p);
  if (backspaces_code_point(c.cp)) return p - c.len;
  return cluster::prev_boundary(text, p);
}

size_t word_start(std::string_view text, size_t offset) {
  size_t p = clamp(text, offset);
  bool seen_word = false;
  while (p > 0) {
    auto c = base::char_before(text, p);
    bool word = bidi::is_word_char(c.cp);
    if (seen_word && !word) return p;
    seen_word = seen_word || word;
    p -= c.len;
  }
  return 0;
}

size_t word_end(std::string_view text, size_t offset) {
  size_t p = clamp(text, offset);
  if (p == text.size()) return p;
  char32_t c0 = base::char_at(text, p).cp;
  bool single = !bidi::is_word_char(c0) || c0 == '\'';
  bool passed_space = false, passed_any = false;
  while (p < text.size()) {
    auto c = base::char_at(text, p);
    if (is_space(c.cp)) {
      passed_space = true;
    } else if (passed_space) {
      return p;
    } else if (single ? passed_any : !bidi::is_word_char(c.cp)) {
      return p;
    }
    passed_any = true;
    p += c.len;
  }
  return text.size();
}

std::pair<size_t, size_t> word_at(std::string_view text, size_t offset) {
  size_t p = clamp(text, offset);
  size_t start = p;
  while (start > 0) {
    auto c = base::char_before(text, start);
    if (!bidi::is_word_char(c.cp)) break;
    start -= c.len;
  }
  size_t end = p;
  while (end < text.size()) {
    auto c = base::char_at(text, end);
    if (!bidi::is_word_char(c.cp)) break;
    end += c.len;
  }
  if (start == p && end == p && p < text.size()) end += base::char_at(text, p).len;
  while (end < text.size() && text[end] == ' ') ++end;
  return {start, end};
}

std::pair<size_t, size_t> sentence_at(std::string_view text, size_t offset) {
  size_t p = clamp(text, offset);
  size_t start = 0;
  bool after_end = false;
  for (size_t i = 0; i < p;) {
    auto c = base::char_at(text, i);
    if (c.cp != ' ') {
      if (after_end) start = i;
      after_end = ends_sentence(c.cp);
    }
    i += c.len;
  }
  after_end = false;
  for (size_t i = p; i < text.size();) {
    auto c = base::char_at(text, i);
    if (after_end && c.cp != ' ') return {start, i};
    if (ends_sentence(c.cp))
      after_end = true;
    else if (c.cp != ' ')
      after_end = false;
    i += c.len;
  }
  return {start, text.size()};
}

}  // namespace folimo::doc::words
