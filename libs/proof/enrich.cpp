// Likely spellings of an Arabic misspelling, for the spelling program to
// validate in one batch: alef and final-letter variants, doubled letters,
// keyboard slips, transpositions, insertions and deletions.

#include <algorithm>
#include <unordered_set>

#include "proof/ar.h"
#include "proof/hp.h"
#include "proof/uni.h"

namespace folimo::proof {

namespace {

constexpr std::u32string_view kAlefs = U"\u0627\u0623\u0625\u0622";
constexpr std::u32string_view kInsertions = U"\u0627\u0644\u0648\u064A\u0646\u0645\u062A\u0631\u0628\u0639\u0647\u062F";
constexpr std::u32string_view kKeyboardOrder = U"ضصثقفغعهخحجدشسيبلاتنمكطئءؤرىةوزظ";
constexpr std::u32string_view kRows[] = {U"ضصثقفغعهخحجد", U"شسيبلاتنمكط", U"ئءؤرىةوزظ"};
constexpr float kOffsets[] = {0.f, 0.25f, 0.75f};
constexpr size_t kMaxVariants = 12;

bool alef(char32_t c) { return kAlefs.find(c) != std::u32string_view::npos; }

bool key_of(char32_t c, int& row, float& x) {
  for (int r = 0; r < 3; ++r)
    if (auto i = kRows[r].find(c); i != std::u32string_view::npos) {
      row = r;
      x = float(i) + kOffsets[r];
      return true;
    }
  return false;
}

bool neighbours(char32_t a, char32_t b) {
  int ra, rb;
  float xa, xb;
  if (a == b || !key_of(a, ra, xa) || !key_of(b, rb, xb)) return false;
  return std::abs(ra - rb) <= 1 && std::abs(xa - xb) <= 1.0f;
}

char32_t counterpart(char32_t c) {
  switch (c) {
    case U'\u0629':
      return U'\u0647';
    case U'\u0647':
      return U'\u0629';
    case U'\u0649':
      return U'\u064A';
    case U'\u064A':
      return U'\u0649';
    default:
      return 0;
  }
}

bool arabic_script(std::u32string_view w) {
  return std::all_of(w.begin(), w.end(),
                     [](char32_t c) { return ar::is_arabic_letter(c) || ar::is_arabic_mark(c) || c == 0x640; });
}

}  // namespace

namespace nu_suggestions {

std::vector<std::string> arabic_variants(std::u32string_view w) {
  std::vector<std::string> out;
  auto emit = [&](const std::u32string& c) {
    std::string s = uni::to_utf8(c);
    if (out.size() >= kMaxVariants || c == w || std::find(out.begin(), out.end(), s) != out.end()) return;
    out.push_back(std::move(s));
  };
  size_t first = w.size();
  for (size_t i = 0; i < w.size(); ++i)
    if (ar::is_arabic_letter(w[i])) {
      first = i;
      break;
    }
  if (first < w.size() && alef(w[first]))
    for (char32_t a : kAlefs)
      if (a != w[first]) {
        std::u32string c(w);
        c[first] = a;
        emit(c);
      }
  for (size_t i = 1; i < w.size(); ++i)
    if (w[i] == w[i - 1] && ar::is_arabic_letter(w[i])) {
      std::u32string c(w);
      c.erase(i - 1, 1);
      emit(c);
    }
  for (size_t i = w.size(); i-- > 0;) {
    if (ar::is_arabic_mark(w[i])) continue;
    if (char32_t cp = ar::is_arabic_letter(w[i]) ? counterpart(w[i]) : 0) {
      std::u32string c(w);
      c[i] = cp;
      emit(c);
    }
    break;
  }
  for (size_t i = 0; i < w.size(); ++i)
    if (i != first && alef(w[i]))
      for (char32_t a : kAlefs)
        if (a != w[i]) {
          std::u32string c(w);
          c[i] = a;
          emit(c);
        }
  return out;
}

std::vector<std::string> arabic_probes(std::string_view word, const std::vector<std::string>& program) {
  std::u32string w = uni::chars(word);
  size_t n = w.size();
  if (n == 0 || n > 48 || !arabic_script(w)) return {};
  bool plain =
      n <= 24 && std::none_of(w.begin(), w.end(), [](char32_t c) { return ar::is_arabic_mark(c) || c == 0x640; });
  size_t limit = plain ? 80 : 12;
  std::unordered_set<std::string> seen(program.begin(), program.end());
  seen.insert(std::string(word));
  std::vector<std::string> out;
  auto emit = [&](const std::u32string& c) {
    if (out.size() >= limit || c.size() < 2) return;
    std::string s = uni::to_utf8(c);
    if (seen.insert(s).second) out.push_back(std::move(s));
  };
  for (const auto& v : arabic_variants(w)) emit(uni::chars(v));
  if (!plain) return out;
  for (size_t i = 0; i + 1 < n; ++i)
    if (w[i] != w[i + 1]) {
      std::u32string c(w);
      std::swap(c[i], c[i + 1]);
      emit(c);
    }
  for (size_t i = 0; i < n; ++i)
    for (char32_t k : kKeyboardOrder)
      if (neighbours(w[i], k)) {
        std::u32string c(w);
        c[i] = k;
        emit(c);
      }
  for (char32_t k : kInsertions)
    for (size_t i = 0; i <= n; ++i) {
      std::u32string c(w);
      c.insert(c.begin() + long(i), k);
      emit(c);
    }
  for (size_t i = 0; i < n; ++i) {
    std::u32string c(w);
    c.erase(i, 1);
    emit(c);
  }
  return out;
}

}  // namespace nu_suggestions

namespace nu_split_suggestions {

std::optional<std::vector<std::string>> suggest(
    std::string_view word, bool enabled,
    const std::function<std::optional<std::vector<bool>>(const std::vector<std::string>&)>& validate) {
  if (!enabled || word.size() > 256) return std::vector<std::string>{};
  std::u32string w = uni::chars(word);
  std::vector<std::pair<std::string, std::string>> splits;
  std::vector<std::string> parts;
  for (size_t i = 2; i + 2 <= w.size(); ++i) {
    splits.emplace_back(uni::to_utf8(w.substr(0, i)), uni::to_utf8(w.substr(i)));
    parts.push_back(splits.back().first);
    parts.push_back(splits.back().second);
  }
  if (parts.empty()) return std::vector<std::string>{};
  auto ok = validate(parts);
  if (!ok) return std::nullopt;
  std::vector<std::string> out;
  for (size_t k = 0; k < splits.size(); ++k)
    if ((*ok)[2 * k] && (*ok)[2 * k + 1]) out.push_back(splits[k].first + " " + splits[k].second);
  return out;
}

}  // namespace nu_split_suggestions

}  // namespace folimo::proof
