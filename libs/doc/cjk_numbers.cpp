#include "doc/cjk_numbers.h"

#include <array>
#include <vector>

#include "base/utf8.h"

namespace folimo::doc::cjk_numbers {
namespace {

namespace utf8 = base::utf8;

void put(std::string& out, char32_t c) { utf8::append(out, c); }

// The characters of a UTF-8 text.
std::vector<char32_t> chars_of(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto d = utf8::decode(s, i);
    if (!d) {
      ++i;
      continue;
    }
    out.push_back(d->cp);
    i += d->len;
  }
  return out;
}

constexpr char32_t kIdeoZero = U'〇';

// The character of set position i (sets are checked by the tests).
std::string_view nth_char(std::string_view set, size_t i) {
  size_t b = 0;
  for (size_t k = 0; k < i && b < set.size(); ++k) b = utf8::next_char_start(set, b);
  return set.substr(b, utf8::next_char_start(set, b) - b);
}

// A few Korean native number words.
constexpr std::array<std::string_view, 9> kKoreanTens = {"열",   "스물", "서른", "마흔", "쉰",
                                                         "예순", "일흔", "여든", "아흔"};
constexpr std::array<std::string_view, 9> kKoreanUnits = {"하나", "둘",   "셋",   "넷",  "다섯",
                                                          "여섯", "일곱", "여덟", "아홉"};

}  // namespace

const Counting kJapanese{{U'〇', U'一', U'二', U'三', U'四', U'五', U'六', U'七', U'八', U'九'},
                         {U'十', U'百', U'千', U'万', U'億'},
                         std::nullopt,
                         2};
const Counting kJapaneseLegal{{U'〇', U'壱', U'弐', U'参', U'四', U'伍', U'六', U'七', U'八', U'九'},
                              {U'拾', U'百', U'阡', U'萬', U'億'},
                              std::nullopt,
                              0};
const Counting kKorean{{U'영', U'일', U'이', U'삼', U'사', U'오', U'육', U'칠', U'팔', U'구'},
                       {U'십', U'백', U'천', U'만', U'억'},
                       std::nullopt,
                       2};
const Counting kChineseThousand{{U'〇', U'一', U'二', U'三', U'四', U'五', U'六', U'七', U'八', U'九'},
                                {U'十', U'百', U'千', U'万', U'亿'},
                                U'零',
                                1};
const Counting kTaiwaneseThousand{{U'〇', U'一', U'二', U'三', U'四', U'五', U'六', U'七', U'八', U'九'},
                                  {U'十', U'百', U'千', U'萬', U'億'},
                                  U'零',
                                  1};
const Counting kChineseLegalSimplified{{U'零', U'壹', U'贰', U'叁', U'肆', U'伍', U'陆', U'柒', U'捌', U'玖'},
                                       {U'拾', U'佰', U'仟', U'万', U'亿'},
                                       U'零',
                                       0};
const Counting kChineseLegalTraditional{{U'零', U'壹', U'貳', U'參', U'肆', U'伍', U'陸', U'柒', U'捌', U'玖'},
                                        {U'拾', U'佰', U'仟', U'萬', U'億'},
                                        U'零',
                                        0};

std::string Counting::format(uint32_t n) const {
  std::string out;
  if (n == 0) {
    put(out, zero.value_or(kIdeoZero));
    return out;
  }
  const uint32_t groups[3] = {n / 100000000, (n / 10000) % 10000, n % 10000};
  const char32_t group_units[2] = {units[4], units[3]};
  bool pending = false;
  for (int g = 0; g < 3; ++g) {
    uint32_t v = groups[g];
    if (v == 0) {
      if (g < 2 && !out.empty()) pending = true;
      continue;
    }
    const uint32_t place[4] = {1000, 100, 10, 1};
    for (int k = 0; k < 4; ++k) {
      uint32_t d = v / place[k] % 10;
      if (d == 0) {
        if (!out.empty()) pending = true;
        continue;
      }
      if (pending && zero) put(out, *zero);
      bool has_unit = k < 3;
      bool omit = d == 1 && has_unit && (omit_one == 2 || (omit_one == 1 && k == 2 && out.empty()));
      if (!omit) put(out, numerals[d]);
      if (has_unit) put(out, units[2 - k]);
      pending = false;
    }
    if (g < 2) put(out, group_units[g]);
  }
  return out;
}

std::string digits(uint32_t n, std::string_view set) {
  std::string dec = std::to_string(n), out;
  for (char c : dec) out += nth_char(set, static_cast<size_t>(c - '0'));
  return out;
}

std::string decimal_full_width(uint32_t n) {
  std::string out;
  for (char c : std::to_string(n)) put(out, static_cast<char32_t>(c) + 0xFEE0);
  return out;
}

std::string enclosed(uint32_t n, char32_t first, uint32_t count) {
  if (n < 1 || n > count) return std::to_string(n);
  std::string out;
  put(out, first + n - 1);
  return out;
}

std::string nth_of(uint32_t n, std::string_view chars) {
  if (n == 0) return "0";
  auto cs = chars_of(chars);
  if (n > cs.size()) return std::to_string(n);
  std::string out;
  put(out, cs[n - 1]);
  return out;
}

std::string chinese_counting(uint32_t n) { return n < 100 ? kChineseThousand.format(n) : digits(n, kIdeographDigits); }

std::string taiwanese_counting(uint32_t n) {
  return n < 100 ? kTaiwaneseThousand.format(n) : digits(n, kIdeographDigits);
}

std::string ideograph_zodiac_traditional(uint32_t n) {
  if (n < 1 || n > 60) return std::to_string(n);
  std::string out(nth_char(kHeavenlyStems, (n - 1) % 10));
  out += nth_char(kEarthlyBranches, (n - 1) % 12);
  return out;
}

std::string korean_legal(uint32_t n) {
  if (n < 1 || n > 99) return std::to_string(n);
  std::string out;
  if (n / 10) out += kKoreanTens[n / 10 - 1];
  if (n % 10) out += kKoreanUnits[n % 10 - 1];
  return out;
}

std::string japanese_digital_ten_thousand(uint32_t n) {
  auto padded = [](uint32_t v) {
    std::string d = digits(v, kIdeographDigits), out;
    for (size_t len = std::to_string(v).size(); len < 4; ++len) put(out, kIdeoZero);
    return out + d;
  };
  std::string out;
  if (n >= 100000000) {
    out += digits(n / 100000000, kIdeographDigits);
    out += "億";
  }
  uint32_t m = n / 10000 % 10000;
  if (!out.empty()) {
    out += padded(m) + "万";
  } else if (m != 0) {
    out += digits(m, kIdeographDigits) + "万";
  }
  uint32_t l = n % 10000;
  out += out.empty() ? digits(l, kIdeographDigits) : padded(l);
  return out;
}

}  // namespace folimo::doc::cjk_numbers
