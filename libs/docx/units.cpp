#include "docx/units.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/text.h"
#include "docx/base64.h"

namespace folimo::docx::units {
namespace {
constexpr size_t kMaxValueBytes = 40;

// A decimal floating-point number filling the whole text: optional sign,
// digits with an optional fraction, optional exponent.
std::optional<double> parse_double(std::string_view s) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (p != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports overflow and underflow alike; tell them apart.
    if (s.find("e-") != std::string_view::npos || s.find("E-") != std::string_view::npos) return 0.0;
    return std::numeric_limits<double>::infinity();
  }
  if (ec != std::errc()) return std::nullopt;
  // from_chars accepts "inf" and "nan"; they are not numbers here.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}
}  // namespace

std::optional<float> measure(std::string_view text, float divisor) {
  std::string_view t = base::trim_white(text);
  if (t.empty() || t.size() > kMaxValueBytes) return std::nullopt;
  size_t n = 0;
  while (n < t.size() &&
         ((t[n] >= '0' && t[n] <= '9') || t[n] == '+' || t[n] == '-' || t[n] == '.' || t[n] == 'E' || t[n] == 'e'))
    ++n;
  std::string_view num = t.substr(0, n);
  std::string_view unit = base::trim_white(t.substr(n));
  // A number written directly before "emu" has taken its "e" into the
  // numeric part; give it back so "635emu" reads as EMU.
  if (unit == "mu" && num.size() >= 2 && (num.back() == 'e' || num.back() == 'E')) {
    num.remove_suffix(1);
    unit = "emu";
  }
  auto v = parse_double(num);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  double pts;
  if (unit.empty())
    pts = *v / divisor;
  else if (unit == "pt")
    pts = *v;
  else if (unit == "in")
    pts = *v * 72.0;
  else if (unit == "cm")
    pts = *v * 72.0 / 2.54;
  else if (unit == "mm")
    pts = *v * 72.0 / 25.4;
  else if (unit == "pc" || unit == "pi")
    pts = *v * 12.0;
  else if (unit == "px")
    pts = *v * 0.75;
  else if (unit == "emu")
    pts = *v / kEmuPerPoint;
  else
    return std::nullopt;
  auto f = static_cast<float>(pts);
  if (!std::isfinite(pts) || !std::isfinite(f)) return std::nullopt;
  return std::clamp(f, -kMaxPoints, kMaxPoints);
}

std::optional<float> tw(const xml::El& el, std::string_view attr) {
  auto v = el.attr(attr);
  if (!v) return std::nullopt;
  return measure(*v, 20.0f);
}

std::string emu(float points) {
  float p = std::isnan(points) ? 0.0f : std::clamp(points, -kMaxPoints, kMaxPoints);
  double e = std::round(static_cast<double>(p) * kEmuPerPoint);  // halves away from zero
  return fmt::format("{}", static_cast<int64_t>(e));
}

std::optional<int64_t> int_(std::string_view text) {
  std::string_view t = base::trim_white(text);
  if (t.empty() || t.size() > kMaxValueBytes) return std::nullopt;
  std::string_view digits = t;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (!digits.empty() && digits.front() != '+') {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec == std::errc() && p == digits.data() + digits.size()) return v;
  }
  auto d = parse_double(t);
  if (!d) return std::nullopt;
  double r = std::round(*d);
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

bool on_off(const xml::El& el) {
  auto v = el.attr("w:val");
  if (!v) return true;
  std::string_view t = base::trim_white(*v);
  return !(t == "0" || t == "off" || t == "false" || t == "False" || t == "FALSE");
}

std::optional<bool> flag(const xml::El& el, std::string_view name) {
  const xml::El* c = el.child(name);
  if (!c) return std::nullopt;
  return on_off(*c);
}

}  // namespace folimo::docx::units
