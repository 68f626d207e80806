#include "base/num.h"

#include <charconv>
#include <cstdlib>

namespace folimo::base {
namespace {

// Lays out shortest digits in plain or exponent form. Plain notation is used
// while the decimal exponent stays within (min_kk, max_kk].
template <class F>
std::string shortest_text(F v, int max_kk, int min_kk) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";

  char buf[64];
  // Scientific form gives the shortest digits and the exponent: d.ddde±xx
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits.push_back(c);
  int exp10 = std::atoi(std::string(sci.substr(e + 1)).c_str());
  int length = static_cast<int>(digits.size());
  int kk = exp10 + 1;  // 10^(kk-1) <= |v| < 10^kk
  int k = kk - length;

  if (0 <= k && kk <= max_kk) {
    out += digits;
    out.append(static_cast<size_t>(k), '0');
    out += ".0";
  } else if (0 < kk && kk <= max_kk) {
    out += digits.substr(0, static_cast<size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<size_t>(kk));
  } else if (min_kk < kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

}  // namespace

std::string f32_text(float v) { return shortest_text(v, 13, -6); }
std::string f64_text(double v) { return shortest_text(v, 16, -5); }

}  // namespace folimo::base
