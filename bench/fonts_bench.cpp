// Font database and shaping: shaping mixed text, the cold catalogue scan and
// fallback for characters the first face lacks.
#include <benchmark/benchmark.h>

#include "fonts/fontdb.h"
#include "fonts/shape.h"

using namespace folimo::fonts;

namespace {

std::string mixed_text(size_t chars) {
  const std::string words[] = {"The ",
                               "quick ",
                               "\u0627\u0644\u0633\u0644\u0627\u0645 ",
                               "brown ",
                               "\u0639\u0644\u064A\u0643\u0645 ",
                               "fox, ",
                               "\u0643\u062A\u0627\u0628 ",
                               "2026 "};
  std::string out;
  size_t n = 0;
  for (size_t i = 0; n < chars; ++i) {
    const std::string& w = words[i % std::size(words)];
    out += w;
    for (unsigned char c : w) n += (c & 0xC0) != 0x80;
  }
  return out;
}

// Shaping 10,000 characters of mixed Arabic and Latin text (target: under 2 ms).
void BM_ShapeMixed10k(benchmark::State& state) {
  // A face that covers both scripts: load one from the system folders.
  FontDb sys(system_font_dirs());
  Face f = sys.face("DejaVu Sans", "Regular");
  std::string text = mixed_text(10000);
  for (auto _ : state) {
    auto glyphs = shape(*f, text, {}, identity_hook);
    benchmark::DoNotOptimize(glyphs.data());
  }
  state.SetLabel(f->family);
}
BENCHMARK(BM_ShapeMixed10k)->Unit(benchmark::kMillisecond);

// The cold catalogue scan of the system font folders (target: under 300 ms).
void BM_CatalogScanCold(benchmark::State& state) {
  size_t n = 0;
  for (auto _ : state) {
    FontDb db(system_font_dirs());
    n = db.scan_font_dirs();
  }
  state.counters["faces"] = double(n);
}
BENCHMARK(BM_CatalogScanCold)->Unit(benchmark::kMillisecond)->Iterations(5);

// Fallback for 1,000 characters that Source Sans 3 lacks (target: under 20 ms
// warm): the fonts are loaded and the answers cached by the first pass.
std::vector<char32_t> uncovered() {
  std::vector<char32_t> chars;
  for (char32_t c = 0x0600; chars.size() < 400 && c < 0x06FF; ++c) chars.push_back(c);  // Arabic
  for (char32_t c = 0x0400; c < 0x0500 && chars.size() < 600; ++c) chars.push_back(c);  // Cyrillic
  for (char32_t c = 0x4E00; chars.size() < 1000; ++c) chars.push_back(c);               // Han
  return chars;
}

void BM_Fallback1000Warm(benchmark::State& state) {
  static FontDb db(system_font_dirs());
  Face first = db.face("Source Sans 3", "Regular");
  auto chars = uncovered();
  for (char32_t c : chars) db.fallback_styled(c, first->id, false, false);
  for (auto _ : state)
    for (char32_t c : chars) benchmark::DoNotOptimize(db.fallback_styled(c, first->id, false, false));
}
BENCHMARK(BM_Fallback1000Warm)->Unit(benchmark::kMillisecond);

// The same with the answer cache emptied each time: loaded faces ranked again.
void BM_Fallback1000Loaded(benchmark::State& state) {
  static FontDb db(system_font_dirs());
  Face first = db.face("Source Sans 3", "Regular");
  auto chars = uncovered();
  for (char32_t c : chars) db.fallback_styled(c, first->id, false, false);
  for (auto _ : state) {
    db.fonts_changed();
    for (char32_t c : chars) benchmark::DoNotOptimize(db.fallback_styled(c, first->id, false, false));
  }
}
BENCHMARK(BM_Fallback1000Loaded)->Unit(benchmark::kMillisecond);

}  // namespace
