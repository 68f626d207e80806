#include "doc/collate.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>

#include "base/text.h"
#include "base/utf8.h"

namespace folimo::doc::collate {
namespace {

namespace utf8 = base::utf8;

constexpr uint32_t kStep = 16;
constexpr uint16_t kMaxSecondary = std::numeric_limits<uint16_t>::max();

// Lower-case Latin letters that sort with their base letters, by diacritic class.
struct BaseClass {
  uint16_t secondary;
  std::u32string_view letters;
  // The base letters, one per letter, or "|"-separated texts for ligatures.
  std::string_view bases;
};
constexpr BaseClass kBaseClasses[] = {
    {1, U"áćéíĺńóŕśúýź", "aceilnorsuyz"},
    {2, U"àèìòù", "aeiou"},
    {3, U"âĉêĝĥîĵôŝûŵŷ", "aceghijosuwy"},
    {4, U"äëïöüÿ", "aeiouy"},
    {5, U"ãĩñõũ", "ainou"},
    {6, U"åů", "au"},
    {7, U"čďěľňřšťž", "cdelnrstz"},
    {8, U"çģķļņŗşţ", "cgklnrst"},
    {9, U"ąęįų", "aeiu"},
    {10, U"ċėġŀż", "ceglz"},
    {11, U"đħłøŧ", "dhlot"},
    {12, U"ăĕğĭŏŭ", "aegiou"},
    {13, U"āēīōū", "aeiou"},
    {14, U"őű", "ou"},
    {15, U"șț", "st"},
    {16, U"æĳœß", "ae|ij|oe|ss"},
    {17, U"ı", "i"},
    {18, U"ð", "d"},
};

struct BaseLetter {
  std::string_view base;  // one letter, or two for a ligature
  uint16_t secondary;
};

// Base text of letter i of a class.
std::string_view base_of(const BaseClass& c, size_t i) {
  if (c.bases.find('|') == std::string_view::npos) return c.bases.substr(i, 1);
  size_t from = 0;
  for (size_t k = 0; k < i; ++k) from = c.bases.find('|', from) + 1;
  size_t to = c.bases.find('|', from);
  return c.bases.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
}

std::optional<BaseLetter> base_letter(char32_t c) {
  for (const auto& cls : kBaseClasses) {
    size_t i = cls.letters.find(c);
    if (i != std::u32string_view::npos) return BaseLetter{base_of(cls, i), cls.secondary};
  }
  return std::nullopt;
}

// Tailorings, typed as the languages define them.
constexpr TailorEntry kPolish[] = {{"ą", 'a', 1, 0}, {"ć", 'c', 1, 0}, {"ę", 'e', 1, 0},
                                   {"ł", 'l', 1, 0}, {"ń", 'n', 1, 0}, {"ó", 'o', 1, 0},
                                   {"ś", 's', 1, 0}, {"ź", 'z', 1, 0}, {"ż", 'z', 2, 0}};
constexpr TailorEntry kCzech[] = {
    {"č", 'c', 1, 0}, {"ch", 'h', 1, 0}, {"ř", 'r', 1, 0}, {"š", 's', 1, 0}, {"ž", 'z', 1, 0}};
constexpr TailorEntry kSlovak[] = {{"ä", 'a', 1, 0}, {"č", 'c', 1, 0}, {"ch", 'h', 1, 0},
                                   {"ô", 'o', 1, 0}, {"š", 's', 1, 0}, {"ž", 'z', 1, 0}};
constexpr TailorEntry kHungarian[] = {{"cs", 'c', 1, 0}, {"dz", 'd', 1, 0}, {"dzs", 'd', 2, 0}, {"gy", 'g', 1, 0},
                                      {"ly", 'l', 1, 0}, {"ny", 'n', 1, 0}, {"ö", 'o', 1, 0},   {"ő", 'o', 1, 14},
                                      {"sz", 's', 1, 0}, {"ty", 't', 1, 0}, {"ü", 'u', 1, 0},   {"ű", 'u', 1, 14},
                                      {"zs", 'z', 1, 0}};
constexpr TailorEntry kSwedish[] = {
    {"å", 'z', 1, 0}, {"ä", 'z', 2, 0}, {"æ", 'z', 2, 16}, {"ö", 'z', 3, 0}, {"ø", 'z', 3, 11}};
constexpr TailorEntry kDanish[] = {
    {"æ", 'z', 1, 0}, {"ä", 'z', 1, 4}, {"ø", 'z', 2, 0}, {"ö", 'z', 2, 4}, {"å", 'z', 3, 0}};
constexpr TailorEntry kSpanish[] = {{"ñ", 'n', 1, 0}};
constexpr TailorEntry kTurkish[] = {{"ç", 'c', 1, 0}, {"ğ", 'g', 1, 0}, {"ı", 'h', 1, 0},
                                    {"ö", 'o', 1, 0}, {"ş", 's', 1, 0}, {"ü", 'u', 1, 0}};
constexpr TailorEntry kCroatian[] = {{"č", 'c', 1, 0},  {"ć", 'c', 2, 0},  {"dž", 'd', 1, 0}, {"đ", 'd', 2, 0},
                                     {"lj", 'l', 1, 0}, {"nj", 'n', 1, 0}, {"š", 's', 1, 0},  {"ž", 'z', 1, 0}};
constexpr TailorEntry kRomanian[] = {{"ă", 'a', 1, 0}, {"â", 'a', 2, 0}, {"î", 'i', 1, 0}, {"ș", 's', 1, 0},
                                     {"ş", 's', 1, 8}, {"ț", 't', 1, 0}, {"ţ", 't', 1, 8}};
constexpr TailorEntry kEstonian[] = {{"š", 's', 1, 0}, {"z", 's', 2, 0}, {"ž", 's', 3, 0}, {"õ", 'w', 1, 0},
                                     {"ä", 'w', 2, 0}, {"ö", 'w', 3, 0}, {"ü", 'w', 4, 0}};
constexpr TailorEntry kLithuanian[] = {{"č", 'c', 1, 0}, {"š", 's', 1, 0}, {"ž", 'z', 1, 0}};
constexpr TailorEntry kLatvian[] = {{"č", 'c', 1, 0}, {"ģ", 'g', 1, 0}, {"ķ", 'k', 1, 0}, {"ļ", 'l', 1, 0},
                                    {"ņ", 'n', 1, 0}, {"š", 's', 1, 0}, {"ž", 'z', 1, 0}};
constexpr TailorEntry kIcelandic[] = {{"á", 'a', 1, 0}, {"ð", 'd', 1, 0}, {"é", 'e', 1, 0}, {"í", 'i', 1, 0},
                                      {"ó", 'o', 1, 0}, {"ú", 'u', 1, 0}, {"ý", 'y', 1, 0}, {"þ", 'z', 1, 0},
                                      {"æ", 'z', 2, 0}, {"ö", 'z', 3, 0}};

struct LanguageTailoring {
  std::string_view code;
  std::span<const TailorEntry> entries;
};
constexpr LanguageTailoring kTailorings[] = {
    {"pl", kPolish},     {"cs", kCzech},    {"sk", kSlovak},    {"hu", kHungarian}, {"sv", kSwedish},
    {"fi", kSwedish},    {"da", kDanish},   {"nb", kDanish},    {"nn", kDanish},    {"no", kDanish},
    {"es", kSpanish},    {"gl", kSpanish},  {"tr", kTurkish},   {"az", kTurkish},   {"hr", kCroatian},
    {"bs", kCroatian},   {"sr", kCroatian}, {"ro", kRomanian},  {"et", kEstonian},  {"lt", kLithuanian},
    {"sl", kLithuanian}, {"lv", kLatvian},  {"is", kIcelandic},
};

// The combining marks that lower_composed joins to a preceding letter.
bool composable_mark(char32_t c) {
  switch (c) {
    case 0x300:
    case 0x301:
    case 0x302:
    case 0x303:
    case 0x304:
    case 0x306:
    case 0x307:
    case 0x308:
    case 0x30A:
    case 0x30B:
    case 0x30C:
    case 0x326:
    case 0x327:
    case 0x328:
      return true;
    default:
      return false;
  }
}

bool is_combining(char32_t c) { return c >= 0x300 && c <= 0x36F; }

uint32_t weight(char32_t base, uint32_t step) {
  uint64_t w = uint64_t{base} * kStep + step;
  return w > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(w);
}

std::string upper_first(std::string_view s) {
  if (s.empty()) return {};
  auto c = base::char_at(s, 0);
  std::string first;
  icu::UnicodeString u;
  u.append(static_cast<UChar32>(c.cp));
  u.toUpper(icu::Locale::getRoot()).toUTF8String(first);
  return first + std::string(s.substr(c.len));
}

}  // namespace

std::string language(const std::optional<std::string_view>& tag) {
  if (!tag) return {};
  std::string_view t = *tag;
  t = t.substr(0, t.find_first_of("_-"));
  return base::ascii_lower(base::trim_white(t));
}

std::span<const TailorEntry> tailoring(const std::optional<std::string_view>& tag) {
  std::string lang = language(tag);
  for (const auto& t : kTailorings)
    if (t.code == lang) return t.entries;
  return {};
}

std::string lower_composed(std::string_view text) {
  std::string lower;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lower);
  UErrorCode st = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(st);
  std::string out;
  out.reserve(lower.size());
  char32_t prev = 0;  // the character last written
  size_t prev_at = 0;
  for (size_t i = 0; i < lower.size();) {
    auto c = base::char_at(lower, i);
    i += c.len;
    if (U_SUCCESS(st) && prev >= 'a' && prev <= 'z' && prev != 'q' && composable_mark(c.cp)) {
      UChar32 composed = nfc->composePair(static_cast<UChar32>(prev), static_cast<UChar32>(c.cp));
      if (composed >= 0) {
        out.resize(prev_at);
        utf8::append(out, static_cast<char32_t>(composed));
        prev = static_cast<char32_t>(composed);
        continue;
      }
    }
    prev_at = out.size();
    utf8::append(out, c.cp);
    prev = c.cp;
  }
  return out;
}

std::optional<Elem> next_elem(std::string_view text, std::span<const TailorEntry> tailoring) {
  if (text.empty()) return std::nullopt;
  const TailorEntry* best = nullptr;
  for (const auto& e : tailoring)
    if (text.starts_with(e.text) && (!best || e.text.size() >= best->text.size())) best = &e;
  Elem el;
  if (best) {
    el.primaries = {weight(best->base, best->step)};
    el.text = text.substr(0, best->text.size());
    el.secondary = best->secondary;
    el.tailored = true;
    el.consumed = best->text.size();
    return el;
  }
  auto c = base::char_at(text, 0);
  el.text = text.substr(0, c.len);
  el.consumed = c.len;
  if (auto b = base_letter(c.cp)) {
    for (char l : b->base) el.primaries.push_back(weight(static_cast<char32_t>(l), 0));
    el.secondary = b->secondary;
  } else if (is_combining(c.cp)) {
    el.secondary = static_cast<uint16_t>(c.cp - 0x2E0);
  } else {
    el.primaries = {weight(c.cp, 0)};
  }
  return el;
}

SortKey sort_key(std::string_view text, const std::optional<std::string_view>& tag) {
  SortKey key;
  key.folded = lower_composed(text);
  auto tail = tailoring(tag);
  std::string_view rest = key.folded;
  while (auto el = next_elem(rest, tail)) {
    rest.remove_prefix(el->consumed);
    if (el->primaries.empty()) {
      if (!key.secondaries.empty()) {
        uint32_t s = uint32_t{key.secondaries.back()} + el->secondary;
        key.secondaries.back() = static_cast<uint16_t>(std::min<uint32_t>(s, kMaxSecondary));
      }
      continue;
    }
    for (size_t i = 0; i < el->primaries.size(); ++i) {
      key.primaries.push_back(el->primaries[i]);
      key.secondaries.push_back(i == 0 ? el->secondary : 0);
    }
  }
  return key;
}

std::optional<std::string> heading_letter(std::string_view text, const std::optional<std::string_view>& tag) {
  // Leading white space goes; trim_white also trims the end, which the first
  // element never reaches unless the text is blank.
  std::string t = lower_composed(base::trim_white(text));
  auto el = next_elem(t, tailoring(tag));
  if (!el) return std::nullopt;
  std::string_view h = el->text;
  if (!el->tailored && el->secondary != 0) {
    if (auto b = base_letter(base::char_at(el->text, 0).cp)) h = b->base.substr(0, 1);
  }
  return upper_first(h);
}

}  // namespace folimo::doc::collate
