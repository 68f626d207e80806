#include "json/reader.h"

#include <fmt/format.h>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/utf8.h"

namespace folimo::json {
namespace {

bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1: stops the fast scan of a string.
constexpr auto kStringStop = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<size_t>(c)] = 1;
  t['"'] = 1;
  t['\\'] = 1;
  for (int c = 0x80; c < 0x100; ++c) t[static_cast<size_t>(c)] = 2;
  return t;
}();

}  // namespace

Reader::Reader(std::string_view text, unsigned depth_limit) : src_(text), limit_(depth_limit) {}

bool Reader::fail_at(size_t at, std::string msg) {
  if (err_) return false;
  Error e{std::move(msg), 0, 0};
  if (positions_) {
    at = std::min(at, src_.size());
    size_t line = 1, col = 1;
    for (size_t i = 0; i < at; ++i) {
      char c = src_[i];
      if (c == '\n') {
        ++line;
        col = 1;
      } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        ++col;
      }
    }
    e.line = line;
    e.column = col;
  }
  err_ = std::move(e);
  return false;
}

bool Reader::fail(std::string msg) { return fail_at(pos_, std::move(msg)); }

void Reader::skip_ws() {
  while (pos_ < src_.size() && is_ws(src_[pos_])) ++pos_;
}

Kind Reader::peek() {
  if (err_) return Kind::Error;
  skip_ws();
  if (pos_ >= src_.size()) {
    fail(std::string(msg::kEofValue));
    return Kind::Error;
  }
  switch (src_[pos_]) {
    case 'n':
      return Kind::Null;
    case 't':
    case 'f':
      return Kind::Bool;
    case '"':
      return Kind::String;
    case '{':
      return Kind::Object;
    case '[':
      return Kind::Array;
    default:
      if (src_[pos_] == '-' || is_digit(src_[pos_])) return Kind::Number;
      fail(std::string(msg::kExpectedValue));
      return Kind::Error;
  }
}

bool Reader::enter(bool object) {
  if (open_.size() + 1 >= limit_) return fail(std::string(msg::kRecursionLimit));
  ++pos_;
  open_.push_back({object, true});
  return true;
}

bool Reader::begin_object(std::string_view expected) {
  Kind k = peek();
  if (k == Kind::Error) return false;
  if (k != Kind::Object) return type_error(expected);
  return enter(true);
}

bool Reader::begin_array(std::string_view expected) {
  Kind k = peek();
  if (k == Kind::Error) return false;
  if (k != Kind::Array) return type_error(expected);
  return enter(false);
}

bool Reader::next_key(std::string_view& key) {
  if (err_) return false;
  skip_ws();
  if (pos_ >= src_.size()) return fail(std::string(msg::kEofObject));
  Open& o = open_.back();
  char c = src_[pos_];
  if (c == '}') {
    ++pos_;
    open_.pop_back();
    return false;
  }
  if (o.first) {
    o.first = false;
  } else {
    if (c != ',') return fail(std::string(msg::kExpectedObjectEnd));
    ++pos_;
    skip_ws();
    if (pos_ >= src_.size()) return fail(std::string(msg::kEofObject));
    c = src_[pos_];
    if (c == '}') return fail(std::string(msg::kTrailingComma));
  }
  if (c != '"') return fail(std::string(msg::kKeyMustBeString));
  key_start_ = pos_;
  if (!scan_string(key)) return false;
  skip_ws();
  if (pos_ >= src_.size()) return fail(std::string(msg::kEofObject));
  if (src_[pos_] != ':') return fail(std::string(msg::kExpectedColon));
  ++pos_;
  return true;
}

bool Reader::next_element() {
  if (err_) return false;
  skip_ws();
  if (pos_ >= src_.size()) return fail(std::string(msg::kEofList));
  Open& o = open_.back();
  char c = src_[pos_];
  if (c == ']') {
    ++pos_;
    open_.pop_back();
    return false;
  }
  if (o.first) {
    o.first = false;
    return true;
  }
  if (c != ',') return fail(std::string(msg::kExpectedListEnd));
  ++pos_;
  skip_ws();
  if (pos_ >= src_.size()) return fail(std::string(msg::kEofList));
  if (src_[pos_] == ']') return fail(std::string(msg::kTrailingComma));
  return true;
}

bool Reader::literal(std::string_view word) {
  if (src_.substr(pos_, word.size()) == word) {
    pos_ += word.size();
    return true;
  }
  if (pos_ + word.size() > src_.size() && word.starts_with(src_.substr(pos_)))
    return fail_at(src_.size(), std::string(msg::kEofValue));
  return fail(std::string(msg::kExpectedValue));
}

bool Reader::scan_string(std::string_view& out) {
  const size_t open = pos_;
  size_t i = pos_ + 1;
  bool high = false;
  const size_t n = src_.size();
  const auto* s = reinterpret_cast<const unsigned char*>(src_.data());
  while (i < n) {
    uint8_t t = kStringStop[s[i]];
    if (!t) {
      ++i;
      continue;
    }
    if (t == 2) {
      high = true;
      ++i;
      continue;
    }
    break;
  }
  if (i >= n) return fail_at(n, std::string(msg::kEofString));
  if (s[i] == '"') {
    out = src_.substr(open + 1, i - open - 1);
    if (high && !base::utf8::is_valid(out)) return fail_at(open, std::string(msg::kInvalidUtf8));
    pos_ = i + 1;
    return true;
  }
  // Escapes: unescape into the scratch buffer.
  scratch_.assign(src_.data() + open + 1, i - open - 1);
  while (true) {
    if (i >= n) return fail_at(n, std::string(msg::kEofString));
    unsigned char c = s[i];
    if (c == '"') break;
    if (c < 0x20) return fail_at(i, std::string(msg::kControlInString));
    if (c != '\\') {
      if (c >= 0x80) high = true;
      scratch_.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    if (i + 1 >= n) return fail_at(n, std::string(msg::kEofString));
    char e = src_[i + 1];
    i += 2;
    switch (e) {
      case '"':
        scratch_.push_back('"');
        break;
      case '\\':
        scratch_.push_back('\\');
        break;
      case '/':
        scratch_.push_back('/');
        break;
      case 'b':
        scratch_.push_back('\b');
        break;
      case 'f':
        scratch_.push_back('\f');
        break;
      case 'n':
        scratch_.push_back('\n');
        break;
      case 'r':
        scratch_.push_back('\r');
        break;
      case 't':
        scratch_.push_back('\t');
        break;
      case 'u': {
        auto hex4 = [&](size_t at, uint32_t& v) {
          if (at + 4 > n) return fail_at(n, std::string(msg::kEofString));
          v = 0;
          for (size_t k = 0; k < 4; ++k) {
            int h = hex_value(src_[at + k]);
            if (h < 0) return fail_at(at + k, std::string(msg::kInvalidEscape));
            v = v * 16 + static_cast<uint32_t>(h);
          }
          return true;
        };
        const size_t esc = i - 2;
        uint32_t cp = 0;
        if (!hex4(i, cp)) return false;
        i += 4;
        if (cp >= 0xD800 && cp < 0xDC00) {
          if (i + 1 >= n || src_[i] != '\\' || src_[i + 1] != 'u')
            return fail_at(esc, std::string(msg::kLoneSurrogate));
          uint32_t lo = 0;
          if (!hex4(i + 2, lo)) return false;
          if (lo < 0xDC00 || lo >= 0xE000) return fail_at(i, std::string(msg::kLoneSurrogate));
          i += 6;
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        } else if (cp >= 0xDC00 && cp < 0xE000) {
          return fail_at(esc, std::string(msg::kInvalidUnicode));
        }
        base::utf8::append(scratch_, static_cast<char32_t>(cp));
        break;
      }
      default:
        return fail_at(i - 1, std::string(msg::kInvalidEscape));
    }
  }
  if (high && !base::utf8::is_valid(scratch_)) return fail_at(open, std::string(msg::kInvalidUtf8));
  pos_ = i + 1;
  out = scratch_;
  return true;
}

bool Reader::scan_number(std::string_view& out, bool& integral) {
  const size_t start = pos_;
  const size_t n = src_.size();
  size_t i = pos_;
  integral = true;
  if (i < n && src_[i] == '-') ++i;
  if (i >= n) return fail_at(n, std::string(msg::kEofValue));
  if (src_[i] == '0') {
    ++i;
  } else if (is_digit(src_[i])) {
    while (i < n && is_digit(src_[i])) ++i;
  } else {
    return fail_at(i, std::string(msg::kInvalidNumber));
  }
  if (i < n && src_[i] == '.') {
    integral = false;
    ++i;
    if (i >= n || !is_digit(src_[i])) return fail_at(i, std::string(msg::kInvalidNumber));
    while (i < n && is_digit(src_[i])) ++i;
  }
  if (i < n && (src_[i] == 'e' || src_[i] == 'E')) {
    integral = false;
    ++i;
    if (i < n && (src_[i] == '+' || src_[i] == '-')) ++i;
    if (i >= n || !is_digit(src_[i])) return fail_at(i, std::string(msg::kInvalidNumber));
    while (i < n && is_digit(src_[i])) ++i;
  }
  if (i < n && is_digit(src_[i])) return fail_at(i, std::string(msg::kInvalidNumber));  // "01"
  out = src_.substr(start, i - start);
  pos_ = i;
  return true;
}

std::string Reader::describe_next() {
  Kind k = peek();
  switch (k) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return fmt::format("boolean `{}`", src_[pos_] == 't' ? "true" : "false");
    case Kind::Number: {
      std::string_view t;
      bool integral;
      if (!scan_number(t, integral)) return {};
      return fmt::format("{} `{}`", integral ? "integer" : "floating point", t);
    }
    case Kind::String: {
      std::string_view t;
      if (!scan_string(t)) return {};
      return fmt::format("string \"{}\"", t);
    }
    case Kind::Object:
      return "map";
    case Kind::Array:
      return "sequence";
    case Kind::Error:
      return {};
  }
  return {};
}

bool Reader::type_error(std::string_view expected) {
  if (err_) return false;
  skip_ws();
  size_t at = pos_;
  std::string d = describe_next();
  if (err_) return false;
  return fail_at(at, msg::invalid_type(d, expected));
}

bool Reader::read_null() {
  Kind k = peek();
  if (k == Kind::Error) return false;
  if (k != Kind::Null) return type_error("null");
  return literal("null");
}

bool Reader::read_bool(bool& v) {
  Kind k = peek();
  if (k == Kind::Error) return false;
  if (k != Kind::Bool) return type_error("a boolean");
  v = src_[pos_] == 't';
  return literal(v ? "true" : "false");
}

bool Reader::read_unsigned(uint64_t& v, uint64_t hi, std::string_view expected) {
  Kind k = peek();
  if (k == Kind::Error) return false;
  if (k != Kind::Number) return type_error(expected);
  const size_t at = pos_;
  std::string_view t;
  bool integral;
  if (!scan_number(t, integral)) return false;
  if (!integral) return fail_at(at, msg::invalid_type(fmt::format("floating point `{}`", t), expected));
  if (t == "-0") {
    v = 0;
    return true;
  }
  if (t[0] == '-') return fail_at(at, msg::invalid_value(fmt::format("integer `{}`", t), expected));
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || v > hi) return fail_at(at, msg::invalid_value(fmt::format("integer `{}`", t), expected));
  return true;
}

bool Reader::read_signed(int64_t& v, int64_t lo, int64_t hi, std::string_view expected) {
  Kind k = peek();
  if (k == Kind::Error) return false;
  if (k != Kind::Number) return type_error(expected);
  const size_t at = pos_;
  std::string_view t;
  bool integral;
  if (!scan_number(t, integral)) return false;
  if (!integral) return fail_at(at, msg::invalid_type(fmt::format("floating point `{}`", t), expected));
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || v < lo || v > hi)
    return fail_at(at, msg::invalid_value(fmt::format("integer `{}`", t), expected));
  return true;
}

bool Reader::read_u64(uint64_t& v, std::string_view expected) {
  return read_unsigned(v, std::numeric_limits<uint64_t>::max(), expected);
}

bool Reader::read_i64(int64_t& v, std::string_view expected) {
  return read_signed(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), expected);
}

namespace {

// Parses a JSON number as F; out-of-range magnitudes fail, underflow gives 0
// or a subnormal.
template <class F>
bool parse_float(std::string_view t, F& v) {
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec == std::errc()) return true;
  if (r.ec != std::errc::result_out_of_range) return false;
  // Tell underflow from overflow by the decimal exponent of the digits.
  long double wide = 0;
  auto r2 = std::from_chars(t.data(), t.data() + t.size(), wide);
  if (r2.ec != std::errc() || !std::isfinite(wide) || std::fabs(wide) >= 1) return false;
  v = static_cast<F>(wide);
  return std::isfinite(v);
}

}  // namespace

bool Reader::read_f32(float& v) {
  Kind k = peek();
  if (k == Kind::Error) return false;
  if (k != Kind::Number) return type_error("f32");
  const size_t at = pos_;
  std::string_view t;
  bool integral;
  if (!scan_number(t, integral)) return false;
  if (!parse_float(t, v))
    return fail_at(at, msg::invalid_value(fmt::format("{} `{}`", integral ? "integer" : "floating point", t), "f32"));
  return true;
}

bool Reader::read_f64(double& v) {
  Kind k = peek();
  if (k == Kind::Error) return false;
  if (k != Kind::Number) return type_error("f64");
  const size_t at = pos_;
  std::string_view t;
  bool integral;
  if (!scan_number(t, integral)) return false;
  if (!parse_float(t, v))
    return fail_at(at, msg::invalid_value(fmt::format("{} `{}`", integral ? "integer" : "floating point", t), "f64"));
  return true;
}

bool Reader::read_string_view(std::string_view& v, std::string_view expected) {
  Kind k = peek();
  if (k == Kind::Error) return false;
  if (k != Kind::String) return type_error(expected);
  return scan_string(v);
}

bool Reader::read_string(std::string& v, std::string_view expected) {
  std::string_view s;
  if (!read_string_view(s, expected)) return false;
  v.assign(s);
  return true;
}

bool Reader::read_bytes(std::vector<uint8_t>& out) {
  out.clear();
  if (!begin_array()) return false;
  const size_t n = src_.size();
  while (true) {
    // Fast path: plain digits followed by a separator; anything else goes
    // through the general reader for its exact error.
    skip_ws();
    size_t i = pos_;
    if (i < n && src_[i] == ']' && open_.back().first) {
      ++pos_;
      open_.pop_back();
      return true;
    }
    if (!open_.back().first) {
      if (i < n && src_[i] == ',') {
        ++i;
        while (i < n && is_ws(src_[i])) ++i;
        if (i < n && src_[i] == ']') return fail_at(i, std::string(msg::kTrailingComma));
      } else {
        if (!next_element()) return ok();  // the closing bracket, or an error
        i = pos_;
      }
    }
    unsigned v = 0;
    size_t d = i;
    while (d < n && d - i < 4 && is_digit(src_[d])) v = v * 10 + static_cast<unsigned>(src_[d++] - '0');
    bool plain = d > i && d - i <= 3 && d < n && !is_digit(src_[d]) && src_[d] != '.' && src_[d] != 'e' &&
                 src_[d] != 'E' && v <= 255 && !(src_[i] == '0' && d - i > 1);
    open_.back().first = false;
    if (plain) {
      out.push_back(static_cast<uint8_t>(v));
      pos_ = d;
      continue;
    }
    pos_ = i;
    uint64_t u;
    if (!read_unsigned(u, 255, "u8")) return false;
    out.push_back(static_cast<uint8_t>(u));
  }
}

bool Reader::advance() {
  std::string_view key;
  if (open_.back().object) return next_key(key);
  return next_element();
}

bool Reader::skip_value() {
  const size_t base = open_.size();
  while (true) {
    // A value starts here.
    bool opened = false;
    switch (peek()) {
      case Kind::Error:
        return false;
      case Kind::Null:
        literal("null");
        break;
      case Kind::Bool:
        literal(src_[pos_] == 't' ? "true" : "false");
        break;
      case Kind::Number: {
        std::string_view t;
        bool integral;
        scan_number(t, integral);
        break;
      }
      case Kind::String: {
        std::string_view t;
        scan_string(t);
        break;
      }
      case Kind::Object:
      case Kind::Array:
        enter(src_[pos_] == '{');
        opened = true;
        break;
    }
    if (err_) return false;
    // Move to the next value inside the open containers, closing finished ones.
    if (!opened && open_.size() == base) return true;
    while (!advance()) {
      if (err_) return false;
      if (open_.size() == base) return true;
    }
  }
}

bool Reader::finish() {
  if (err_) return false;
  skip_ws();
  if (pos_ != src_.size()) return fail(std::string(msg::kTrailingCharacters));
  return true;
}

Reader::Mark Reader::mark() {
  skip_ws();
  return {pos_, open_.size()};
}

void Reader::reset(const Mark& m) {
  pos_ = m.pos;
  open_.resize(m.depth);
}

}  // namespace folimo::json
