// Character references: numeric ones and the named ones that turn up in
// hand-written text.

#include <algorithm>
#include <array>
#include <charconv>

#include "base/utf8.h"
#include "formats/markdown/read.h"

namespace folimo::formats::markdown {
namespace {

struct Named {
  std::string_view name;
  char32_t cp;
};

// Looked up by name.
constexpr std::array<Named, 62> kNamed{{
    {"AElig", 0xC6},   {"Aacute", 0xC1},   {"Agrave", 0xC0},  {"Eacute", 0xC9},  {"Ntilde", 0xD1},  {"Ouml", 0xD6},
    {"Uuml", 0xDC},    {"aacute", 0xE1},   {"acute", 0xB4},   {"aelig", 0xE6},   {"agrave", 0xE0},  {"amp", '&'},
    {"apos", '\''},    {"bull", 0x2022},   {"ccedil", 0xE7},  {"cent", 0xA2},    {"copy", 0xA9},    {"dagger", 0x2020},
    {"deg", 0xB0},     {"divide", 0xF7},   {"eacute", 0xE9},  {"egrave", 0xE8},  {"euro", 0x20AC},  {"frac12", 0xBD},
    {"gt", '>'},       {"hellip", 0x2026}, {"iexcl", 0xA1},   {"iquest", 0xBF},  {"laquo", 0xAB},   {"larr", 0x2190},
    {"ldquo", 0x201C}, {"lrm", 0x200E},    {"lsquo", 0x2018}, {"lt", '<'},       {"mdash", 0x2014}, {"micro", 0xB5},
    {"middot", 0xB7},  {"nbsp", 0xA0},     {"ndash", 0x2013}, {"not", 0xAC},     {"ntilde", 0xF1},  {"ouml", 0xF6},
    {"para", 0xB6},    {"plusmn", 0xB1},   {"pound", 0xA3},   {"quot", '"'},     {"raquo", 0xBB},   {"rarr", 0x2192},
    {"rdquo", 0x201D}, {"reg", 0xAE},      {"rlm", 0x200F},   {"rsquo", 0x2019}, {"sect", 0xA7},    {"shy", 0xAD},
    {"szlig", 0xDF},   {"times", 0xD7},    {"trade", 0x2122}, {"uuml", 0xFC},    {"yen", 0xA5},     {"zwj", 0x200D},
    {"zwnj", 0x200C},  {"thinsp", 0x2009},
}};

}  // namespace

std::optional<std::string> decode_entity(std::string_view name) {
  char32_t cp = 0;
  if (name.size() > 1 && name[0] == '#') {
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 7) return std::nullopt;
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
    if (ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
    // HTML: zero, surrogates and values past Unicode become U+FFFD.
    cp = (v == 0 || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) ? 0xFFFD : v;
  } else {
    auto it = std::find_if(kNamed.begin(), kNamed.end(), [&](const Named& n) { return n.name == name; });
    if (it == kNamed.end()) return std::nullopt;
    cp = it->cp;
  }
  std::string out;
  base::utf8::append(out, cp);
  return out;
}

}  // namespace folimo::formats::markdown
