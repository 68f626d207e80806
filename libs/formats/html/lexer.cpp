#include "formats/html/lexer.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "base/utf8.h"

namespace folimo::formats::html {

namespace {

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '-';
}
bool is_tag_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c; }

std::string lowered(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), lower);
  return r;
}

// HTML numeric references in 128-159 map as windows-1252 does; 0 stands for
// the five that stay as they are.
constexpr std::array<char32_t, 32> kC1 = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

const std::unordered_map<std::string_view, char32_t>& named() {
  static const std::unordered_map<std::string_view, char32_t> table = {
      {"lt", '<'},       {"LT", '<'},       {"gt", '>'},        {"GT", '>'},        {"amp", '&'},
      {"AMP", '&'},      {"quot", '"'},     {"QUOT", '"'},      {"apos", '\''},     {"nbsp", 0xA0},
      {"ensp", 0x2002},  {"emsp", 0x2003},  {"thinsp", 0x2009}, {"zwnj", 0x200C},   {"zwj", 0x200D},
      {"shy", 0xAD},     {"copy", 0xA9},    {"reg", 0xAE},      {"trade", 0x2122},  {"deg", 0xB0},
      {"yen", 0xA5},     {"euro", 0x20AC},  {"cent", 0xA2},     {"pound", 0xA3},    {"sect", 0xA7},
      {"para", 0xB6},    {"bull", 0x2022},  {"middot", 0xB7},   {"hellip", 0x2026}, {"mdash", 0x2014},
      {"ndash", 0x2013}, {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"ldquo", 0x201C},
      {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"laquo", 0xAB},    {"raquo", 0xBB},    {"times", 0xD7},
      {"divide", 0xF7},  {"plusmn", 0xB1},  {"frac12", 0xBD},   {"frac14", 0xBC},   {"frac34", 0xBE},
      {"iexcl", 0xA1},   {"iquest", 0xBF},  {"dagger", 0x2020}, {"Dagger", 0x2021}, {"le", 0x2264},
      {"ge", 0x2265},    {"ne", 0x2260},    {"infin", 0x221E},  {"check", 0x2713},  {"larr", 0x2190},
      {"rarr", 0x2192},  {"uarr", 0x2191},  {"darr", 0x2193},   {"harr", 0x2194},   {"alpha", 0x3B1},
      {"beta", 0x3B2},   {"gamma", 0x3B3},  {"delta", 0x3B4},   {"pi", 0x3C0},      {"mu", 0x3BC},
      {"sigma", 0x3C3},  {"omega", 0x3C9},  {"Omega", 0x3A9},   {"auml", 0xE4},     {"ouml", 0xF6},
      {"uuml", 0xFC},    {"Auml", 0xC4},    {"Ouml", 0xD6},     {"Uuml", 0xDC},     {"szlig", 0xDF},
      {"aacute", 0xE1},  {"eacute", 0xE9},  {"iacute", 0xED},   {"oacute", 0xF3},   {"uacute", 0xFA},
      {"Eacute", 0xC9},  {"agrave", 0xE0},  {"egrave", 0xE8},   {"acirc", 0xE2},    {"ecirc", 0xEA},
      {"aring", 0xE5},   {"Aring", 0xC5},   {"aelig", 0xE6},    {"AElig", 0xC6},    {"ntilde", 0xF1},
      {"Ntilde", 0xD1},  {"ccedil", 0xE7},  {"Ccedil", 0xC7},   {"oslash", 0xF8},   {"Oslash", 0xD8}};
  return table;
}

}  // namespace

std::optional<std::string_view> attr(const Attrs& attrs, std::string_view name) {
  for (const auto& [k, v] : attrs)
    if (k == name) return v;
  return std::nullopt;
}

std::optional<std::string> decode_entity(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string out;
  if (name.front() != '#') {
    auto it = named().find(name);
    if (it == named().end()) return std::nullopt;
    base::utf8::append(out, it->second);
    return out;
  }
  std::string_view d = name.substr(1);
  uint32_t base = 10;
  if (!d.empty() && (d.front() == 'x' || d.front() == 'X')) {
    base = 16;
    d.remove_prefix(1);
  }
  if (!d.empty() && d.front() == '+') d.remove_prefix(1);
  if (d.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : d) {
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = uint32_t(c - '0');
    } else if (base == 16 && lower(c) >= 'a' && lower(c) <= 'f') {
      digit = uint32_t(lower(c) - 'a' + 10);
    } else {
      return std::nullopt;
    }
    v = v * base + digit;
    if (v > UINT32_MAX) return std::nullopt;
  }
  char32_t c = char32_t(v);
  if (v == 0 || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) {
    c = 0xFFFD;
  } else if (v >= 128 && v <= 159 && kC1[v - 128] != 0) {
    c = kC1[v - 128];
  }
  base::utf8::append(out, c);
  return out;
}

std::string unescape(std::string_view text) {
  size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (amp != std::string_view::npos) {
    out.append(text.substr(i, amp - i));
    size_t end = std::min(text.size(), amp + 1 + kRefWindow);
    while (end > amp + 1 && !base::utf8::is_char_boundary(text, end)) --end;
    std::string_view window = text.substr(amp + 1, end - amp - 1);
    size_t semi = window.find(';');
    std::optional<std::string> rep;
    if (semi != std::string_view::npos) rep = decode_entity(window.substr(0, semi));
    if (rep) {
      out += *rep;
      i = amp + 1 + semi + 1;
    } else {
      out += '&';
      i = amp + 1;
    }
    amp = text.find('&', i);
  }
  out.append(text.substr(i));
  return out;
}

void Lexer::skip_past(std::string_view needle) {
  if (needle.empty()) {
    pos_ = src_.size();
    return;
  }
  auto it = std::search(src_.begin() + ptrdiff_t(pos_), src_.end(), needle.begin(), needle.end(),
                        [](char a, char b) { return lower(a) == lower(b); });
  pos_ = it == src_.end() ? src_.size() : size_t(it - src_.begin()) + needle.size();
}

std::optional<Tok> Lexer::next() {
  std::string_view rest = src_.substr(pos_);
  if (rest.empty()) return std::nullopt;
  auto past = [&](std::string_view what, size_t from) {
    size_t f = src_.find(what, pos_ + from);
    pos_ = f == std::string_view::npos ? src_.size() : f + what.size();
  };
  if (rest.front() != '<') {
    size_t lt = rest.find('<');
    std::string_view run = rest.substr(0, lt);
    pos_ += run.size();
    return Text{unescape(run)};
  }
  if (rest.starts_with("<!--")) {
    past("-->", 4);
    return Text{};
  }
  if (rest.size() == 1) {
    pos_ = src_.size();
    return Text{"<"};
  }
  if (rest.starts_with("<!") || rest.starts_with("<?")) {
    past(">", 0);
    return Text{};
  }
  auto name_at = [&](size_t at) {
    size_t e = at;
    while (e < rest.size() && is_name_char(rest[e])) ++e;
    return rest.substr(at, e - at);
  };
  if (rest.starts_with("</")) {
    std::string_view name = name_at(2);
    if (name.empty()) {
      pos_ += 2;
      return Text{"</"};
    }
    past(">", 0);
    return EndTag{lowered(name)};
  }
  if (!is_letter(rest[1])) {
    pos_ += 1;
    return Text{"<"};
  }
  StartTag tag;
  std::string_view name = name_at(1);
  tag.name = lowered(name);
  size_t c = 1 + name.size();
  while (true) {
    while (c < rest.size() && is_tag_space(rest[c])) ++c;
    if (c >= rest.size()) break;
    if (rest[c] == '/') {
      if (c + 1 < rest.size() && rest[c + 1] == '>') {
        tag.self_closing = true;
        c += 2;
        break;
      }
      ++c;
      continue;
    }
    if (rest[c] == '>') {
      ++c;
      break;
    }
    size_t ns = c;
    while (c < rest.size() && !is_tag_space(rest[c]) && rest[c] != '/' && rest[c] != '=' && rest[c] != '>') ++c;
    if (c == ns) {
      ++c;  // a lone "="
      continue;
    }
    std::string key = lowered(rest.substr(ns, c - ns));
    while (c < rest.size() && is_tag_space(rest[c])) ++c;
    std::string value;
    if (c < rest.size() && rest[c] == '=') {
      ++c;
      while (c < rest.size() && is_tag_space(rest[c])) ++c;
      if (c < rest.size() && (rest[c] == '"' || rest[c] == '\'')) {
        size_t q = rest.find(rest[c], c + 1);
        size_t end = q == std::string_view::npos ? rest.size() : q;
        value = unescape(rest.substr(c + 1, end - c - 1));
        c = q == std::string_view::npos ? rest.size() : q + 1;
      } else {
        size_t vs = c;
        while (c < rest.size() && !is_tag_space(rest[c]) && rest[c] != '>') ++c;
        value = unescape(rest.substr(vs, c - vs));
      }
    }
    if (tag.attrs.size() < kMaxAttrs) tag.attrs.emplace_back(std::move(key), std::move(value));
  }
  pos_ += std::min(c, rest.size());
  return tag;
}

}  // namespace folimo::formats::html
