#include "layout/kinsoku.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "base/utf8.h"

namespace folimo::layout::kinsoku {

bool is_east_asian(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3001 && c <= 0x303F) || (c >= 0x3040 && c <= 0x3098) ||
         (c >= 0x309B && c <= 0x30FF) || (c >= 0x3100 && c <= 0x312F) || (c >= 0x3190 && c <= 0x31FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

namespace {

bool western(std::string_view text, size_t start) {
  auto d = base::utf8::decode(text, start);
  if (!d) return false;
  char32_t c = d->cp;
  bool alnum = (c < 0x80 && std::isalnum(int(c))) || u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) ||
               u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
  return alnum && !is_east_asian(c);
}

// Grapheme cluster starts of a UTF-8 text, in bytes.
std::vector<size_t> grapheme_starts(std::string_view text) {
  std::vector<size_t> out;
  UErrorCode err = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &err);
  if (U_FAILURE(err)) return out;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), err));
  if (U_SUCCESS(err)) {
    it->setText(ut, err);
    for (int32_t p = it->first(); p != icu::BreakIterator::DONE && size_t(p) < text.size(); p = it->next())
      out.push_back(size_t(p));
  }
  utext_close(ut);
  return out;
}

}  // namespace

void apply(std::string_view text, std::vector<size_t>& breaks, bool kinsoku, bool word_wrap) {
  if (kinsoku) {
    std::erase_if(breaks, [&](size_t p) {
      if (p < text.size() && base::utf8::is_char_boundary(text, p)) {
        auto d = base::utf8::decode(text, p);
        if (d && kNoStart.find(d->cp) != std::u32string_view::npos) return true;
      }
      if (p > 0 && p <= text.size() && base::utf8::is_char_boundary(text, p)) {
        size_t q = base::utf8::prev_char_start(text, p);
        auto d = base::utf8::decode(text, q);
        if (d && kNoEnd.find(d->cp) != std::u32string_view::npos) return true;
      }
      return false;
    });
  } else {
    bool prev_ea = false;
    for (size_t i = 0; i < text.size();) {
      auto d = base::utf8::decode(text, i);
      size_t n = d ? d->len : 1;
      bool ea = d && is_east_asian(d->cp);
      if (i > 0 && ea && prev_ea) breaks.push_back(i);
      prev_ea = ea;
      i += n;
    }
  }
  if (!word_wrap) {
    std::vector<size_t> g = grapheme_starts(text);
    for (size_t k = 1; k < g.size(); ++k)
      if (western(text, g[k - 1]) && western(text, g[k])) breaks.push_back(g[k]);
  }
  if (breaks.size() >= 2) {
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  }
}

}  // namespace folimo::layout::kinsoku
