#include "lexaro/text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <optional>

#include "base/utf8.h"

namespace lexaro::text {
namespace {

namespace utf8 = folimo::base::utf8;

constexpr char32_t kAlef = 0x0627;
constexpr char32_t kAlefMadda = 0x0622;
constexpr char32_t kAlefHamza = 0x0623;
constexpr char32_t kAlefMaksura = 0x0649;
constexpr char32_t kWaw = 0x0648;
constexpr char32_t kYeh = 0x064A;
constexpr char32_t kTatweel = 0x0640;
constexpr char32_t kFathatan = 0x064B;
constexpr char32_t kFatha = 0x064E;
constexpr char32_t kDamma = 0x064F;
constexpr char32_t kKasra = 0x0650;
constexpr char32_t kShadda = 0x0651;
constexpr char32_t kSukun = 0x0652;

struct Composition {
  char32_t base, mark, composed;
};
// The canonical decompositions of the Arabic block.
constexpr std::array<Composition, 8> kCompositions{{
    {0x0627, 0x0653, 0x0622},
    {0x0627, 0x0654, 0x0623},
    {0x0648, 0x0654, 0x0624},
    {0x0627, 0x0655, 0x0625},
    {0x064A, 0x0654, 0x0626},
    {0x06D5, 0x0654, 0x06C0},
    {0x06C1, 0x0654, 0x06C2},
    {0x06D2, 0x0654, 0x06D3},
}};

constexpr std::u32string_view kVowelShadda = U"\u064B\u064C\u064D\u064E\u064F\u0650\u0651";
constexpr std::u32string_view kVowelSukun = U"\u064B\u064C\u064D\u064E\u064F\u0650\u0652";
constexpr std::u32string_view kTanweenSukun = U"\u064B\u064C\u064D\u0652";

// Letters after which an alef still starts the word (conjunctions,
// prepositions, the article and their combinations).
constexpr std::array<std::u32string_view, 26> kProclitics{U"",
                                                          U"\u0648",
                                                          U"\u0641",
                                                          U"\u0623",
                                                          U"\u0644",
                                                          U"\u0628",
                                                          U"\u0643",
                                                          U"\u0633",
                                                          U"\u0648\u0644",
                                                          U"\u0641\u0644",
                                                          U"\u0648\u0628",
                                                          U"\u0641\u0628",
                                                          U"\u0648\u0643",
                                                          U"\u0641\u0643",
                                                          U"\u0648\u0633",
                                                          U"\u0641\u0633",
                                                          U"\u0627\u0644",
                                                          U"\u0644\u0644",
                                                          U"\u0648\u0627\u0644",
                                                          U"\u0641\u0627\u0644",
                                                          U"\u0628\u0627\u0644",
                                                          U"\u0643\u0627\u0644",
                                                          U"\u0648\u0628\u0627\u0644",
                                                          U"\u0641\u0628\u0627\u0644",
                                                          U"\u0648\u0643\u0627\u0644",
                                                          U"\u0641\u0643\u0627\u0644"};

bool contains(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

// Decodes `s`; a byte that does not start a well-formed character reads as U+FFFD.
std::u32string decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (auto d = utf8::decode(s, i)) {
      out.push_back(d->cp);
      i += d->len;
    } else {
      out.push_back(0xFFFD);
      ++i;
    }
  }
  return out;
}

std::string encode(std::u32string_view cs) {
  std::string out;
  out.reserve(cs.size() * 2);
  for (char32_t c : cs) utf8::append(out, c);
  return out;
}

std::optional<char32_t> compose(char32_t base, char32_t mark) {
  for (const auto& c : kCompositions)
    if (c.base == base && c.mark == mark) return c.composed;
  return std::nullopt;
}

std::u32string nfc_chars(std::u32string_view in) {
  // Decompose the eight composed letters.
  std::u32string cs;
  cs.reserve(in.size() + 4);
  for (char32_t c : in) {
    auto it = std::find_if(kCompositions.begin(), kCompositions.end(), [c](const auto& k) { return k.composed == c; });
    if (it != kCompositions.end()) {
      cs.push_back(it->base);
      cs.push_back(it->mark);
    } else {
      cs.push_back(c);
    }
  }
  // Canonical ordering of each run of marks.
  auto by_class = [](char32_t a, char32_t b) { return combining_class(a) < combining_class(b); };
  for (size_t i = 0; i < cs.size();) {
    size_t j = i + 1;
    while (j < cs.size() && combining_class(cs[j]) != 0) ++j;
    size_t start = combining_class(cs[i]) == 0 ? i + 1 : i;
    std::stable_sort(cs.begin() + static_cast<std::ptrdiff_t>(start), cs.begin() + static_cast<std::ptrdiff_t>(j),
                     by_class);
    i = j;
  }
  // Canonical composition.
  std::u32string out;
  out.reserve(cs.size());
  std::optional<size_t> starter;
  uint16_t last_class = 0;
  for (char32_t c : cs) {
    uint16_t k = combining_class(c);
    if (starter) {
      auto composed = compose(out[*starter], c);
      if (composed && (last_class == 0 || last_class < k)) {
        out[*starter] = *composed;
        continue;
      }
    }
    out.push_back(c);
    last_class = k;
    if (k == 0) starter = out.size() - 1;
  }
  return out;
}

bool is_trimmed_space(char32_t c) {
  return (c >= 0x1C && c <= 0x1F) || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

// Clusters with marks as sorted, distinct code points.
struct RawCluster {
  char32_t base;
  std::u32string marks;
};

std::vector<RawCluster> raw_clusters(std::string_view s) {
  std::vector<RawCluster> out;
  for (char32_t c : decode(s)) {
    if (!is_mark(c)) {
      out.push_back({c, {}});
      continue;
    }
    if (out.empty()) out.push_back({0, {}});
    out.back().marks.push_back(c);
  }
  for (auto& cl : out) {
    std::sort(cl.marks.begin(), cl.marks.end());
    cl.marks.erase(std::unique(cl.marks.begin(), cl.marks.end()), cl.marks.end());
  }
  return out;
}

bool subset(std::u32string_view part, std::u32string_view whole) {
  return std::all_of(part.begin(), part.end(), [&](char32_t m) { return contains(whole, m); });
}

}  // namespace

bool is_mark(char32_t c) {
  return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) ||
         (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06E8) || (c >= 0x06EA && c <= 0x06ED);
}

uint16_t combining_class(char32_t c) {
  switch (c) {
    case 0x064B:
      return 27;
    case 0x064C:
      return 28;
    case 0x064D:
      return 29;
    case 0x064E:
    case 0x0618:
      return 30;
    case 0x064F:
    case 0x0619:
      return 31;
    case 0x0650:
    case 0x061A:
      return 32;
    case 0x0651:
      return 33;
    case 0x0652:
      return 34;
    case 0x0670:
      return 35;
    case 0x0655:
    case 0x0656:
    case 0x065C:
    case 0x065F:
    case 0x06E3:
    case 0x06EA:
    case 0x06ED:
      return 220;
    default:
      return is_mark(c) ? 230 : 0;
  }
}

std::string nfc_arabic(std::string_view s) { return encode(nfc_chars(decode(s))); }

std::string clean_input(std::string_view s) {
  if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  std::u32string cs = decode(s);
  size_t b = 0, e = cs.size();
  while (b < e && is_trimmed_space(cs[b])) ++b;
  while (e > b && is_trimmed_space(cs[e - 1])) --e;
  std::u32string out = nfc_chars(std::u32string_view(cs).substr(b, e - b));
  std::erase(out, kTatweel);
  return encode(out);
}

std::string strip_tashkeel(std::string_view s) {
  std::u32string cs = decode(s);
  std::erase_if(cs, is_mark);
  return encode(cs);
}

bool is_arabic_word(std::string_view s) {
  bool any = false;
  for (char32_t c : decode(s)) {
    if (is_mark(c)) continue;
    if (c < 0x0620 || c > 0x06FF || !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return false;
    any = true;
  }
  return any;
}

std::vector<Cluster> clusters(std::string_view s) {
  std::vector<Cluster> out;
  for (auto& cl : raw_clusters(s)) out.push_back({cl.base, encode(cl.marks)});
  return out;
}

bool agrees(std::string_view partial, std::string_view full) {
  auto p = raw_clusters(partial);
  auto f = raw_clusters(full);
  auto leading = [](std::vector<RawCluster>& cs) {
    std::u32string marks;
    if (!cs.empty() && cs.front().base == 0) {
      marks = std::move(cs.front().marks);
      cs.erase(cs.begin());
    }
    return marks;
  };
  std::u32string p_lead = leading(p);
  std::u32string f_lead = leading(f);
  if (!subset(p_lead, f_lead) || p.size() != f.size()) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i].base != f[i].base || !subset(p[i].marks, f[i].marks)) return false;
  return true;
}

std::string canonical_spelling(std::string_view word) {
  // Clusters in text order, marks as written (duplicates kept).
  std::vector<RawCluster> cs;
  for (char32_t c : decode(word)) {
    if (is_mark(c) && !cs.empty())
      cs.back().marks.push_back(c);
    else
      cs.push_back({c, {}});
  }
  std::u32string written, out;
  for (size_t i = 0; i < cs.size(); ++i) {
    char32_t b = cs[i].base;
    const std::u32string& m = cs[i].marks;
    bool last = i + 1 == cs.size();
    std::u32string drop;
    auto any_in = [&](std::u32string_view set) {
      return std::any_of(m.begin(), m.end(), [&](char32_t x) { return contains(set, x); });
    };
    if (b == kAlef) {
      bool initial = std::find(kProclitics.begin(), kProclitics.end(), written) != kProclitics.end();
      if (!initial || any_in(kTanweenSukun)) {
        drop = kVowelSukun;
        if (last) std::erase(drop, kFathatan);
      }
    } else if (b == kAlefMaksura) {
      if (!last || contains(m, kShadda)) {
        b = kYeh;
      } else {
        drop = kVowelSukun;
        std::erase(drop, kFathatan);
      }
    } else if (b == kAlefMadda) {
      drop = kVowelSukun;
    }
    if ((b == kWaw || b == kYeh) && i > 0 && !any_in(kVowelShadda) &&
        contains(cs[i - 1].marks, b == kWaw ? kDamma : kKasra))
      drop = std::u32string(1, kSukun);
    out.push_back(b);
    for (char32_t x : m)
      if (!contains(drop, x)) out.push_back(x);
    written.push_back(b);
  }
  return encode(out);
}

std::string render(std::string_view tmpl, std::string_view root) {
  std::u32string radicals = decode(root);
  std::u32string out;
  for (char32_t t : decode(tmpl)) {
    if (t >= U'1' && t <= U'5') {
      size_t slot = t - U'1';
      if (slot < radicals.size()) out.push_back(radicals[slot]);
      continue;
    }
    switch (t) {
      case U'A':
      case U'a':
        out.push_back(kKasra);
        break;
      case U'E':
      case U'e':
        out.push_back(kDamma);
        break;
      case U'Q':
      case U'q':
        out.push_back(kFatha);
        break;
      case U'S':
      case U's':
        out.push_back(0x064D);
        break;
      case U'W':
      case U'w':
        out.push_back(kFathatan);
        break;
      case U'X':
      case U'x':
        out.push_back(kSukun);
        break;
      case U'`':
      case U'~':
        out.push_back(kShadda);
        break;
      default:
        out.push_back(t);
    }
  }
  return encode(out);
}

std::string template_bare(std::string_view tmpl) { return strip_tashkeel(render(tmpl, "12345")); }

std::string root_normalized_mode(std::string_view root, int64_t type_id, int64_t present_id, bool rule_draft) {
  std::u32string cs = decode(root);
  if (rule_draft) {
    std::replace(cs.begin(), cs.end(), kAlefMadda, kAlefHamza);
    if (cs.size() == 4) {
      if (cs[3] == kAlefMaksura || cs[3] == kAlef) cs[3] = kYeh;
      return encode(cs);
    }
  }
  if (cs.size() == 3 && (cs[2] == kAlefMaksura || cs[2] == kAlef)) {
    if (type_id == 21 || type_id == 22 || type_id == 23)
      cs[2] = kWaw;
    else if (present_id == 1)
      cs[2] = cs[2] == kAlef ? kWaw : kYeh;
    else
      cs[2] = kYeh;
  }
  return encode(cs);
}

}  // namespace lexaro::text
