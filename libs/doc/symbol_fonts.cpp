#include "doc/symbol_fonts.h"

#include "base/text.h"
#include "base/utf8.h"

namespace folimo::doc::symbol_fonts {
namespace {

// clang-format off
constexpr SymbolTable kSymbol = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0,      0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0,      0,      0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0,      0,      0,      0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0,      0,      0,      0x2211, 0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0x232A, 0x222B, 0x2320, 0,      0x2321, 0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
};
// clang-format on

#include "doc/symbol_fonts_dingbats.inc"

struct Font {
  std::string_view name;
  const SymbolTable* table;
};
constexpr Font kFonts[] = {
    {"symbol", &kSymbol},          {"wingdings", &kWingdings}, {"wingdings 2", &kWingdings2},
    {"wingdings 3", &kWingdings3}, {"webdings", &kWebdings},
};

bool valid_char(uint32_t v) { return v != 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF); }

}  // namespace

const SymbolTable* table(std::string_view font) {
  std::string_view name = base::trim_white(font);
  for (const auto& f : kFonts)
    if (base::eq_ignore_ascii_case(name, f.name)) return f.table;
  return nullptr;
}

char32_t map_char(const SymbolTable& t, char32_t c) {
  uint32_t p;
  if (c >= 0xF020 && c <= 0xF0FF)
    p = c - 0xF000;
  else if (c >= 0x20 && c <= 0xFF && c != 0xAD)
    p = c;
  else
    return c;
  uint32_t v = t[p - 0x20];
  return valid_char(v) ? static_cast<char32_t>(v) : c;
}

std::string map_text(std::string_view text, std::string_view font) {
  const SymbolTable* t = table(font);
  if (!t) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    if (!d) {  // keep ill-formed bytes as they are
      out.push_back(text[i++]);
      continue;
    }
    base::utf8::append(out, map_char(*t, d->cp));
    i += d->len;
  }
  return out;
}

}  // namespace folimo::doc::symbol_fonts
