#pragma once
// Numbers in Chinese, Japanese and Korean forms: counting with units, legal
// numerals, ideographic and Hangul digits, full-width and enclosed digits,
// kana and Hangul sequences, stems and branches, native Korean numerals.
// Every routine falls back to decimal digits where its form has no symbol.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folimo::doc::cjk_numbers {

// One counting system: digits, units and the rules for zeros and ones.
struct Counting {
  char32_t numerals[10];         // 0 to 9
  char32_t units[5];             // ten, hundred, thousand, ten thousand, hundred million
  std::optional<char32_t> zero;  // written for a gap of zeros; none writes nothing
  // 0: one is always written before a unit; 1: one is left out before the ten
  // unit when nothing has been written yet; 2: left out before ten, hundred, thousand.
  uint8_t omit_one;

  std::string format(uint32_t n) const;
};

extern const Counting kJapanese;
extern const Counting kJapaneseLegal;
extern const Counting kKorean;
extern const Counting kChineseThousand;
extern const Counting kTaiwaneseThousand;
extern const Counting kChineseLegalSimplified;
extern const Counting kChineseLegalTraditional;

// Character sets, as UTF-8 text.
inline constexpr std::string_view kIdeographDigits = "〇一二三四五六七八九";
inline constexpr std::string_view kHangulDigits = "영일이삼사오육칠팔구";
inline constexpr std::string_view kHeavenlyStems = "甲乙丙丁戊己庚辛壬癸";
inline constexpr std::string_view kEarthlyBranches = "子丑寅卯辰巳午未申酉戌亥";
inline constexpr std::string_view kAiueoFullWidth =
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン";
inline constexpr std::string_view kAiueoHalfWidth = "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ";
inline constexpr std::string_view kIrohaFullWidth =
    "イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセス";
// ヰ and ヱ have no half-width forms; the full-width ones stand in.
inline constexpr std::string_view kIrohaHalfWidth = "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳヰﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼヱﾋﾓｾｽ";
inline constexpr std::string_view kGanada = "가나다라마바사아자차카타파하";
inline constexpr std::string_view kChosung = "ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ";

// Each decimal digit replaced by the set's character (a text of ten characters).
std::string digits(uint32_t n, std::string_view set);
// Decimal digits in their full-width forms (U+FF10 to U+FF19).
std::string decimal_full_width(uint32_t n);
// first + n - 1 for 1 <= n <= count, else decimal digits.
std::string enclosed(uint32_t n, char32_t first, uint32_t count);
// The n-th character of the text for 1 <= n <= its length; "0" for 0; else decimal digits.
std::string nth_of(uint32_t n, std::string_view chars);
// Counting below 100, ideographic digits from 100 up.
std::string chinese_counting(uint32_t n);
std::string taiwanese_counting(uint32_t n);
// The sixty-term cycle of stems and branches: 1 is 甲子, 60 is 癸亥.
std::string ideograph_zodiac_traditional(uint32_t n);
// Native Korean numerals for 1 to 99: 11 is 열하나.
std::string korean_legal(uint32_t n);
// Ideographic digits in groups of four with 億 and 万: 10005 is 一万〇〇〇五.
std::string japanese_digital_ten_thousand(uint32_t n);

}  // namespace folimo::doc::cjk_numbers
