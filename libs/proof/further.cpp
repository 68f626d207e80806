#include "proof/further.h"

#include <fmt/format.h>

#include <array>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>

#include "base/log.h"
#include "base/text.h"
#include "proof/hunspell.h"
#include "proof/uni.h"

namespace folimo::proof::further {

namespace {

using K = ProofLang::Kind;

struct Language {
  K kind;
  const char* name;
  std::vector<std::string> locales;
  const char* repeated;  // the repeated-word message
};

const std::array<Language, 7>& languages() {
  static const std::array<Language, 7> all{{
      {K::Pl, "Polish", {"pl_PL", "pl-PL", "pl"}, "Powtórzone słowo: „{}”"},
      {K::Pt, "Portuguese", {"pt_BR", "pt-BR", "pt"}, "Palavra repetida: \"{}\""},
      {K::It, "Italian", {"it_IT", "it_CH", "it-IT", "it"}, "Parola ripetuta: \"{}\""},
      {K::Hr, "Croatian", {"hr_HR", "hr-HR", "hr"}, "Ponovljena riječ: \"{}\""},
      {K::Tr, "Turkish", {"tr_TR", "tr-TR", "tr"}, "Tekrarlanan sözcük: \"{}\""},
      {K::Ru, "Russian", {"ru_RU", "ru-RU", "ru"}, "Повтор слова: «{}»"},
      {K::Cs, "Czech", {"cs_CZ", "cs-CZ", "cs"}, "Opakované slovo: „{}“"},
  }};
  return all;
}

const Language* language(ProofLang l) {
  for (const auto& x : languages())
    if (x.kind == l.kind) return &x;
  return nullptr;
}

struct Slot {
  std::shared_mutex lock;
  std::shared_ptr<const affix::AffixDict> dict;
};

Slot& slot(K k) {
  static auto* slots = new std::map<K, Slot>;
  static std::mutex m;
  std::lock_guard g(m);
  return (*slots)[k];
}

// g++ 12 at -O2 and above misreads the destruction of the load's result on
// its error path as freeing a non-heap object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
std::shared_ptr<const affix::AffixDict> build(const Language& l) {
  auto empty = std::make_shared<const affix::AffixDict>();
  auto pair = hunspell::find(l.locales);
  if (!pair) {
    base::log::info("folimo_proof",
                    fmt::format("{} spelling: no Hunspell {} dictionary installed", l.name, l.locales[0]));
    return empty;
  }
  auto d = hunspell::load(pair->aff, pair->dic);
  if (!d) {
    base::log::warn("folimo_proof", fmt::format("{} spelling: {}", l.name, d.error()));
    return empty;
  }
  return std::make_shared<const affix::AffixDict>(std::move(*d));
}
#pragma GCC diagnostic pop

}  // namespace

bool serves(ProofLang l) { return language(l) != nullptr; }

const std::vector<std::string>& locales(ProofLang l) {
  static const std::vector<std::string> none;
  const Language* x = language(l);
  return x ? x->locales : none;
}

std::shared_ptr<const affix::AffixDict> dictionary(ProofLang l) {
  const Language* x = language(l);
  if (!x) return std::make_shared<const affix::AffixDict>();
  Slot& s = slot(x->kind);
  {
    std::shared_lock lock(s.lock);
    if (s.dict) return s.dict;
  }
  std::unique_lock lock(s.lock);
  if (!s.dict) s.dict = build(*x);
  return s.dict;
}

void reload_dictionary(ProofLang l) {
  const Language* x = language(l);
  if (!x) return;
  auto fresh = build(*x);
  Slot& s = slot(x->kind);
  std::unique_lock lock(s.lock);
  s.dict = std::move(fresh);
}

bool is_correct(ProofLang l, std::string_view word) {
  auto d = dictionary(l);
  if (d->stem_count() == 0) return true;  // no dictionary: nothing can be judged
  return d->check_excluding(word, d->forbidden);
}

std::vector<std::string> suggest_in(const affix::AffixDict& dict, std::string_view word, size_t limit) {
  std::vector<std::string> out;
  if (limit == 0 || dict.stem_count() == 0 || word.size() > 120) return out;
  affix::Mask excluded = dict.forbidden | dict.nosuggest;
  std::unordered_set<std::string> seen{std::string(word)};
  affix::Casing cas = affix::casing(word);
  std::string low = uni::lower(word);
  auto restore = [&](std::string s) {
    if (cas == affix::Casing::Capitalised) return affix::capitalize(s);
    if (cas == affix::Casing::Upper) return uni::upper(s);
    return s;
  };
  auto offer = [&](const std::string& cand) {
    if (out.size() >= limit || cand.empty() || !seen.insert(cand).second) return;
    if (dict.contains_excluding(cand, excluded)) out.push_back(restore(cand));
  };
  for (const auto& [from, to] : dict.rep)
    for (size_t p = low.find(from); p != std::string::npos && !from.empty(); p = low.find(from, p + 1))
      offer(low.substr(0, p) + to + low.substr(p + from.size()));
  std::u32string w = uni::chars(low);
  std::u32string tries = uni::chars(dict.try_chars);
  for (const auto& group : dict.map) tries += group;
  std::u32string c;
  for (size_t i = 0; i + 1 < w.size(); ++i) {  // swaps
    c = w;
    std::swap(c[i], c[i + 1]);
    offer(uni::to_utf8(c));
  }
  for (size_t i = 0; i < w.size(); ++i) {  // deletions
    c = w;
    c.erase(i, 1);
    offer(uni::to_utf8(c));
  }
  for (size_t i = 0; i < w.size(); ++i)  // substitutions
    for (char32_t t : tries)
      if (t != w[i]) {
        c = w;
        c[i] = t;
        offer(uni::to_utf8(c));
      }
  for (size_t i = 0; i <= w.size(); ++i)  // insertions
    for (char32_t t : tries) {
      c = w;
      c.insert(c.begin() + long(i), t);
      offer(uni::to_utf8(c));
    }
  return out;
}

std::vector<Issue> grammar_check(ProofLang l, std::string_view text) {
  std::vector<Issue> out;
  const Language* x = language(l);
  if (!x) return out;
  auto ws = words(text);
  for (size_t i = 0; i + 1 < ws.size(); ++i) {
    auto [s0, e0] = ws[i];
    auto [s1, e1] = ws[i + 1];
    if (!base::trim_white(text.substr(e0, s1 - e0)).empty()) continue;
    std::string_view w0 = text.substr(s0, e0 - s0), w1 = text.substr(s1, e1 - s1);
    bool letters = true;
    for (size_t k = 0; k < w0.size(); k += base::char_at(w0, k).len) letters &= uni::is_letter(base::char_at(w0, k).cp);
    if (!letters || uni::lower(w0) != uni::lower(w1)) continue;
    out.push_back({fmt::format(fmt::runtime(x->repeated), w1), {std::string(w0)}, s0, e1, l, kWithSuggestions});
  }
  return out;
}

}  // namespace folimo::proof::further
