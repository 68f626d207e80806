// Spelling suggestions: routed by language; English prefers its worker's
// answer and otherwise ranks the built-in list by edit distance and slips.

#include <algorithm>
#include <unordered_set>

#include "base/text.h"
#include "proof/ar.h"
#include "proof/dict.h"
#include "proof/further.h"
#include "proof/hp.h"
#include "proof/packs.h"
#include "proof/proof.h"
#include "proof/terms.h"
#include "proof/uni.h"

namespace folimo::proof {

namespace nu_suggestions {

namespace {
bool key_pos(char32_t c, int& row, float& x) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr float kOffsets[] = {0.f, 0.25f, 0.75f};
  if (c >= 0x80) return false;
  for (int r = 0; r < 3; ++r)
    if (auto i = kRows[r].find(char(c)); i != std::string_view::npos) {
      row = r;
      x = float(i) + kOffsets[r];
      return true;
    }
  return false;
}
}  // namespace

uint8_t english_slip(std::u32string_view w, std::u32string_view c) {
  if (w.size() == c.size() + 1) {
    for (size_t i = 0; i + 1 < w.size(); ++i)
      if (w[i] == w[i + 1] && w.substr(0, i) == c.substr(0, i) && w.substr(i + 1) == c.substr(i)) return 0;
  }
  if (w.size() == c.size()) {
    std::vector<size_t> diff;
    for (size_t i = 0; i < w.size(); ++i)
      if (w[i] != c[i]) diff.push_back(i);
    if (diff.size() == 2 && diff[1] == diff[0] + 1 && w[diff[0]] == c[diff[1]] && w[diff[1]] == c[diff[0]]) return 1;
    if (diff.size() == 1) {
      char32_t a = w[diff[0]], b = c[diff[0]];
      int ra, rb;
      float xa, xb;
      if (a >= 'a' && a <= 'z' && b >= 'a' && b <= 'z' && key_pos(a, ra, xa) && key_pos(b, rb, xb) &&
          std::abs(ra - rb) <= 1 && std::abs(xa - xb) <= 1.0f)
        return 3;
    }
  }
  if (c.size() == w.size() + 1) {
    for (size_t i = 0; i < c.size(); ++i)
      if (c.substr(0, i) == w.substr(0, i) && c.substr(i + 1) == w.substr(i)) return 2;
  }
  return 4;
}

size_t osa(std::u32string_view a, std::u32string_view b) {
  std::vector<size_t> p2(b.size() + 1), p1(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) p1[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      cur[j] = std::min({p1[j] + 1, cur[j - 1] + 1, p1[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) cur[j] = std::min(cur[j], p2[j - 2] + 1);
    }
    std::swap(p2, p1);
    std::swap(p1, cur);
  }
  return p1[b.size()];
}

std::vector<std::string> finish(const std::vector<std::string>& ranked, size_t limit) {
  std::vector<std::string> out;
  size_t cap = std::min(limit, hp::kMaxSuggestions);
  for (const auto& s : ranked) {
    if (out.size() >= cap) break;
    if (s.empty() || std::find(out.begin(), out.end(), s) != out.end()) continue;
    out.push_back(s);
  }
  return out;
}

namespace {
bool has_control(std::string_view s) {
  for (size_t i = 0; i < s.size(); i += base::char_at(s, i).len)
    if (uni::is_control(base::char_at(s, i).cp)) return true;
  return false;
}
size_t len_diff(size_t a, size_t b) { return a > b ? a - b : b - a; }
}  // namespace

std::vector<std::string> rank_english(std::string_view word, const std::vector<std::string>& sugg) {
  std::u32string w = uni::chars(uni::lower(word));
  struct C {
    size_t dist;
    uint8_t slip;
    size_t pos;
  };
  std::vector<C> kept;
  for (size_t i = 0; i < sugg.size(); ++i) {
    if (sugg[i].empty() || has_control(sugg[i])) continue;
    std::u32string c = uni::chars(uni::lower(sugg[i]));
    if (len_diff(c.size(), w.size()) > 3) continue;
    size_t d = osa(w, c);
    if (d > 2) continue;
    kept.push_back({d, english_slip(w, c), i});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const C& a, const C& b) {
    return std::tie(a.dist, a.slip, a.pos) < std::tie(b.dist, b.slip, b.pos);
  });
  std::vector<std::string> ranked;
  for (const C& c : kept) ranked.push_back(sugg[c.pos]);
  return finish(ranked, hp::kMaxSuggestions);
}

std::vector<std::string> rank_generic(std::string_view word, const std::vector<std::string>& sugg) {
  std::u32string w = uni::chars(uni::lower(word));
  std::vector<std::string> ranked;
  for (const auto& s : sugg) {
    if (s.empty() || has_control(s)) continue;
    std::u32string c = uni::chars(uni::lower(s));
    if (len_diff(c.size(), w.size()) > 3 || osa(w, c) > 3) continue;
    ranked.push_back(s);
  }
  return finish(ranked, hp::kMaxSuggestions);
}

std::vector<std::string> rank_pool(std::string_view word, const std::vector<std::string>& pool) {
  // Closest spellings first; the program's order breaks ties.
  std::u32string w = uni::chars(word);
  std::vector<std::pair<size_t, size_t>> order;
  for (size_t i = 0; i < pool.size(); ++i) order.emplace_back(osa(w, uni::chars(pool[i])), i);
  std::stable_sort(order.begin(), order.end());
  std::vector<std::string> ranked;
  for (auto [d, i] : order) ranked.push_back(pool[i]);
  return finish(ranked, hp::kMaxSuggestions);
}

}  // namespace nu_suggestions

namespace {

// Distance limited to 2: gives up once a whole row exceeds it.
std::optional<size_t> osa_within2(std::u32string_view a, std::u32string_view b) {
  std::vector<size_t> p2(b.size() + 1), p1(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) p1[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    size_t row_min = cur[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      cur[j] = std::min({p1[j] + 1, cur[j - 1] + 1, p1[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) cur[j] = std::min(cur[j], p2[j - 2] + 1);
      row_min = std::min(row_min, cur[j]);
    }
    if (row_min > 2) return std::nullopt;
    std::swap(p2, p1);
    std::swap(p1, cur);
  }
  return p1[b.size()] <= 2 ? std::optional<size_t>(p1[b.size()]) : std::nullopt;
}

}  // namespace

std::vector<std::string> suggest(std::string_view word, size_t limit) {
  if (limit == 0) return {};
  std::string low = uni::lower(word);
  std::u32string lw = uni::chars(low);
  if (lw.empty() || lw.size() > 40) return {};
  hp::Worker& worker = en_hs::worker();
  if (worker.status() == hp::CheckerStatus::Ready) {
    std::string w = uni::fold_quotes(word);
    if (en_hs::valid_word(w)) {
      worker.check(w);
      if (auto a = worker.cached(w)) {
        if (a->ok) return {};
        std::vector<std::string> out(
            a->suggestions.begin(),
            a->suggestions.begin() + long(std::min({limit, hp::kMaxSuggestions, a->suggestions.size()})));
        return out;
      }
    }
  }
  struct Cand {
    size_t dist;
    uint8_t slip;
    int64_t first;
    size_t len_gap;
    std::string word;
  };
  std::vector<Cand> kept;
  auto consider = [&](std::string_view cand) {
    std::u32string c = uni::chars(cand);
    if ((c.size() > lw.size() ? c.size() - lw.size() : lw.size() - c.size()) > 2) return;
    auto d = osa_within2(lw, c);
    if (!d) return;
    size_t gap = c.size() > lw.size() ? c.size() - lw.size() : lw.size() - c.size();
    kept.push_back(
        {*d, nu_suggestions::english_slip(lw, c), (!c.empty() && c[0] == lw[0]) ? 0 : 1, gap, std::string(cand)});
  };
  const Dictionary& dict = Dictionary::en_us();
  for (size_t i = 0; i < dict.size(); ++i) consider(dict.word(i));
  each_supplement_word(consider);
  std::stable_sort(kept.begin(), kept.end(), [](const Cand& a, const Cand& b) {
    return std::tie(a.dist, a.slip, a.first, a.len_gap, a.word) < std::tie(b.dist, b.slip, b.first, b.len_gap, b.word);
  });
  std::vector<std::string> ranked;
  for (auto& c : kept) ranked.push_back(std::move(c.word));
  auto out = nu_suggestions::finish(ranked, limit);
  bool has_lower = false;
  for (size_t i = 0; i < word.size(); i += base::char_at(word, i).len) {
    char32_t c = base::char_at(word, i).cp;
    has_lower |= (c >= 'a' && c <= 'z') || (c >= 0xAA && uni::is_lower(c));
  }
  char32_t first = word.empty() ? 0 : base::char_at(word, 0).cp;
  bool first_upper = (first >= 'A' && first <= 'Z') || (first >= 0xC0 && uni::is_upper(first));
  for (auto& s : out) {
    if (!has_lower && lw.size() > 1)
      s = uni::upper(s);
    else if (first_upper && !s.empty()) {
      auto d = base::char_at(s, 0);
      s = uni::upper_char(d.cp) + s.substr(d.len);
    }
  }
  return out;
}

std::vector<std::string> suggest_in(std::string_view word, size_t limit, ProofLang lang) {
  if (limit == 0) return {};
  using K = ProofLang::Kind;
  switch (lang.kind) {
    case K::En:
      return suggest(word, limit);
    case K::Pl:
    case K::Pt:
    case K::It:
    case K::Hr:
    case K::Ru:
    case K::Cs:
    case K::Tr:
      return further::suggest_in(*further::dictionary(lang), word, limit);
    case K::Ar: {
      hp::Worker& w = hp::arabic();
      w.check(word);
      std::vector<std::string> cands;
      if (auto a = w.cached(word))
        cands.assign(a->suggestions.begin(),
                     a->suggestions.begin() + long(std::min({limit, hp::kMaxSuggestions, a->suggestions.size()})));
      return nu_direra_spelling::with_variant_standard(word, std::move(cands), limit);
    }
    case K::Pack: {
      const auto& m = packs::manifest();
      if (lang.pack >= m.packs.size() || !packs::is_installed(m.packs[lang.pack].locale)) return {};
      if (hp::Worker* w = packs::worker_for(m.packs[lang.pack].locale)) return w->suggest(word, limit);
      return {};
    }
    default:
      return {};
  }
}

}  // namespace folimo::proof
