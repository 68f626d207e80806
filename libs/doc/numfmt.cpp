#include "doc/numfmt.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <vector>

#include "base/utf8.h"
#include "doc/cjk_numbers.h"

namespace folimo::doc {
namespace {

namespace cjk = cjk_numbers;
namespace utf8 = base::utf8;

// Alphabets written like letters: one character repeated, at most 30 times.
constexpr int kMaxRepeat = 30;
constexpr std::string_view kRussian = "абвгдежзиклмнопрстуфхцчшщыэюя";
// The Arabic letters in alphabetical (hija'i) order; heh carries a tatweel
// so that it reads as a letter on its own.
constexpr std::string_view kArabicAlpha = "أ|ب|ت|ث|ج|ح|خ|د|ذ|ر|ز|س|ش|ص|ض|ط|ظ|ع|غ|ف|ق|ك|ل|م|ن|هـ|و|ي";
// The same letters in abjad order.
constexpr std::string_view kArabicAbjad = "أ|ب|ج|د|هـ|و|ز|ح|ط|ي|ك|ل|م|ن|س|ع|ف|ص|ق|ر|ش|ت|ث|خ|ذ|ض|ظ|غ";
constexpr std::string_view kHebrew = "אבגדהוזחטיכלמנסעפצקרשת";
constexpr std::string_view kHindiConsonants = "कखगघङचछजझञटठडढणतथदधनपफबभमयरलवशषसह";
// Thai letters as lists use them (without the obsolete ฃ and ฅ).
constexpr std::string_view kThaiLetters = "กขคงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรลวศษสหฬอฮ";
constexpr std::string_view kArabicIndicDigits = "٠١٢٣٤٥٦٧٨٩";
constexpr std::string_view kThaiDigits = "๐๑๒๓๔๕๖๗๘๙";

// Splits a set into its items: at "|" when it has any, else per character.
std::vector<std::string_view> items_of(std::string_view set) {
  std::vector<std::string_view> out;
  if (set.find('|') != std::string_view::npos) {
    size_t b = 0;
    for (size_t e; (e = set.find('|', b)) != std::string_view::npos; b = e + 1) out.push_back(set.substr(b, e - b));
    out.push_back(set.substr(b));
  } else {
    for (size_t i = 0; i < set.size();) {
      size_t j = utf8::next_char_start(set, i);
      out.push_back(set.substr(i, j - i));
      i = j;
    }
  }
  return out;
}

std::string repeated(uint32_t n, std::string_view set) {
  if (n == 0) return {};
  auto items = items_of(set);
  uint32_t count = static_cast<uint32_t>(items.size());
  uint32_t k = std::min(n, count * kMaxRepeat) - 1;
  std::string out;
  for (uint32_t i = 0; i <= k / count; ++i) out += items[k % count];
  return out;
}

std::string upper(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

constexpr std::array<std::string_view, 20> kSmall = {
    "zero", "one",    "two",    "three",    "four",     "five",    "six",     "seven",     "eight",    "nine",
    "ten",  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 8> kTens = {"twenty", "thirty",  "forty",  "fifty",
                                                   "sixty",  "seventy", "eighty", "ninety"};
constexpr uint32_t kMaxWords = 999999;

std::string words(uint32_t n) {
  if (n < 20) return std::string(kSmall[n]);
  if (n < 100) {
    std::string s(kTens[n / 10 - 2]);
    if (n % 10) {
      s += '-';
      s += kSmall[n % 10];
    }
    return s;
  }
  if (n < 1000) {
    std::string s = words(n / 100) + " hundred";
    if (n % 100) {
      s += ' ';
      s += words(n % 100);
    }
    return s;
  }
  std::string s = words(n / 1000) + " thousand";
  if (n % 1000) {
    s += ' ';
    s += words(n % 1000);
  }
  return s;
}

std::string ordinal_suffix(uint32_t n) {
  uint32_t h = n % 100;
  if (h >= 11 && h <= 13) return "th";
  switch (n % 10) {
    case 1:
      return "st";
    case 2:
      return "nd";
    case 3:
      return "rd";
    default:
      return "th";
  }
}

std::string hex_upper(uint32_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[n % 16]);
    n /= 16;
  } while (n);
  return out;
}

// Hebrew numerals (additive letters) for 1 to 999; 15 and 16 are written
// 9 + 6 and 9 + 7, as custom has it. Decimal digits otherwise.
std::string hebrew_numerals(uint32_t n) {
  if (n < 1 || n > 999) return std::to_string(n);
  static constexpr std::string_view kHundreds[] = {"", "ק", "ר", "ש", "ת"};
  static constexpr std::string_view kTensH[] = {"", "י", "כ", "ל", "מ", "נ", "ס", "ע", "פ", "צ"};
  static constexpr std::string_view kUnitsH[] = {"", "א", "ב", "ג", "ד", "ה", "ו", "ז", "ח", "ט"};
  std::string out;
  uint32_t h = n / 100;
  for (; h > 4; h -= 4) out += kHundreds[4];
  out += kHundreds[h];
  uint32_t r = n % 100;
  if (r == 15 || r == 16) return out + "ט" + std::string(kUnitsH[r - 9]);
  return out + std::string(kTensH[r / 10]) + std::string(kUnitsH[r % 10]);
}

// Thai number words: 11 สิบเอ็ด, 21 ยี่สิบเอ็ด, 101 หนึ่งร้อยเอ็ด, millions
// counted again before ล้าน.
std::string thai_words(uint32_t n) {
  static constexpr std::string_view kDigitsT[] = {"ศูนย์", "หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด", "เก้า"};
  static constexpr std::string_view kUnitsT[] = {"", "สิบ", "ร้อย", "พัน", "หมื่น", "แสน"};
  constexpr uint32_t kMillion = 1000000;
  if (n == 0) return std::string(kDigitsT[0]);
  std::string out;
  if (n >= kMillion) {
    out = thai_words(n / kMillion);
    out += "ล้าน";
  }
  uint32_t rest = n % kMillion;
  uint32_t place = 100000;
  for (int p = 5; p >= 0; --p, place /= 10) {
    uint32_t d = rest / place % 10;
    if (d == 0) continue;
    if (p == 1 && d == 1) {
      out += kUnitsT[1];
    } else if (p == 1 && d == 2) {
      out += "ยี่สิบ";
    } else if (p == 0 && d == 1 && n > 1 && !out.empty()) {
      out += "เอ็ด";
    } else {
      out += kDigitsT[d];
      out += kUnitsT[p];
    }
  }
  return out;
}

}  // namespace

std::string_view ooxml(NumFormat f) { return enum_text(f); }

NumFormat num_format_from_ooxml(std::string_view name) {
  return enum_parse<NumFormat>(name).value_or(NumFormat::decimal);
}

std::string roman(uint32_t n) {
  static constexpr std::pair<uint32_t, std::string_view> kPairs[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  n = std::min<uint32_t>(n, 50000);
  std::string out;
  for (const auto& [v, t] : kPairs)
    while (n >= v) {
      out += t;
      n -= v;
    }
  return out;
}

std::string letters(uint32_t n) { return repeated(n, "abcdefghijklmnopqrstuvwxyz"); }

std::string chicago(uint32_t n) {
  if (n == 0) return {};
  static constexpr std::string_view kSymbols[] = {"*", "\u2020", "\u2021", "\u00a7"};
  uint32_t times = n <= 36 ? (n - 1) / 4 + 1 : 10;
  std::string out;
  for (uint32_t i = 0; i < times; ++i) out += kSymbols[(n - 1) % 4];
  return out;
}

std::string russian_letters(uint32_t n) { return repeated(n, kRussian); }

std::string capitalize(std::string_view s) {
  std::string out;
  bool start = true;
  for (size_t i = 0; i < s.size();) {
    size_t j = utf8::next_char_start(s, i);
    std::string_view c = s.substr(i, j - i);
    out += start ? upper(c) : std::string(c);
    start = c == " " || c == "-";
    i = j;
  }
  return out;
}

std::string cardinal_text(uint32_t n) { return capitalize(words(std::min(n, kMaxWords))); }

std::string ordinal_text(uint32_t n) {
  std::string w = words(std::min(n, kMaxWords));
  size_t cut = w.find_last_of(" -");
  cut = cut == std::string::npos ? 0 : cut + 1;
  std::string head = w.substr(0, cut), last = w.substr(cut);
  static constexpr std::pair<std::string_view, std::string_view> kIrregular[] = {
      {"one", "first"},    {"two", "second"}, {"three", "third"},   {"five", "fifth"},
      {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"}};
  std::string ord;
  for (const auto& [c, o] : kIrregular)
    if (last == c) ord = o;
  if (ord.empty()) {
    if (last.ends_with('y')) {
      while (last.ends_with('y')) last.pop_back();
      ord = last + "ieth";
    } else {
      ord = last + "th";
    }
  }
  return capitalize(head + ord);
}

std::string format(NumFormat f, uint32_t n) {
  using F = NumFormat;
  const std::string dec = std::to_string(n);
  switch (f) {
    case F::decimal:
    case F::decimalHalfWidth:
      return dec;
    case F::upperRoman:
      return upper(roman(n));
    case F::lowerRoman:
      return roman(n);
    case F::upperLetter:
      return upper(letters(n));
    case F::lowerLetter:
      return letters(n);
    case F::ordinal:
      return dec + ordinal_suffix(n);
    case F::cardinalText:
      return cardinal_text(n);
    case F::ordinalText:
      return ordinal_text(n);
    case F::decimalZero:
      return n < 10 ? "0" + dec : dec;
    case F::bullet:
    case F::none:
      return {};
    case F::hex:
      return hex_upper(n);
    case F::chicago:
      return chicago(n);
    case F::ideographDigital:
    case F::taiwaneseDigital:
    case F::koreanDigital2:
      return cjk::digits(n, cjk::kIdeographDigits);
    case F::japaneseCounting:
      return cjk::kJapanese.format(n);
    case F::aiueo:
      return cjk::nth_of(n, cjk::kAiueoHalfWidth);
    case F::iroha:
      return cjk::nth_of(n, cjk::kIrohaHalfWidth);
    case F::decimalFullWidth:
    case F::decimalFullWidth2:
      return cjk::decimal_full_width(n);
    case F::japaneseLegal:
      return cjk::kJapaneseLegal.format(n);
    case F::japaneseDigitalTenThousand:
      return cjk::japanese_digital_ten_thousand(n);
    case F::decimalEnclosedCircle:
      return cjk::enclosed(n, U'\u2460', 20);
    case F::aiueoFullWidth:
      return cjk::nth_of(n, cjk::kAiueoFullWidth);
    case F::irohaFullWidth:
      return cjk::nth_of(n, cjk::kIrohaFullWidth);
    case F::ganada:
      return cjk::nth_of(n, cjk::kGanada);
    case F::chosung:
      return cjk::nth_of(n, cjk::kChosung);
    case F::decimalEnclosedFullstop:
      return cjk::enclosed(n, U'\u2488', 20);
    case F::decimalEnclosedParen:
      return cjk::enclosed(n, U'\u2474', 20);
    case F::decimalEnclosedCircleChinese:
      return cjk::enclosed(n, U'\u2460', 10);
    case F::ideographEnclosedCircle:
      return cjk::enclosed(n, U'\u3280', 10);
    case F::ideographTraditional:
      return cjk::nth_of(n, cjk::kHeavenlyStems);
    case F::ideographZodiac:
      return cjk::nth_of(n, cjk::kEarthlyBranches);
    case F::ideographZodiacTraditional:
      return cjk::ideograph_zodiac_traditional(n);
    case F::taiwaneseCounting:
      return cjk::taiwanese_counting(n);
    case F::ideographLegalTraditional:
      return cjk::kChineseLegalTraditional.format(n);
    case F::taiwaneseCountingThousand:
      return cjk::kTaiwaneseThousand.format(n);
    case F::chineseCounting:
      return cjk::chinese_counting(n);
    case F::chineseLegalSimplified:
      return cjk::kChineseLegalSimplified.format(n);
    case F::chineseCountingThousand:
      return cjk::kChineseThousand.format(n);
    case F::koreanDigital:
      return cjk::digits(n, cjk::kHangulDigits);
    case F::koreanCounting:
      return cjk::kKorean.format(n);
    case F::koreanLegal:
      return cjk::korean_legal(n);
    case F::russianLower:
      return russian_letters(n);
    case F::russianUpper:
      return upper(russian_letters(n));
    case F::numberInDash:
      return "- " + dec + " -";
    case F::hebrew1:
      return hebrew_numerals(n);
    case F::hebrew2:
      return repeated(n, kHebrew);
    case F::arabicAlpha:
      return repeated(n, kArabicAlpha);
    case F::arabicAbjad:
      return repeated(n, kArabicAbjad);
    case F::hindiConsonants:
      return repeated(n, kHindiConsonants);
    case F::hindiNumbers:
      return cjk::digits(n, kArabicIndicDigits);
    case F::thaiLetters:
      return repeated(n, kThaiLetters);
    case F::thaiNumbers:
      return cjk::digits(n, kThaiDigits);
    case F::dollarText:
      return cardinal_text(n) + " and 00/100";
    case F::thaiCounting:
      return thai_words(n);
    case F::bahtText:
      return thai_words(n) + "บาทถ้วน";
    // Word forms of these languages are not written yet: decimal digits.
    case F::vietnameseCounting:
    case F::hindiVowels:
    case F::hindiCounting:
      return dec;
  }
  return dec;
}

}  // namespace folimo::doc
