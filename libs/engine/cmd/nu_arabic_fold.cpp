#include "engine/cmd/nu_arabic_fold.h"

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "base/utf8.h"

namespace folimo::engine::cmd::nu_arabic_fold {

namespace {

struct Range {
  char32_t lo, hi;
};
constexpr Range kIgnorable[] = {{0x0610, 0x061A}, {0x0640, 0x0640}, {0x064B, 0x065F}, {0x0670, 0x0670},
                                {0x06D6, 0x06ED}, {0x200C, 0x200F}, {0x202A, 0x202E}, {0x2066, 0x2069},
                                {0xFC5E, 0xFC63}, {0xFCF2, 0xFCF4}, {0xFE70, 0xFE72}, {0xFE74, 0xFE74},
                                {0xFE76, 0xFE7F}};
// The ranges that form the class: those that start at or below U+2069.
constexpr size_t kClassRanges = 8;

struct EquivSet {
  std::vector<char32_t> searched;
  std::vector<char32_t> equivalents;
};
const EquivSet kSets[] = {
    {{0x0621, 0x0622, 0x0623, 0x0625, 0x0627, 0x0671}, {0x0627, 0x0623, 0x0625, 0x0622, 0x0671, 0x0621, 0x0626}},
    {{0x0626}, {0x0626, 0x0627, 0x0623, 0x0625, 0x0622, 0x0671, 0x0621, 0x064A, 0x0649, 0x06CC}},
    {{0x0624, 0x0648}, {0x0648, 0x0624}},
    {{0x0629, 0x0647}, {0x0629, 0x0647}},
    {{0x0643, 0x06A9}, {0x0643, 0x06A9}},
    {{0x0649, 0x064A, 0x06CC}, {0x064A, 0x0649, 0x06CC, 0x0626}},
};

std::string esc(char32_t c) { return fmt::format("\\x{{{:X}}}", static_cast<uint32_t>(c)); }

// The loose equivalents of a character (itself included); empty for ignorables.
std::vector<char32_t> equivalents(char32_t c) {
  if (is_ignorable(c)) return {};
  auto digit = [](char32_t d) -> std::optional<uint32_t> {
    if (d >= '0' && d <= '9') return d - '0';
    if (d >= 0x0660 && d <= 0x0669) return d - 0x0660;
    if (d >= 0x06F0 && d <= 0x06F9) return d - 0x06F0;
    return std::nullopt;
  };
  if (auto v = digit(c)) return {char32_t('0' + *v), char32_t(0x0660 + *v), char32_t(0x06F0 + *v)};
  for (const EquivSet& s : kSets)
    if (std::find(s.searched.begin(), s.searched.end(), c) != s.searched.end()) return s.equivalents;
  if (c < 0x80 && std::isalpha(static_cast<int>(c))) {
    char32_t other = std::islower(static_cast<int>(c)) ? char32_t(std::toupper(static_cast<int>(c)))
                                                       : char32_t(std::tolower(static_cast<int>(c)));
    return {c, other};
  }
  return {c};
}

struct Tables {
  std::string ignorable;
  std::map<char32_t, std::string> atoms;
};

const Tables& tables() {
  static const Tables t = [] {
    Tables t;
    t.ignorable = "[";
    for (size_t i = 0; i < kClassRanges; ++i) {
      t.ignorable += esc(kIgnorable[i].lo);
      if (kIgnorable[i].hi != kIgnorable[i].lo) t.ignorable += "-" + esc(kIgnorable[i].hi);
    }
    t.ignorable += "]";
    auto add = [&](char32_t c) {
      auto eq = equivalents(c);
      if (eq.size() < 2) return;
      std::sort(eq.begin(), eq.end());
      std::string a = "[";
      for (char32_t e : eq) a += esc(e);
      t.atoms.emplace(c, a + "]");
    };
    for (char32_t c = '0'; c <= '9'; ++c) add(c);
    for (char32_t c = 0x0600; c <= 0x06FF; ++c) add(c);
    return t;
  }();
  return t;
}

bool is_arabic_letter(char32_t c) {
  return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) || c == 0x0671 || c == 0x06A9 || c == 0x06CC;
}

}  // namespace

bool is_ignorable(char32_t c) {
  for (const Range& r : kIgnorable)
    if (c >= r.lo && c <= r.hi) return true;
  return false;
}

std::optional<std::string_view> atom(char32_t c) {
  const auto& m = tables().atoms;
  auto it = m.find(c);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

std::string_view ignorable_class() { return tables().ignorable; }

std::pair<bool, size_t> leading_word(std::string_view text) {
  size_t count = 0;
  std::optional<char32_t> first;
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    if (!d) break;
    i += d->len;
    if (d->cp == '^' || d->cp == ' ' || d->cp == '\t' || d->cp == '\n' || d->cp == '\r' || d->cp == 0xA0 ||
        d->cp == 0x3000 || (d->cp >= 0x2000 && d->cp <= 0x200A))
      break;
    if (is_ignorable(d->cp)) continue;
    if (!first) first = d->cp;
    if (is_arabic_letter(d->cp)) ++count;
  }
  if (!first || !is_arabic_letter(*first)) return {false, 0};
  if ((*first == 0x0641 || *first == 0x0648) && count > 3) return {true, count - 1};
  return {false, count};
}

}  // namespace folimo::engine::cmd::nu_arabic_fold
