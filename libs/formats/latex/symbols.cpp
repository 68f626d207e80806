// Symbol commands, input ligatures, colours, lengths and font sizes.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "base/text.h"
#include "formats/latex.h"
#include "formats/markdown/text.h"
#include "formats/model/util.h"

namespace folimo::formats::latex {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

constexpr auto kSymbols = std::to_array<Pair>({
    {" ", " "},
    {",", " "},
    {":", " "},
    {";", " "},
    {"enspace", " "},
    {"thinspace", " "},
    {"quad", "\u2003"},
    {"qquad", "\u2003\u2003"},
    {"!", ""},
    {"-", ""},
    {"/", ""},
    {"@", ""},
    {"item", ""},
    {"centering", ""},
    {"raggedleft", ""},
    {"raggedright", ""},
    {"fussy", ""},
    {"sloppy", ""},
    {"relax", ""},
    {"indent", ""},
    {"noindent", ""},
    {"protect", ""},
    {"nobreak", ""},
    {"normalfont", ""},
    {"selectfont", ""},
    {"#", "#"},
    {"$", "$"},
    {"%", "%"},
    {"&", "&"},
    {"_", "_"},
    {"{", "{"},
    {"}", "}"},
    {"i", "ı"},
    {"j", "ȷ"},
    {"l", "ł"},
    {"L", "Ł"},
    {"o", "ø"},
    {"O", "Ø"},
    {"aa", "å"},
    {"AA", "Å"},
    {"ae", "æ"},
    {"AE", "Æ"},
    {"oe", "œ"},
    {"OE", "Œ"},
    {"ss", "ß"},
    {"SS", "SS"},
    {"P", "¶"},
    {"textparagraph", "¶"},
    {"S", "§"},
    {"textsection", "§"},
    {"dag", "†"},
    {"textdagger", "†"},
    {"ddag", "‡"},
    {"textdaggerdbl", "‡"},
    {"copyright", "©"},
    {"textcopyright", "©"},
    {"textregistered", "®"},
    {"texttrademark", "™"},
    {"degree", "°"},
    {"textdegree", "°"},
    {"textmu", "µ"},
    {"textpm", "±"},
    {"texttimes", "×"},
    {"textdiv", "÷"},
    {"textonehalf", "½"},
    {"textonequarter", "¼"},
    {"textthreequarters", "¾"},
    {"textbullet", "•"},
    {"textperiodcentered", "·"},
    {"euro", "€"},
    {"texteuro", "€"},
    {"pounds", "£"},
    {"textsterling", "£"},
    {"textcent", "¢"},
    {"textyen", "¥"},
    {"dots", "…"},
    {"ldots", "…"},
    {"textellipsis", "…"},
    {"textendash", "–"},
    {"textemdash", "—"},
    {"textquoteleft", "‘"},
    {"textquoteright", "’"},
    {"textquotedblleft", "“"},
    {"textquotedblright", "”"},
    {"textquotedbl", "\""},
    {"textquotesingle", "'"},
    {"guillemotleft", "«"},
    {"guillemetleft", "«"},
    {"guillemotright", "»"},
    {"guillemetright", "»"},
    {"textbackslash", "\\"},
    {"backslash", "\\"},
    {"textbar", "|"},
    {"textless", "<"},
    {"textgreater", ">"},
    {"textbraceleft", "{"},
    {"textbraceright", "}"},
    {"textunderscore", "_"},
    {"textasciitilde", "~"},
    {"textasciicircum", "^"},
    {"textasciigrave", "`"},
    {"textexclamdown", "¡"},
    {"textquestiondown", "¿"},
    {"TeX", "TeX"},
    {"LaTeX", "LaTeX"},
    {"LaTeXe", "LaTeX2ε"},
    {"XeTeX", "XeTeX"},
    {"LuaTeX", "LuaTeX"},
    {"BibTeX", "BibTeX"},
});

struct NamedColor {
  std::string_view name;
  doc::Rgb rgb;
};

constexpr auto kColors = std::to_array<NamedColor>({
    {"black", {0, 0, 0}},      {"white", {255, 255, 255}}, {"red", {255, 0, 0}},           {"green", {0, 255, 0}},
    {"blue", {0, 0, 255}},     {"cyan", {0, 255, 255}},    {"magenta", {255, 0, 255}},     {"yellow", {255, 255, 0}},
    {"gray", {128, 128, 128}}, {"darkgray", {64, 64, 64}}, {"lightgray", {191, 191, 191}}, {"brown", {191, 128, 64}},
    {"lime", {191, 255, 0}},   {"olive", {128, 128, 0}},   {"orange", {255, 128, 0}},      {"pink", {255, 191, 191}},
    {"purple", {191, 0, 64}},  {"teal", {0, 128, 128}},    {"violet", {128, 0, 128}},
});

// Factors in TeX points.
constexpr auto kUnits = std::to_array<std::pair<std::string_view, double>>({
    {"pt", 1},
    {"bp", 1.00375},
    {"in", 72.27},
    {"cm", 28.45},
    {"mm", 2.845},
    {"em", 10},
    {"ex", 4.3},
    {"pc", 12},
    {"\\hsize", 345},
    {"\\linewidth", 345},
    {"\\textwidth", 345},
    {"\\columnwidth", 345},
});
// TeX's point is 1/72.27 inch, the document's 1/72.
constexpr double kDocPtPerTexPt = 72.0 / 72.27;
constexpr double kMaxLength = 10'000;

constexpr auto kSizes = std::to_array<std::pair<std::string_view, float>>({
    {"tiny", 5},
    {"scriptsize", 7},
    {"footnotesize", 8},
    {"small", 9},
    {"normalsize", 0},
    {"large", 12},
    {"Large", 14.4f},
    {"LARGE", 17.28f},
    {"huge", 20.74f},
    {"Huge", 24.88f},
});

std::optional<double> number(std::string_view s) {
  s = base::trim_white(s);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::vector<double> numbers(std::string_view value, bool finite_only) {
  std::vector<double> out;
  size_t start = 0;
  while (true) {
    size_t comma = value.find(',', start);
    auto v = number(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (v && (!finite_only || std::isfinite(*v))) out.push_back(*v);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

uint8_t unit_byte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

using markup::replace_all;

}  // namespace

std::optional<std::string_view> text_symbol(std::string_view name) {
  // Asked for every command of a document: a hashed index over the table.
  static const std::unordered_map<std::string_view, std::string_view> index(kSymbols.begin(), kSymbols.end());
  auto it = index.find(name);
  if (it == index.end()) return std::nullopt;
  return it->second;
}

std::string ligatures(std::string_view text) {
  std::string s(text);
  // Longest first: "---" before "--", "``" before "`".
  s = replace_all(s, "---", "—");
  s = replace_all(s, "--", "–");
  s = replace_all(s, "``", "“");
  s = replace_all(s, "''", "”");
  s = replace_all(s, "`", "‘");
  s = replace_all(s, "<<", "«");
  return replace_all(s, ">>", "»");
}

std::optional<doc::Rgb> parse_color(std::optional<std::string_view> model, std::string_view value) {
  value = base::trim_white(value);
  if (model) {
    std::string_view m = base::trim_white(*model);
    if (m == "RGB") {
      auto v = numbers(value, false);
      if (v.size() != 3) return std::nullopt;
      auto b = [](double x) { return static_cast<uint8_t>(std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 255.0)); };
      return doc::Rgb{b(v[0]), b(v[1]), b(v[2])};
    }
    if (m == "rgb") {
      auto v = numbers(value, true);
      if (v.size() != 3) return std::nullopt;
      return doc::Rgb{unit_byte(v[0]), unit_byte(v[1]), unit_byte(v[2])};
    }
    if (m == "HTML") return model::parse_color("#" + std::string(value));
    if (m == "gray") {
      auto v = number(value);
      if (!v || !std::isfinite(*v)) return std::nullopt;
      uint8_t g = unit_byte(*v);
      return doc::Rgb{g, g, g};
    }
  }
  std::string_view name = base::trim_white(value.substr(0, value.find('!')));
  for (const auto& c : kColors)
    if (c.name == name) return c.rgb;
  return std::nullopt;
}

std::optional<float> length_pt(std::string_view text) {
  text = base::trim_white(text);
  size_t n = text.find_first_not_of("0123456789.-");
  if (n == std::string_view::npos) n = text.size();
  double value = 1;
  if (n > 0) {
    auto v = number(text.substr(0, n));
    if (!v) return std::nullopt;
    value = *v;
  }
  std::string_view unit = base::trim_white(text.substr(n));
  for (const auto& [u, f] : kUnits) {
    if (u != unit) continue;
    double pt = value * f * kDocPtPerTexPt;
    if (!std::isfinite(pt) || pt <= 0 || pt >= kMaxLength) return std::nullopt;
    return static_cast<float>(pt);
  }
  return std::nullopt;
}

std::optional<float> size_of(std::string_view name) {
  for (const auto& [n, s] : kSizes)
    if (n == name) return s;
  return std::nullopt;
}

}  // namespace folimo::formats::latex
