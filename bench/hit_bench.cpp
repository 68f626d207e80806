// Hit testing and caret queries on a dense page: three columns of 8-point
// mixed Arabic and English text, 10,000 clicks and caret rectangles per round.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench_fonts.h"

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "doc/document.h"
#include "fonts/fontdb.h"
#include "layout/caret.h"
#include "layout/display/hit.h"
#include "layout/para/layout.h"
#include "layout/placed.h"

namespace fs = std::filesystem;
using namespace folimo;

namespace {

constexpr int kClicks = 10000;

const doc::Document& document() {
  static const doc::Document d = [] {
    bench_fonts::use_fixed_fonts();
    return doc::Document::make();
  }();
  return d;
}

// A page of three columns filled with short mixed paragraphs, about 200 lines.
const layout::DocLayout& dense_page() {
  static const layout::DocLayout dl = [] {
    layout::DocLayout out;
    layout::Page page;
    page.w = 612;
    page.h = 792;
    page.body = {54, 54, 504, 684};
    doc::CharProps c;
    c.font = "DejaVu Sans";
    c.fontCs = "Amiri";
    c.size = 8;
    c.sizeCs = 8;
    layout::para::ParaEnv e;
    e.doc = &document();
    e.avail_width = 160;
    uint32_t n = 0;
    for (float x : {54.0f, 226.0f, 398.0f}) {
      float y = 54;
      while (y < 700) {
        auto p = doc::Paragraph::with_text(
            "The committee met on Tuesday لمناقشة التقرير السنوي and agreed on the budget وخطة العمل for next year.",
            c);
        if (n % 3 == 1) p.props.bidi = true;
        auto pl = std::make_shared<const layout::para::ParaLayout>(layout::para::layout_para(p, e));
        layout::Lines l;
        l.path = doc::Path{n++};
        l.para = pl;
        l.l0 = 0;
        l.l1 = pl->lines.size();
        l.x = x;
        l.y = y;
        page.items.push_back(layout::Placed{l});
        y += pl->height + 2;
      }
    }
    out.pages.push_back(std::move(page));
    out.index.build(out.pages);
    return out;
  }();
  return dl;
}

void BM_HitTests(benchmark::State& state) {
  const auto& dl = dense_page();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> xs(40, 580), ys(40, 760);
  std::vector<std::pair<float, float>> points(kClicks);
  for (auto& p : points) p = {xs(rng), ys(rng)};
  for (auto _ : state)
    for (auto [x, y] : points) benchmark::DoNotOptimize(layout::hit::hit(dl, 0, x, y, doc::StoryRef::body()));
  state.counters["lines"] = double(layout::hit::page_lines(dl.pages[0], doc::StoryRef::body()).size());
}
BENCHMARK(BM_HitTests)->Unit(benchmark::kMillisecond);

void BM_CaretRects(benchmark::State& state) {
  const auto& dl = dense_page();
  std::vector<doc::Pos> positions;
  std::mt19937 rng(11);
  for (int i = 0; i < kClicks; ++i) {
    uint32_t para = uint32_t(rng() % dl.index.size());
    positions.push_back(doc::Pos::body(para, rng() % 100));
  }
  for (auto _ : state)
    for (const auto& p : positions) benchmark::DoNotOptimize(layout::hit::caret_on(dl, p, 0));
}
BENCHMARK(BM_CaretRects)->Unit(benchmark::kMillisecond);

}  // namespace
