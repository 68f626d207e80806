// Display lists: a dense page of mixed Arabic and Latin text with comment
// highlights, shading, proofing marks, formatting marks, reading colours and
// role colouring; and one proofing-refresh round over 2,000 paragraphs.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench_fonts.h"

#include <filesystem>
#include <memory>
#include <string>

#include "doc/document.h"
#include "fonts/fontdb.h"
#include "layout/display/page.h"
#include "layout/display/proof_refresh.h"
#include "layout/model.h"
#include "layout/para/layout.h"

namespace fs = std::filesystem;
using namespace folimo;
using namespace folimo::layout;

namespace {

void fonts_once() { bench_fonts::use_fixed_fonts(); }

doc::CharProps chars() {
  doc::CharProps c;
  c.font = "DejaVu Sans";
  c.fontCs = "Amiri";
  c.size = 10;
  c.sizeCs = 10;
  return c;
}

// A page of 40 paragraphs (about 60 lines), every other one under a comment,
// every third shaded, each with proofing findings.
struct DensePage {
  doc::Document d;
  Page page;
  display::DisplayOptions options;

  DensePage() {
    fonts_once();
    d = doc::Document::make();
    d.body.clear();
    const std::string text =
        "The quick brown fox \xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E \xD8\xA7\xD9\x84\xD9\x88\xD9\x8E\xD9\x84"
        "\xD9\x8E\xD8\xAF\xD9\x8F, jumps over the lazy dog; \xD9\x81\xD9\x90\xD9\x8A \xD8\xA7\xD9\x84\xD8\xA8\xD9"
        "\x8E\xD9\x8A\xD9\x92\xD8\xAA\xD9\x90 again and again.";
    page.w = 612;
    page.h = 792;
    page.body = {72, 72, 468, 648};
    float y = 72;
    for (uint32_t i = 0; i < 40; ++i) {
      auto c = chars();
      if (i % 3 == 0) c.shading = doc::Rgb{0xEE, 0xEE, 0xEE};
      auto p = doc::Paragraph::with_text(text, c);
      if (i % 2 == 0) {
        (void)p.insert_object(4, doc::InlineObject{doc::obj::CommentStart{i}}, c);
        (void)p.insert_object(30, doc::InlineObject{doc::obj::CommentEnd{i}}, c);
        d.comments[i] = {};
      }
      d.body.push_back(doc::para_block(p));
      para::ParaEnv env;
      env.doc = &d;
      env.avail_width = 468;
      auto pl = std::make_shared<para::ParaLayout>(para::layout_para(p, env));
      pl->issues = {{4, 9, false}, {40, 44, true}};
      pl->ambiguous = {{20, 30}};
      page.items.push_back(Placed{Lines{doc::StoryRef::body(), doc::Path{i}, pl, 0, pl->lines.size(), 72, y}});
      y += pl->height;
      display::nu_irab::ParagraphPaint paint{
          doc::Path{i},
          {{20, 26, {1, 2, 3}, doc::Rgb{4, 5, 6}, false}, {26, 32, {1, 2, 3}, std::nullopt, true}},
          doc::StoryRef::body()};
      if (!options.irab) options.irab.emplace();
      options.irab->paras.push_back(std::move(paint));
    }
    options.irab->layer = display::nu_irab::Layer::both;
    options.reading = display::nu_reading_colours::Request{};
    options.all_marks = true;
  }
};

void BM_DensePageDisplay(benchmark::State& state) {
  static DensePage page;
  size_t items = 0;
  for (auto _ : state) {
    auto list = display::page_display(page.d, page.page, page.options);
    items = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["items"] = double(items);
}
BENCHMARK(BM_DensePageDisplay)->Unit(benchmark::kMicrosecond);

// The same page without the colour overlays.
void BM_DensePagePlain(benchmark::State& state) {
  static DensePage page;
  display::DisplayOptions o = page.options;
  o.irab.reset();
  o.reading.reset();
  size_t items = 0;
  for (auto _ : state) {
    auto list = display::page_display(page.d, page.page, o);
    items = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["items"] = double(items);
}
BENCHMARK(BM_DensePagePlain)->Unit(benchmark::kMicrosecond);

Key key(uint64_t i) {
  Key k;
  k.revision = i + 1;
  return k;
}

// 2,000 laid-out paragraphs on 50 pages, every entry stale.
struct RefreshState {
  doc::Document d;
  LayoutCache cache;
  LayoutOptions options;
  std::shared_ptr<const DocLayout> layout;

  RefreshState() {
    fonts_once();
    d = doc::Document::make();
    d.body.clear();
    options.spell_check = true;
    auto out = std::make_shared<DocLayout>();
    for (uint32_t i = 0; i < 2000; ++i) {
      auto p = doc::Paragraph::with_text("Paragraph " + std::to_string(i) + " with some words to check", chars());
      d.body.push_back(doc::para_block(p));
      para::ParaEnv env;
      env.doc = &d;
      env.avail_width = 468;
      auto pl = std::make_shared<const para::ParaLayout>(para::layout_para(p, env));
      cache.paras[key(i)].layout = pl;
      cache.proof.record(key(i), p, std::nullopt, 0, false);
      if (i % 40 == 0) out->pages.emplace_back();
      out->pages.back().items.push_back(Placed{Lines{doc::StoryRef::body(), doc::Path{i}, pl, 0, 1, 72, 72}});
    }
    layout = out;
    cache.proof.index(*layout, cache.paras);
    cache.proof.in_view = {0, 1};
    proof_refresh::policy_check(cache, options);
  }
};

void BM_RefreshRound2000(benchmark::State& state) {
  static RefreshState s;
  uint64_t gen = 1;
  for (auto _ : state) {
    state.PauseTiming();
    s.cache.invalidate_proof_policy();
    s.cache.proof.pending = ++gen;
    state.ResumeTiming();
    bool more =
        proof_refresh::refresh_snapshot(s.d, s.cache, s.options, s.layout, doc::Pos::body(1000, 0), std::nullopt);
    benchmark::DoNotOptimize(more);
  }
}
BENCHMARK(BM_RefreshRound2000)->Unit(benchmark::kMicrosecond);

}  // namespace
