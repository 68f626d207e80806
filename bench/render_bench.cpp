// Rasterising: a text-dense Letter page at 2x with one and with eight
// workers (target under 20 ms with eight), and a page holding a 6,000 x 6,000
// picture, cold and again (too large for the picture cache, so decoded each
// time), beside a 4,000 x 4,000 one that the cache keeps.
#include <benchmark/benchmark.h>

#include <random>

#include "bench_text.h"
#include "fonts/shape.h"
#include "fonts/word.h"
#include "image/encode.h"
#include "render/media.h"
#include "render/render.h"

using namespace folimo;
using layout::display::Draw;
using layout::display::DrawList;

namespace {

constexpr render::PageGeometry kLetter{612, 792, 0};

// Fifty-two lines of ten-point text across the page's text width.
const DrawList& text_page() {
  static const DrawList list = [] {
    DrawList l;
    auto face = fonts::word::resolve("DejaVu Sans", false, false).face;
    std::mt19937 rng(7);
    double k = 10.0 / face->units_per_em;
    for (int line = 0; line < 52; ++line) {
      std::string text;
      while (text.size() < 110) text += bench_text::sentence(rng, 6) + " ";
      Draw::Glyphs run{{}, {}, {}, {}, {}, face};
      run.size = 10;
      double x = 72, y = 84 + line * 12.8;
      for (const auto& g : fonts::shape(*face, text, {}, fonts::identity_hook)) {
        if (x > 540) break;
        run.glyphs.push_back({g.glyph_id, float(x + g.x_offset * k), float(y)});
        x += g.x_advance * k;
      }
      l.push_back(Draw(std::move(run)));
    }
    return l;
  }();
  return list;
}

void BM_TextPage2x(benchmark::State& state) {
  auto doc = doc::Document::make();
  const auto& list = text_page();
  render::RenderOptions options;
  options.screen = true;
  for (auto _ : state) {
    auto r = render::render_list_page(doc, kLetter, list, options, 2, unsigned(state.range(0)));
    benchmark::DoNotOptimize(r.rgba.data());
  }
}
BENCHMARK(BM_TextPage2x)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

doc::Document picture_doc(uint32_t side) {
  std::vector<uint8_t> px(size_t(side) * side * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    size_t p = i / 4;
    px[i] = uint8_t(p % side), px[i + 1] = uint8_t(p / side), px[i + 2] = 128, px[i + 3] = 255;
  }
  auto d = doc::Document::make();
  d.media["big.png"] = std::make_shared<const doc::Bytes>(*image::encode_png(side, side, px));
  return d;
}

void picture_page(benchmark::State& state, uint32_t side, bool cold) {
  static std::map<uint32_t, doc::Document> docs;
  if (!docs.count(side)) docs.emplace(side, picture_doc(side));
  const auto& doc = docs.at(side);
  DrawList list{Draw(Draw::Image{"big.png", "", {72, 72, 468, 468}, {}, 1})};
  render::RenderOptions options;
  for (auto _ : state) {
    if (cold) render::images().clear();
    auto r = render::render_list_page(doc, kLetter, list, options, 2);
    benchmark::DoNotOptimize(r.rgba.data());
  }
}

void BM_Picture6000Cold(benchmark::State& s) { picture_page(s, 6000, true); }
void BM_Picture6000Again(benchmark::State& s) { picture_page(s, 6000, false); }
void BM_Picture4000Cold(benchmark::State& s) { picture_page(s, 4000, true); }
void BM_Picture4000Cached(benchmark::State& s) { picture_page(s, 4000, false); }
BENCHMARK(BM_Picture6000Cold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Picture6000Again)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Picture4000Cold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Picture4000Cached)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
