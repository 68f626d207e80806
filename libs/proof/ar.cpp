// What proofing needs of the Arabic proofing: detection of Arabic and English
// words, and the Arabic spelling worker's verdicts as findings.

#include "proof/ar.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "proof/grammar.h"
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

namespace {

bool arabic_char(char32_t c) { return ar::is_arabic_letter(c) || ar::is_arabic_mark(c) || c == 0x640; }
bool arabic_digit(char32_t c) { return (c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9); }
bool western_digit(char32_t c) { return c >= '0' && c <= '9'; }
char32_t arabic_for(char32_t latin) {
  switch (latin) {
    case ',':
      return 0x60C;
    case ';':
      return 0x61B;
    case '?':
      return 0x61F;
    default:
      return 0;
  }
}
bool arabic_mark_punct(char32_t c) { return c == 0x60C || c == 0x61B || c == 0x61F; }

std::string utf8(char32_t c) {
  std::string s;
  base::utf8::append(s, c);
  return s;
}

}  // namespace

// The Arabic checks that need no lexicon: repeated words, spacing around
// punctuation, Latin punctuation after Arabic letters, mixed digit systems and
// the common misspelling of "to".
std::vector<std::pair<std::string, Issue>> scan(std::string_view text,
                                                const std::function<bool(std::string_view)>& rule_filter) {
  std::vector<std::pair<std::string, Issue>> out;
  auto add = [&](std::string_view id, size_t s, size_t e, std::vector<std::string> sugg) {
    if (!rule_filter(id)) return;
    const auto* info = grammar::rule(id);
    out.push_back({std::string(id), Issue{info ? std::string(info->explanation) : std::string(id),
                                          std::move(sugg),
                                          s,
                                          e,
                                          {ProofLang::Kind::Ar},
                                          kWithSuggestions}});
  };
  auto ws = words(text);
  auto is_arabic_word = [&](std::string_view w) {
    bool any = false;
    for (size_t i = 0; i < w.size(); i += base::char_at(w, i).len) {
      char32_t c = base::char_at(w, i).cp;
      if (!arabic_char(c)) return false;
      any |= ar::is_arabic_letter(c);
    }
    return any;
  };
  for (size_t i = 0; i < ws.size(); ++i) {
    auto [s, e] = ws[i];
    std::string_view w = text.substr(s, e - s);
    if (!is_arabic_word(w)) continue;
    if (w == "الي") add("ar.ila", s, e, {"إلى"});
    if (i + 1 < ws.size()) {
      auto [s1, e1] = ws[i + 1];
      if (base::trim_white(text.substr(e, s1 - e)).empty() && text.substr(s1, e1 - s1) == w)
        add("ar.repeat", s, e1, {std::string(w)});
    }
  }
  char32_t prev = 0;
  for (size_t i = 0; i < text.size();) {
    auto d = base::char_at(text, i);
    char32_t c = d.cp;
    size_t next = i + d.len;
    char32_t after = next < text.size() ? base::char_at(text, next).cp : 0;
    if (c == ' ' && after == ' ' && prev != ' ' && arabic_char(prev)) add("ar.double-space", i, i + 2, {" "});
    if (c == ' ' && arabic_char(prev) && (arabic_mark_punct(after) || after == '.' || after == '!' || after == ':'))
      add("ar.space-before", i, next + base::char_at(text, next).len, {utf8(after)});
    if (arabic_for(c) && arabic_char(prev)) add("ar.latin-punct", i, next, {utf8(arabic_for(c))});
    if (arabic_mark_punct(c) && ar::is_arabic_letter(after)) add("ar.space-after", i, next, {utf8(c) + " "});
    if (arabic_digit(c) || western_digit(c)) {
      size_t j = i;
      bool ar_digits = false, latin_digits = false;
      std::string western, eastern;
      while (j < text.size()) {
        char32_t x = base::char_at(text, j).cp;
        if (!arabic_digit(x) && !western_digit(x)) break;
        ar_digits |= arabic_digit(x);
        latin_digits |= western_digit(x);
        int v = western_digit(x) ? int(x - '0') : int(x >= 0x6F0 ? x - 0x6F0 : x - 0x660);
        western += char('0' + v);
        eastern += utf8(char32_t(0x660 + v));
        j += base::char_at(text, j).len;
      }
      if (ar_digits && latin_digits) add("ar.mixed-digits", i, j, {eastern, western});
      prev = base::char_before(text, j).cp;
      i = j;
      continue;
    }
    prev = c;
    i = next;
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return std::tie(a.second.start, a.second.end) < std::tie(b.second.start, b.second.end);
  });
  return out;
}

}  // namespace grammar_ar

}  // namespace folimo::proof
