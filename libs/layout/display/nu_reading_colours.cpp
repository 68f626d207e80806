#include "layout/display/nu_reading_colours.h"

#include <cmath>

#include "base/utf8.h"
#include "reading_colours/classify.h"

namespace folimo::layout::display::nu_reading_colours {

namespace {

using nuvex::reading_colours::classify;
using nuvex::reading_colours::kDiacritic;
using nuvex::reading_colours::kSymbol;

constexpr uint8_t kUnknown = 0xFF;

double linear(uint8_t c) {
  double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double relative_luminance(Rgb c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

struct Choice {
  std::optional<Rgb> diacritic, symbol;  // none: follow the text
};

Choice choice_for(const Request& r, Rgb text) {
  if (r.diacritic_choice == 2) {
    double y = relative_luminance(text);
    if (y > 0.7) return {Rgb{0xFF, 0x8A, 0x80}, std::nullopt};
    if (y < 0.2) return {Rgb{0xC0, 0x39, 0x2B}, std::nullopt};
    return {};
  }
  Choice c;
  if (r.diacritic_choice == 0) c.diacritic = r.diacritic_colour;
  if (r.symbol_choice == 0) c.symbol = r.symbol_colour;
  return c;
}

// Classes of the glyphs [k, j) that share the text range [a, b); false when
// the range is unusable.
bool classes_of(const Draw::Glyphs& g, size_t k, size_t j, size_t a, size_t b, std::vector<uint8_t>& cls) {
  std::string_view text = g.text;
  if (a > b || b > text.size() || !base::utf8::is_char_boundary(text, a) || !base::utf8::is_char_boundary(text, b))
    return false;
  std::vector<uint8_t> chars;
  for (size_t i = a; i < b;) {
    auto d = base::utf8::decode(text, i);
    if (!d) return false;
    chars.push_back(classify(d->cp));
    i += d->len;
  }
  size_t n = j - k;
  if (chars.empty()) {
    cls.insert(cls.end(), n, kUnknown);
    return true;
  }
  bool same = std::all_of(chars.begin(), chars.end(), [&](uint8_t c) { return c == chars[0]; });
  if (same) {
    cls.insert(cls.end(), n, chars[0]);
    return true;
  }
  size_t diacritics = 0;
  std::optional<uint8_t> base;
  bool mixed = false;
  for (uint8_t c : chars) {
    if (c == kDiacritic) {
      ++diacritics;
    } else if (!base) {
      base = c;
    } else if (*base != c) {
      mixed = true;
    }
  }
  if (mixed || !base || n != chars.size()) {
    cls.insert(cls.end(), n, kUnknown);
    return true;
  }
  size_t zero = 0;
  for (size_t m = k; m < j; ++m) zero += g.face->advance(g.glyphs[m].gid) == 0;
  if (zero != diacritics) {
    cls.insert(cls.end(), n, kUnknown);
    return true;
  }
  for (size_t m = k; m < j; ++m) cls.push_back(g.face->advance(g.glyphs[m].gid) == 0 ? kDiacritic : *base);
  return true;
}

void recolour(Draw&& item, const Request& r, DrawList& out) {
  auto* g = item.as<Draw::Glyphs>();
  size_t n = g->glyphs.size();
  if (n == 0 || g->glyph_text.size() != n) {
    out.push_back(std::move(item));
    return;
  }
  Choice ch = choice_for(r, g->color);
  std::vector<uint8_t> cls;
  cls.reserve(n);
  for (size_t k = 0; k < n;) {
    size_t j = k + 1;
    while (j < n && g->glyph_text[j] == g->glyph_text[k]) ++j;
    if (!classes_of(*g, k, j, g->glyph_text[k].first, g->glyph_text[k].second, cls)) {
      out.push_back(std::move(item));
      return;
    }
    k = j;
  }
  if (g->source)
    for (size_t k = 0; k < n && k < g->source->marks.size(); ++k) g->source->marks[k] = cls[k] == kDiacritic;
  std::vector<Rgb> col(n, g->color);
  for (size_t k = 0; k < n; ++k) {
    if (cls[k] == kDiacritic && ch.diacritic) col[k] = *ch.diacritic;
    if (cls[k] == kSymbol && ch.symbol) col[k] = *ch.symbol;
  }
  std::vector<std::pair<size_t, size_t>> groups;
  for (size_t k = 0; k < n; ++k) {
    if (groups.empty() || col[k] != col[groups.back().first])
      groups.push_back({k, k + 1});
    else
      groups.back().second = k + 1;
  }
  if (groups.size() <= 1 && (groups.empty() || col[0] == g->color)) {
    out.push_back(std::move(item));
    return;
  }
  for (auto [a, b] : groups) {
    std::vector<size_t> idx;
    for (size_t k = a; k < b; ++k) idx.push_back(k);
    out.push_back(glyph_subset(*g, idx, col[a]));
  }
}

}  // namespace

DrawList apply(DrawList list, const Request& request) {
  return map_glyph_runs(std::move(list), [&](Draw&& d, DrawList& out) { recolour(std::move(d), request, out); });
}

}  // namespace folimo::layout::display::nu_reading_colours
