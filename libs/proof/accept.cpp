// Word acceptance: the user's lists, the product terms, then the language's
// own checker. English has built-in knowledge for when its worker is away.

#include <array>

#include "base/text.h"
#include "proof/ar.h"
#include "proof/dict.h"
#include "proof/further.h"
#include "proof/hp.h"
#include "proof/packs.h"
#include "proof/proof.h"
#include "proof/terms.h"
#include "proof/uni.h"
#include "proof/user_dict.h"

namespace folimo::proof {

namespace {

struct SuffixRule {
  std::string_view suffix;
  std::array<std::string_view, 2> endings;
  size_t count;
};
constexpr std::array<SuffixRule, 12> kSuffixRules{{
    {"'s", {""}, 1},
    {"s", {""}, 1},
    {"es", {"", "e"}, 2},
    {"ies", {"y"}, 1},
    {"ed", {"", "e"}, 2},
    {"ied", {"y"}, 1},
    {"ing", {"", "e"}, 2},
    {"ly", {"", "le"}, 2},
    {"ily", {"y"}, 1},
    {"er", {"", "e"}, 2},
    {"est", {"", "e"}, 2},
    {"ness", {""}, 1},
}};
constexpr std::array<std::string_view, 8> kPrefixes{"un", "re", "non", "pre", "over", "under", "co", "mis"};

bool in_word_list(std::string_view w) { return Dictionary::en_us().get(w).has_value(); }

// Trims everything but letters, digits and apostrophes, then apostrophes.
std::string_view trim_word(std::string_view w) {
  w = uni::trim_if(w, [](char32_t c) { return !(uni::is_alnum(c) || c == '\''); });
  return uni::trim_if(w, [](char32_t c) { return c == '\''; });
}

bool has_non_ascii(std::string_view w) {
  for (char c : w)
    if (uint8_t(c) >= 0x80) return true;
  return false;
}
bool has_ascii_letter(std::string_view w) {
  for (char c : w)
    if (std::isalpha(uint8_t(c))) return true;
  return false;
}

template <class F>
void each_piece(std::string_view w, char sep, F f) {
  size_t pos = 0;
  while (true) {
    size_t k = w.find(sep, pos);
    f(w.substr(pos, k == std::string_view::npos ? k : k - pos));
    if (k == std::string_view::npos) break;
    pos = k + 1;
  }
}

bool builtin_path(std::string_view trimmed) {
  std::string w = uni::fold_quotes(uni::lower(trimmed));
  if (known_core(w)) return true;
  if (w.find('-') == std::string::npos) return false;
  bool all = true;
  each_piece(w, '-', [&](std::string_view p) {
    if (!p.empty() && !known_core(p)) all = false;
  });
  return all;
}

}  // namespace

bool base_known(std::string_view w) { return in_word_list(w) || in_supplement(w); }

bool known_core(std::string_view w) {
  if (in_word_list(w) || in_supplement(w) || is_stop_word(w) || in_user_dictionary(w)) return true;
  std::string cand;
  for (const auto& r : kSuffixRules) {
    if (!w.ends_with(r.suffix) || w.size() - r.suffix.size() < 2) continue;
    std::string_view stem = w.substr(0, w.size() - r.suffix.size());
    for (size_t k = 0; k < r.count; ++k) {
      cand.assign(stem);
      cand += r.endings[k];
      if (base_known(cand)) return true;
    }
    bool doubling = r.suffix == "ed" || r.suffix == "er" || r.suffix == "ing" || r.suffix == "est";
    size_t n = stem.size();
    if (doubling && n >= 3 && stem[n - 1] == stem[n - 2] && stem[n - 1] != stem[n - 3] &&
        base_known(stem.substr(0, n - 1)))
      return true;
  }
  for (std::string_view p : kPrefixes) {
    if (!w.starts_with(p) || w.size() < p.size() + 3) continue;
    std::string_view rest = w.substr(p.size());
    if (in_word_list(rest) || in_supplement(rest)) return true;
  }
  return false;
}

bool accepted_by_options(std::string_view word, const Options& o) {
  std::string_view w = trim_word(word);
  size_t chars = 0;
  bool letter = false, digit = false, upper = false, lower = false;
  for (size_t i = 0; i < w.size();) {
    auto d = base::char_at(w, i);
    char32_t c = d.cp;
    ++chars;
    letter |= uni::is_letter(c);
    digit |= c >= '0' && c <= '9';
    upper |= (c >= 'A' && c <= 'Z') || (c >= 0x80 && uni::is_upper(c));
    lower |= (c >= 'a' && c <= 'z') || (c >= 0x80 && uni::is_lower(c));
    i += d.len;
  }
  if (chars < 2 || !letter) return true;
  if (o.ignore_numbers && digit) return true;
  if (o.ignore_uppercase && upper && !lower) return true;
  return false;
}

bool is_correct_with(std::string_view word, const Options& o) {
  std::string_view w = trim_word(word);
  if (accepted_by_options(w, o)) return true;
  if (has_non_ascii(w) && !has_ascii_letter(w)) return true;
  hp::Worker& worker = en_hs::worker();
  hp::CheckerStatus st = worker.status();
  if (st != hp::CheckerStatus::Ready && st != hp::CheckerStatus::Checking) return builtin_path(w);
  bool late = st == hp::CheckerStatus::Checking;
  std::string folded = uni::fold_quotes(w);
  bool rejected = false, abandon = false;
  each_piece(folded, '-', [&](std::string_view raw) {
    if (abandon) return;
    std::string_view piece = uni::trim_if(raw, [](char32_t c) { return c == '\''; });
    if (piece.empty()) return;
    if (!en_hs::valid_word(piece)) {
      abandon = true;
      return;
    }
    auto v = worker.check(piece);
    if (!v) {
      late = true;
      return;
    }
    if (*v) return;
    std::string low = uni::lower(piece);
    bool rescued = in_supplement(low) || is_stop_word(low) || (has_non_ascii(piece) && known_core(low)) ||
                   is_technical_word(low) || product_terms::contains(piece, {ProofLang::Kind::En});
    if (!rescued) rejected = true;
  });
  if (abandon || late) return builtin_path(w);
  return !rejected;
}

bool is_correct_in_with(std::string_view word, ProofLang lang, const Options& o) {
  if (in_user_dictionary(uni::lower(word))) return true;
  if (product_terms::contains(word, lang)) return true;
  using K = ProofLang::Kind;
  switch (lang.kind) {
    case K::En:
      return is_correct_with(word, o);
    case K::Pl:
    case K::Pt:
    case K::It:
    case K::Hr:
    case K::Tr:
    case K::Ru:
    case K::Cs:
      return accepted_by_options(word, o) || further::is_correct(lang, word);
    case K::Ar:
      return accepted_by_options(word, o) || ar::check(word).value_or(true);
    case K::Pack:
      return accepted_by_options(word, o) || packs::check(lang.pack, word).value_or(true);
    case K::Bg:
    case K::Unsupported:
      return true;
  }
  return true;
}

}  // namespace folimo::proof
