// Hyphenation points: per word, the best source its language has, then the
// caller's minimums.

#include "proof/hyphen.h"

#include <algorithm>

#include "base/text.h"
#include "proof/dict.h"
#include "proof/patterns.h"
#include "proof/uni.h"

namespace folimo::proof {

namespace {

using K = ProofLang::Kind;

bool apostrophe(char32_t c) { return c == '\'' || c == 0x2019 || c == 0x2BC; }
bool letter(char32_t c) { return uni::is_letter(c); }

char32_t lower1(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0) return uni::lower_first(c);
  return c;
}

bool vowel(char32_t c) {
  c = lower1(c);
  if (c < 0x80) return std::u32string_view(U"aeiouy").find(c) != std::u32string_view::npos;
  if (c < 0xAA || !uni::is_letter(c)) return false;
  return std::u32string_view(U"łńśćźżçčďđğģķļľĺňñņřŕšşșťţțžßŋðþ").find(c) == std::u32string_view::npos;
}

std::vector<size_t> mask_points(uint64_t mask, size_t len) {
  std::vector<size_t> out;
  for (size_t p = 1; p < std::min<size_t>(len, 64); ++p)
    if (mask & (uint64_t(1) << p)) out.push_back(p);
  return out;
}

std::vector<size_t> english_chain(std::u32string_view form) {
  const Dictionary& d = Dictionary::en_us();
  std::string f = uni::to_utf8(form);
  if (auto m = d.get(f)) return mask_points(*m, form.size());
  for (std::string_view suf : {"'s", "s", "es", "ed", "d"}) {
    if (!f.ends_with(suf)) continue;
    std::string stem = f.substr(0, f.size() - suf.size());
    size_t n = uni::chars(stem).size();
    if (n < 2) continue;
    if (auto m = d.get(stem)) return mask_points(*m, n);
  }
  const Patterns& en = Patterns::en_us();
  if (!en.empty())
    if (auto p = en.points(form)) return *p;
  return hyphen::heuristic_points(form);
}

std::vector<size_t> pattern_chain(const Patterns& p, std::u32string_view form,
                                  std::vector<size_t> (*fallback)(std::u32string_view)) {
  if (auto* e = p.exception(uni::to_utf8(form))) return *e;
  if (!p.empty())
    if (auto pts = p.points(form)) return *pts;
  return fallback(form);
}

// Syllable rules for Russian and Turkish: a break before a consonant that
// starts a syllable (V-CV, VC-CV); Russian й, ь and ъ stay with what precedes.
std::vector<size_t> syllable_points(std::u32string_view w, std::u32string_view vowels, std::u32string_view sticky) {
  std::vector<size_t> out;
  auto v = [&](char32_t c) { return vowels.find(c) != std::u32string_view::npos; };
  for (size_t i = 1; i + 1 < w.size(); ++i) {
    if (sticky.find(w[i]) != std::u32string_view::npos) continue;
    bool before_vowel_seen = false;
    for (size_t k = 0; k < i; ++k) before_vowel_seen |= v(w[k]);
    bool after_vowel_seen = false;
    for (size_t k = i; k < w.size(); ++k) after_vowel_seen |= v(w[k]);
    if (!before_vowel_seen || !after_vowel_seen) continue;
    if (!v(w[i]) && v(w[i + 1]) && (v(w[i - 1]) || !v(w[i - 1])))
      out.push_back(i);
    else if (v(w[i]) && v(w[i - 1]))
      out.push_back(i);
  }
  return out;
}

std::vector<size_t> ru_points(std::u32string_view w) {
  if (w.size() < 4) return {};
  for (char32_t c : w)
    if (c < 0x400 || c > 0x52F) return {};
  return syllable_points(w, U"аеёиоуыэюя", U"йьъ");
}

std::vector<size_t> tr_points(std::u32string_view w) {
  if (w.size() < 2) return {};
  for (char32_t c : w)
    if (!letter(c)) return {};
  return syllable_points(w, U"aeıioöuüâîû", U"");
}

std::vector<size_t> candidates(std::u32string_view form, ProofLang lang) {
  auto all_in = [&](char32_t lo, char32_t hi, char32_t extra) {
    return std::all_of(form.begin(), form.end(), [&](char32_t c) { return (c >= lo && c <= hi) || c == extra; });
  };
  switch (lang.kind) {
    case K::Pl:
      return pattern_chain(Patterns::pl(), form, hyphen::heuristic_points_pl);
    case K::It:
      return pattern_chain(Patterns::it(), form, hyphen::heuristic_points);
    case K::Pt:
      return pattern_chain(Patterns::pt(), form, hyphen::heuristic_points);
    case K::Bg:
      return all_in(0x430, 0x44F, 0x45D) ? bg::points(form) : english_chain(form);
    case K::Ru:
      return std::all_of(form.begin(), form.end(), [](char32_t c) { return c >= 0x400 && c <= 0x52F; })
                 ? ru_points(form)
                 : english_chain(form);
    case K::Tr:
      return std::all_of(form.begin(), form.end(), letter) ? tr_points(form) : english_chain(form);
    default:
      return english_chain(form);
  }
}

struct Word {
  size_t core_start, core_end;  // character indices into the text
};

std::vector<Word> find_words(std::u32string_view cs) {
  std::vector<Word> out;
  size_t i = 0;
  while (i < cs.size()) {
    if (!(letter(cs[i]) || apostrophe(cs[i]))) {
      ++i;
      continue;
    }
    size_t s = i;
    while (i < cs.size() && (letter(cs[i]) || apostrophe(cs[i]))) ++i;
    size_t a = s, b = i;
    while (a < b && apostrophe(cs[a])) ++a;
    while (b > a && apostrophe(cs[b - 1])) --b;
    if (a < b) out.push_back({a, b});
  }
  return out;
}

std::u32string normalised(std::u32string_view core) {
  std::u32string out;
  for (char32_t c : core) {
    if (apostrophe(c))
      out.push_back('\'');
    else if (c >= 'A' && c <= 'Z')
      out.push_back(c + 32);
    else if (c >= 0xC0)
      out.push_back(uni::lower_first(c));
    else
      out.push_back(c);
  }
  return out;
}

}  // namespace

namespace hyphen {

namespace {
// Calls f(word, its candidate breaks as text positions) for every word.
template <class F>
void each_word_breaks(std::u32string_view cs, ProofLang lang, F f) {
  std::vector<size_t> pts;
  for (const Word& w : find_words(cs)) {
    std::u32string form = normalised(cs.substr(w.core_start, w.core_end - w.core_start));
    pts.clear();
    if (form.size() >= 2)
      for (size_t p : candidates(form, lang))
        if (p > 0 && p < form.size() && form[p - 1] != '\'' && form[p] != '\'') pts.push_back(w.core_start + p);
    if (!pts.empty()) f(w, pts);
  }
}
}  // namespace

std::vector<size_t> word_breaks_in(std::string_view text, ProofLang lang) {
  std::vector<size_t> out;
  each_word_breaks(uni::chars(text), lang,
                   [&](const Word&, const std::vector<size_t>& pts) { out.insert(out.end(), pts.begin(), pts.end()); });
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<size_t> hyphen_points_in(std::string_view text, const HyphenOptions& o, ProofLang lang) {
  std::u32string cs = uni::chars(text);
  std::vector<size_t> out;
  std::vector<size_t> before;  // letters before each character of the word
  each_word_breaks(cs, lang, [&](const Word& w, const std::vector<size_t>& pts) {
    size_t letters = 0, upper = 0;
    before.assign(w.core_end - w.core_start + 1, 0);
    for (size_t k = w.core_start; k < w.core_end; ++k) {
      before[k - w.core_start] = letters;
      if (!letter(cs[k])) continue;
      ++letters;
      if ((cs[k] >= 'A' && cs[k] <= 'Z') || (cs[k] >= 0x80 && uni::is_upper(cs[k]))) ++upper;
    }
    char32_t first = cs[w.core_start];
    bool first_upper = (first >= 'A' && first <= 'Z') || (first >= 0x80 && uni::is_upper(first));
    if (letters < std::max<size_t>(2, o.min_word) || upper == letters) return;
    if (!o.capitalized && first_upper) return;
    for (size_t p : pts) {
      size_t b = before[p - w.core_start];
      if (b >= std::max<size_t>(1, o.min_before) && letters - b >= std::max<size_t>(1, o.min_after)) out.push_back(p);
    }
  });
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<size_t> heuristic_points(std::u32string_view w) {
  size_t n = w.size();
  if (n < 4 || !std::all_of(w.begin(), w.end(), letter)) return {};
  auto low = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  auto cluster = [&](size_t i) {
    static constexpr std::u32string_view kClusters[] = {U"ch", U"gh", U"ph", U"sh", U"th", U"wh", U"bl", U"cl", U"fl",
                                                        U"gl", U"kl", U"pl", U"sl", U"br", U"cr", U"dr", U"fr", U"gr",
                                                        U"kr", U"pr", U"tr", U"qu", U"sc", U"sk", U"sp", U"st"};
    char32_t pair[2] = {low(w[i]), low(w[i + 1])};
    for (auto c : kClusters)
      if (c == std::u32string_view(pair, 2)) return true;
    return false;
  };
  auto ends = [&](std::u32string_view s) {
    if (n < s.size()) return false;
    for (size_t k = 0; k < s.size(); ++k)
      if (low(w[n - s.size() + k]) != s[k]) return false;
    return true;
  };
  std::vector<size_t> out;
  for (size_t i = 1; i < n; ++i) {
    bool cand = false;
    if (i + 1 < n && vowel(w[i - 1]) && !vowel(w[i]) && vowel(w[i + 1])) cand = true;
    if (i + 2 < n && vowel(w[i - 1]) && !vowel(w[i]) && !vowel(w[i + 1]) && cluster(i) && vowel(w[i + 2])) cand = true;
    if (i >= 2 && i + 1 < n && vowel(w[i - 2]) && !vowel(w[i - 1]) && !vowel(w[i]) && !cluster(i - 1) &&
        vowel(w[i + 1]))
      cand = true;
    if (i >= 2 && vowel(w[i - 2]) && w[i - 1] == w[i] && !vowel(w[i])) cand = true;
    if (!cand) continue;
    size_t e = ((ends(U"ed") || ends(U"es")) && i <= n - 2) ? n - 2 : ends(U"e") ? n - 1 : n;
    bool has = false;
    for (size_t k = i; k < e; ++k) has |= vowel(w[k]);
    if (has) out.push_back(i);
  }
  return out;
}

std::vector<size_t> heuristic_points_pl(std::u32string_view w) {
  size_t n = w.size();
  if (n < 4 || !std::all_of(w.begin(), w.end(), letter)) return {};
  std::vector<size_t> nuclei;
  for (size_t i = 0; i < n; ++i) {
    if (!vowel(w[i])) continue;
    if (lower1(w[i]) == 'i' && i > 0 && !vowel(w[i - 1]) && i + 1 < n && vowel(w[i + 1])) continue;
    nuclei.push_back(i);
  }
  std::vector<size_t> out;
  for (size_t k = 0; k + 1 < nuclei.size(); ++k) {
    size_t a = nuclei[k], b = nuclei[k + 1];
    if (b == a + 1) continue;
    std::vector<std::u32string> units;
    for (size_t i = a + 1; i < b;) {
      std::u32string u(1, lower1(w[i]));
      if (i + 1 < b) {
        std::u32string two{lower1(w[i]), lower1(w[i + 1])};
        for (std::u32string_view d : {U"ch", U"cz", U"dz", U"dż", U"dź", U"rz", U"sz"})
          if (two == d) u = two;
      }
      i += u.size();
      if (i < b && lower1(w[i]) == 'i') {
        u.push_back('i');
        ++i;
      }
      units.push_back(u);
    }
    size_t at = a + 1;
    if (units.size() >= 2 && units[0].size() == 1 &&
        (std::u32string_view(U"jlłmnńr").find(units[0][0]) != std::u32string_view::npos ||
         (a + 2 < n && lower1(w[a + 1]) == lower1(w[a + 2]))))
      at = a + 2;
    out.push_back(at);
  }
  return out;
}

}  // namespace hyphen

namespace bg {

std::vector<size_t> points(std::u32string_view w) {
  size_t n = w.size();
  if (n <= 1) return {};
  for (char32_t c : w)
    if (!((c >= 0x430 && c <= 0x44F) || c == 0x45D)) return {};
  auto v = [](char32_t c) { return std::u32string_view(U"аеиоуъюяѝ").find(c) != std::u32string_view::npos; };
  std::vector<size_t> vs;
  for (size_t i = 0; i < n; ++i)
    if (v(w[i])) vs.push_back(i);
  std::vector<size_t> out;
  for (size_t k = 0; k + 1 < vs.size(); ++k) {
    size_t a = vs[k], b = vs[k + 1];
    size_t consonants = b - a - 1;
    size_t br = consonants >= 2 ? a + 2 : a + 1;
    if (consonants >= 2 && (w[b - 1] == U'л' || w[b - 1] == U'р') &&
        std::u32string_view(U"бвгдзкпстфх").find(w[b - 2]) != std::u32string_view::npos)
      br = b - 2;
    if (br > a + 1 && w[br - 1] == U'д' && (w[br] == U'ж' || w[br] == U'з')) --br;
    if (br < b && br > a + 1 && w[br] == U'ь') --br;
    if (br > a && br <= b && w[br - 1] != U'ь') out.push_back(br);
  }
  return out;
}

}  // namespace bg

}  // namespace folimo::proof
