// What proofing needs of the Arabic proofing: detection of Arabic and English
// words, and the Arabic spelling worker's verdicts as findings.

#include "proof/ar.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "proof/hp.h"
#include "proof/uni.h"
#include "proof/user_dict.h"

namespace folimo::proof {

namespace ar {

namespace {
using K = ProofLang::Kind;
constexpr size_t kContext = 512;

bool persian_letter(char32_t c) {
  switch (c) {
    case 0x679:
    case 0x67E:
    case 0x686:
    case 0x688:
    case 0x691:
    case 0x698:
    case 0x6A9:
    case 0x6AF:
    case 0x6BA:
    case 0x6BE:
    case 0x6CC:
    case 0x6D2:
      return true;
    default:
      return false;
  }
}
bool sentence_delimiter(char32_t c) {
  return c == '\n' || c == '!' || c == '"' || c == '.' || c == '?' || c == 0xAB || c == 0xBB || c == 0x61F ||
         c == 0x201C || c == 0x201D;
}
bool letter(char32_t c) {
  return (c < 0x80 && std::isalpha(int(c))) || (c >= 0xAA && uni::is_alpha(c) && !is_arabic_mark(c));
}
}  // namespace

bool is_arabic_letter(char32_t c) {
  return (c >= 0x621 && c <= 0x63A) || (c >= 0x641 && c <= 0x64A) || c == 0x66E || c == 0x66F || c == 0x671;
}
bool is_arabic_mark(char32_t c) {
  return (c >= 0x610 && c <= 0x61A) || (c >= 0x64B && c <= 0x65F) || c == 0x670 || (c >= 0x6D6 && c <= 0x6ED);
}

bool valid_word(std::string_view w) {
  if (w.empty() || w.size() > 256 || !base::utf8::is_valid(w)) return false;
  bool any = false;
  for (size_t i = 0; i < w.size();) {
    auto d = base::char_at(w, i);
    bool l = is_arabic_letter(d.cp);
    if (!l && !is_arabic_mark(d.cp) && d.cp != 0x640) return false;
    any |= l;
    i += d.len;
  }
  return any;
}

ProofLang detected_language(std::string_view word, ProofLang lang) {
  if (lang.kind != K::En && lang.kind != K::Ar) return lang;
  for (size_t i = 0; i < word.size(); i += base::char_at(word, i).len)
    if (persian_letter(base::char_at(word, i).cp)) return lang;
  for (size_t i = 0; i < word.size(); i += base::char_at(word, i).len) {
    char32_t c = base::char_at(word, i).cp;
    if (!letter(c)) continue;
    if (is_arabic_letter(c)) return {K::Ar};
    if (c < 0x80 && lang.kind == K::Ar) return {K::En};
    return lang;
  }
  return lang;
}

ProofLang contextual_language(std::string_view text, size_t pos, ProofLang lang) {
  if ((lang.kind != K::En && lang.kind != K::Ar) || text.empty() || !base::utf8::is_char_boundary(text, pos))
    return lang;
  size_t lo = pos > kContext ? base::utf8::prev_char_start(text, pos - kContext + 1) : 0;
  size_t hi = std::min(text.size(), pos + kContext);
  while (hi < text.size() && !base::utf8::is_char_boundary(text, hi)) --hi;
  size_t s = pos;
  while (s > lo) {
    auto d = base::char_before(text, s);
    if (sentence_delimiter(d.cp)) break;
    s -= d.len;
  }
  size_t e = pos;
  while (e < hi) {
    auto d = base::char_at(text, e);
    if (sentence_delimiter(d.cp)) break;
    e += d.len;
  }
  std::string_view sentence = text.substr(s, e - s);
  for (size_t i = 0; i < sentence.size(); i += base::char_at(sentence, i).len) {
    char32_t c = base::char_at(sentence, i).cp;
    if (c >= 0x6F0 && c <= 0x6F9) return {K::Unsupported};
  }
  for (auto w : base::split_white(sentence))
    for (std::string_view f : {"است", "این", "برای", "می", "که\u200cها", "هست", "نیست"})
      if (w == f) return {K::Unsupported};
  size_t t = pos;
  while (t < text.size() && !base::is_white_space(base::char_at(text, t).cp)) t += base::char_at(text, t).len;
  return detected_language(text.substr(pos, t - pos), lang);
}

std::optional<bool> check(std::string_view word) {
  if (product_terms::contains(word, {K::Ar})) return true;
  return hp::arabic().check(word);
}

bool word_pending_in(std::string_view word, ProofLang lang) { return hp::word_pending_in(word, lang); }

}  // namespace ar

namespace nu_direra_spelling {

std::optional<Issue> cached_issue(std::string_view text, size_t start, size_t end) {
  if (start > end || end > text.size() || !base::utf8::is_char_boundary(text, start) ||
      !base::utf8::is_char_boundary(text, end))
    return std::nullopt;
  std::string_view word = text.substr(start, end - start);
  if (in_user_dictionary(uni::lower(word)) || product_terms::contains(word, {ProofLang::Kind::Ar}) ||
      !ar::valid_word(word))
    return std::nullopt;
  auto v = hp::arabic().check(word);
  if (!v || *v) return std::nullopt;
  return Issue{"خطأ إملائي محتمل", {}, start, end, {ProofLang::Kind::Ar}, kSpelling};
}

bool word_pending(std::string_view text, size_t start, size_t end) {
  if (start > end || end > text.size()) return false;
  std::string_view word = text.substr(start, end - start);
  if (!ar::valid_word(word)) return false;
  return hp::arabic().word_pending(word);
}

std::vector<std::string> with_variant_standard(std::string_view, std::vector<std::string> candidates, size_t limit) {
  if (candidates.size() > limit) candidates.resize(limit);
  return candidates;
}

}  // namespace nu_direra_spelling

namespace lex::native {
bool poll_ready() { return true; }
void add_issues(std::vector<Issue>&, std::string_view, const std::function<ProofLang(size_t)>&) {}
}  // namespace lex::native

namespace grammar_ar {
std::vector<std::pair<std::string, Issue>> scan(std::string_view, const std::function<bool(std::string_view)>&) {
  return {};
}
}  // namespace grammar_ar

}  // namespace folimo::proof
