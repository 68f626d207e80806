#include "doc/cluster.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

#include "base/text.h"
#include "base/utf8.h"

namespace folimo::doc::cluster {
namespace {

namespace utf8 = base::utf8;

bool is_stacking(char32_t c) { return c == 0x1039 || c == 0x17D2 || c == 0x1A60; }

bool is_dependent(char32_t c) {
  auto in = [c](char32_t a, char32_t b) { return c >= a && c <= b; };
  return in(0x102B, 0x103E) || in(0x1056, 0x1059) || in(0x105E, 0x1060) || in(0x1062, 0x1064) || in(0x1067, 0x106D) ||
         in(0x1071, 0x1074) || in(0x1082, 0x108D) || c == 0x108F || in(0x109A, 0x109D) || in(0x17B4, 0x17D1) ||
         c == 0x17D3 || c == 0x17DD || in(0x1A55, 0x1A5E) || in(0x1A61, 0x1A7C) || c == 0x1A7F || c == 0xA9E5 ||
         in(0xAA7B, 0xAA7D);
}

bool is_myanmar(char32_t c) {
  return (c >= 0x1000 && c <= 0x109F) || (c >= 0xA9E0 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F);
}

bool starts_syllable(char32_t c) {
  auto in = [c](char32_t a, char32_t b) { return c >= a && c <= b; };
  return in(0x1000, 0x102A) || c == 0x103F || in(0x1050, 0x1055) || in(0x105A, 0x105D) || c == 0x1061 || c == 0x1065 ||
         c == 0x1066 || in(0x106E, 0x1070) || in(0x1075, 0x1081) || c == 0x108E;
}

char32_t char_at(std::string_view s, size_t i) { return base::char_at(s, i).cp; }
char32_t char_before(std::string_view s, size_t i) { return base::char_before(s, i).cp; }

// Our rules over a UAX #29 boundary strictly inside the text.
bool keeps_boundary(std::string_view s, size_t i) {
  return !is_stacking(char_before(s, i)) && !is_dependent(char_at(s, i));
}

// A grapheme-cluster iterator over a UTF-8 text, whose native indexes are byte
// offsets. The ICU iterator is made once per thread; the text must outlive it.
class Graphemes {
 public:
  explicit Graphemes(std::string_view s) {
    UErrorCode st = U_ZERO_ERROR;
    utext_openUTF8(&ut_, s.data(), static_cast<int64_t>(s.size()), &st);
    bi_ = iterator();
    if (bi_ && U_SUCCESS(st)) bi_->setText(&ut_, st);
    ok_ = bi_ && U_SUCCESS(st);
    size_ = s.size();
  }
  ~Graphemes() { utext_close(&ut_); }
  Graphemes(const Graphemes&) = delete;
  Graphemes& operator=(const Graphemes&) = delete;

  bool is_boundary(size_t i) { return !ok_ || bi_->isBoundary(static_cast<int32_t>(i)); }
  size_t following(size_t i) { return done(ok_ ? bi_->following(static_cast<int32_t>(i)) : -1, size_); }
  size_t preceding(size_t i) { return done(ok_ ? bi_->preceding(static_cast<int32_t>(i)) : -1, 0); }

 private:
  static size_t done(int32_t r, size_t fallback) {
    return r == icu::BreakIterator::DONE ? fallback : static_cast<size_t>(r);
  }
  static icu::BreakIterator* iterator() {
    thread_local std::unique_ptr<icu::BreakIterator> bi = [] {
      UErrorCode st = U_ZERO_ERROR;
      std::unique_ptr<icu::BreakIterator> b(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), st));
      if (U_FAILURE(st)) b.reset();
      return b;
    }();
    return bi.get();
  }

  UText ut_ = UTEXT_INITIALIZER;
  icu::BreakIterator* bi_ = nullptr;
  bool ok_ = false;
  size_t size_ = 0;
};

// ICU addresses text with 32-bit offsets; longer texts fall back to code points.
constexpr size_t kMaxIcuText = 0x7FFFFFFF;

size_t clamp_back(std::string_view s, size_t i) {
  if (i >= s.size()) return s.size();
  while (i > 0 && !utf8::is_char_boundary(s, i)) --i;
  return i;
}

}  // namespace

bool is_cluster_boundary(std::string_view text, size_t offset) {
  if (offset == 0 || offset >= text.size()) return true;
  if (!utf8::is_char_boundary(text, offset)) return false;
  if (text.size() <= kMaxIcuText && !Graphemes(text).is_boundary(offset)) return false;
  return keeps_boundary(text, offset);
}

std::vector<size_t> cluster_starts(std::string_view text) {
  std::vector<size_t> out;
  if (text.empty()) return out;
  out.push_back(0);
  if (text.size() > kMaxIcuText) {
    for (size_t i = utf8::next_char_start(text, 0); i < text.size(); i = utf8::next_char_start(text, i))
      if (keeps_boundary(text, i)) out.push_back(i);
    return out;
  }
  Graphemes g(text);
  for (size_t i = g.following(0); i < text.size(); i = g.following(i))
    if (utf8::is_char_boundary(text, i) && keeps_boundary(text, i)) out.push_back(i);
  return out;
}

std::vector<size_t> myanmar_breaks(std::string_view text) {
  struct Ch {
    size_t at;
    char32_t c;
  };
  std::vector<Ch> cs;
  for (size_t i = 0; i < text.size(); i = utf8::next_char_start(text, i)) cs.push_back({i, char_at(text, i)});
  std::vector<size_t> out;
  for (size_t i = 1; i < cs.size(); ++i) {
    if (!is_myanmar(cs[i - 1].c) || !starts_syllable(cs[i].c) || is_stacking(cs[i - 1].c)) continue;
    size_t j = i + 1;
    if (j < cs.size() && (cs[j].c == 0x103B || cs[j].c == 0x103E)) j = i + 2;
    if (j < cs.size() && (cs[j].c == 0x1037 || cs[j].c == 0x1039 || cs[j].c == 0x103A)) continue;
    out.push_back(cs[i].at);
  }
  return out;
}

size_t next_boundary(std::string_view text, size_t offset) {
  size_t p = clamp_back(text, offset);
  if (p >= text.size()) return text.size();
  if (text.size() > kMaxIcuText) {
    do p = utf8::next_char_start(text, p);
    while (p < text.size() && !keeps_boundary(text, p));
    return p;
  }
  Graphemes g(text);
  do p = g.following(p);
  while (p < text.size() && !(utf8::is_char_boundary(text, p) && keeps_boundary(text, p)));
  return p;
}

size_t prev_boundary(std::string_view text, size_t offset) {
  size_t p = clamp_back(text, offset);
  if (p == 0) return 0;
  if (text.size() > kMaxIcuText) {
    do p = utf8::prev_char_start(text, p);
    while (p > 0 && !keeps_boundary(text, p));
    return p;
  }
  Graphemes g(text);
  do p = g.preceding(p);
  while (p > 0 && !(utf8::is_char_boundary(text, p) && keeps_boundary(text, p)));
  return p;
}

}  // namespace folimo::doc::cluster
