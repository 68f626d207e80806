// Text checking: one paragraph, run by run, spelling then lexicon-pack then
// grammar findings, sorted by position.

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "proof/ar.h"
#include "proof/grammar.h"
#include "proof/proof.h"
#include "proof/uni.h"

namespace folimo::proof {

namespace {

using K = ProofLang::Kind;

struct Runs {
  std::vector<LangRange> merged;
  ProofLang fallback;
  bool detect = false;
  std::string_view text;

  ProofLang at(size_t p) const {
    auto it = std::partition_point(merged.begin(), merged.end(), [&](const LangRange& r) { return r.end <= p; });
    ProofLang l = it != merged.end() && it->start <= p ? it->lang : fallback;
    if (detect) l = ar::contextual_language(text, p, l);
    return l;
  }
};

bool letter_at_or_above_aa(char32_t c) {
  return (c < 0x80 && std::isalpha(int(c))) || (c >= 0xAA && c != 0xFFFD && uni::is_alpha(c));
}

// The byte of the first letter inside [s, e), else of the nearest letter
// before s, else s.
size_t anchor(std::string_view text, size_t s, size_t e) {
  for (size_t i = s; i < e && i < text.size();) {
    auto d = base::char_at(text, i);
    if (letter_at_or_above_aa(d.cp)) return i;
    i += d.len;
  }
  for (size_t i = std::min(s, text.size()); i > 0;) {
    auto d = base::char_before(text, i);
    i -= d.len;
    if (letter_at_or_above_aa(d.cp)) return i;
  }
  return s;
}

}  // namespace

std::string_view spelling_message(ProofLang lang) {
  switch (lang.kind) {
    case K::Pl:
      return "Możliwy błąd pisowni";
    case K::Pt:
      return "Possível erro de ortografia";
    case K::It:
      return "Possibile errore di ortografia";
    case K::Hr:
      return "Moguća pravopisna pogreška";
    case K::Tr:
      return "Olası yazım hatası";
    case K::Ru:
      return "Возможна орфографическая ошибка";
    case K::Cs:
      return "Možná pravopisná chyba";
    case K::Ar:
      return "خطأ إملائي محتمل";
    default:
      return "Possible spelling mistake";
  }
}

AddressToken enclosing_token(std::string_view text, size_t start, size_t end) {
  AddressToken t;
  size_t i = std::min(start, text.size());
  while (i > 0) {
    auto d = base::char_before(text, i);
    if (base::is_white_space(d.cp)) break;
    i -= d.len;
  }
  t.start = i;
  size_t j = std::min(end, text.size());
  if (!base::utf8::is_char_boundary(text, j)) j = text.size();
  while (j < text.size()) {
    auto d = base::char_at(text, j);
    if (base::is_white_space(d.cp)) break;
    j += d.len;
  }
  t.end = j;
  std::string_view tok = text.substr(t.start, t.end - t.start);
  t.looks_like_address =
      tok.find("://") != std::string_view::npos || tok.find('@') != std::string_view::npos || tok.starts_with("www.");
  return t;
}

std::optional<Issue> spelling_issue(std::string_view text, size_t start, size_t end, ProofLang lang, const Options& o,
                                    bool in_address) {
  if (start > end || end > text.size() || !base::utf8::is_char_boundary(text, start) ||
      !base::utf8::is_char_boundary(text, end))
    return std::nullopt;
  std::string_view word = text.substr(start, end - start);
  if (accepted_by_options(word, o)) return std::nullopt;
  if (in_address && o.ignore_internet) return std::nullopt;
  if (ar::DETECT.load(std::memory_order_relaxed) && lang.kind != K::Unsupported)
    lang = ar::detected_language(word, lang);
  if (lang.kind == K::Ar) return nu_direra_spelling::cached_issue(text, start, end);
  if (lang.kind == K::En && vi::is_vietnamese_word(word)) return std::nullopt;
  if (is_correct_in_with(word, lang, o)) return std::nullopt;
  return Issue{std::string(spelling_message(lang)), {}, start, end, lang, kSpelling};
}

std::vector<Issue> check_text_with(std::string_view text, const std::vector<LangRange>& langs, const Options& o,
                                   bool with_grammar) {
  std::vector<LangRange> runs;
  for (const auto& r : langs)
    if (r.start < r.end) runs.push_back(r);
  std::stable_sort(runs.begin(), runs.end(), [](const LangRange& a, const LangRange& b) { return a.start < b.start; });
  Runs R;
  R.text = text;
  for (const auto& r : runs) {
    if (!R.merged.empty() && R.merged.back().lang == r.lang && R.merged.back().end == r.start)
      R.merged.back().end = r.end;
    else
      R.merged.push_back(r);
  }
  bool vietnamese = vi::looks_vietnamese(text);
  R.fallback = vietnamese ? ProofLang{K::Unsupported} : ProofLang{K::En};
  if (vietnamese)
    for (auto& r : R.merged)
      if (r.lang.kind == K::En) r.lang = {K::Unsupported};
  R.detect = ar::DETECT.load(std::memory_order_relaxed);

  std::vector<Issue> out;
  AddressToken tok;
  for (auto [s, e] : words(text)) {
    if (s < tok.start || s >= tok.end) tok = enclosing_token(text, s, e);
    if (auto i = spelling_issue(text, s, e, R.at(s), o, tok.looks_like_address)) out.push_back(std::move(*i));
  }
  lex::native::add_issues(out, text, [&](size_t p) { return R.at(p); });

  if (with_grammar) {
    std::vector<ProofLang> present;
    for (const auto& r : R.merged) present.push_back(r.lang);
    size_t covered = 0;
    for (const auto& r : R.merged) {
      if (r.start > covered) break;
      covered = std::max(covered, r.end);
    }
    if (covered < text.size()) present.push_back(R.fallback);
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());
    if (R.detect && std::find(present.begin(), present.end(), ProofLang{K::Ar}) == present.end()) {
      for (size_t i = 0; i < text.size();) {
        auto d = base::char_at(text, i);
        if ((d.cp >= 0x600 && d.cp <= 0x6FF) || (d.cp >= 0x750 && d.cp <= 0x77F)) {
          present.push_back({K::Ar});
          break;
        }
        i += d.len;
      }
    }
    for (ProofLang l : present)
      for (auto& f : check_grammar_in(text, l))
        if (R.at(anchor(text, f.start, f.end)) == l) out.push_back(std::move(f));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Issue& a, const Issue& b) { return std::tie(a.start, a.end) < std::tie(b.start, b.end); });
  return out;
}

namespace lex {
std::pair<std::vector<std::tuple<size_t, size_t, bool>>, std::vector<std::pair<size_t, size_t>>> split(
    std::vector<Issue> issues) {
  std::pair<std::vector<std::tuple<size_t, size_t, bool>>, std::vector<std::pair<size_t, size_t>>> out;
  for (const Issue& i : issues) {
    if (i.kind == kAmbiguous)
      out.second.emplace_back(i.start, i.end);
    else
      out.first.emplace_back(i.start, i.end, i.kind == kWithSuggestions);
  }
  return out;
}
}  // namespace lex

}  // namespace folimo::proof
