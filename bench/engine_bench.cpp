// The editing session's command road and its command families: no-op
// commands through Session::run, caret moves over a 300-page document,
// loose Arabic and wildcard searches over 1 MB, a column block of 10,000
// lines copied and deleted, and the modified test on 10,000 paragraphs.

#include <benchmark/benchmark.h>

#include "bench_fonts.h"
#include "engine/cmd/column.h"
#include "engine/cmd/edit_search.h"
#include "engine/cmd/mod.h"
#include "engine/session.h"

using namespace folimo;
using engine::Json;
using engine::Session;

namespace {

engine::CmdResult noop(Session&, const Json&) { return Json(nullptr); }

doc::Document fonts_doc(std::string_view text) {
  bench_fonts::use_fixed_fonts();
  auto d = doc::Document::from_text(text);
  d.styles.defaultChr.font = "DejaVu Sans";
  d.styles.defaultChr.fontCs = "Amiri";
  d.styles.defaultChr.size = 10;
  return d;
}

std::string lines(size_t n, std::string_view line) {
  std::string t;
  for (size_t i = 0; i < n; ++i) {
    if (i) t += '\n';
    t += line;
  }
  return t;
}

// The road's own cost: a registered command whose handler does nothing.
void BM_NoopCommandThroughRoad(benchmark::State& state) {
  Session s(doc::Document::from_text(lines(static_cast<size_t>(state.range(1)), "Some text in a paragraph.")));
  auto recs = s.registry->records();
  recs.push_back({"bench.noop", "No-op", "", "", "{}", engine::always, noop, false});
  recs.push_back({"bench.change", "Change Nothing", "", "", "{}", engine::always, noop, true});
  s.registry = std::make_shared<const engine::Registry>(std::move(recs));
  const char* name = state.range(0) ? "bench.change" : "bench.noop";
  Json params = Json::object();
  for (auto _ : state) benchmark::DoNotOptimize(s.run(name, params));
  state.SetItemsProcessed(state.iterations());
}

void BM_CaretDown300Pages(benchmark::State& state) {
  std::string para;
  for (int i = 0; i < 8; ++i) para += "The quick brown fox jumps over the lazy dog and keeps running far. ";
  Session s(fonts_doc(lines(2400, para)));
  size_t pages = s.layout()->pages.size();
  for (auto _ : state) {
    s.sel = engine::Selection::caret(doc::Pos::body(0, 10));
    s.goal_x.reset();
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(s.run("caret.down", Json::object()));
  }
  state.counters["pages"] = static_cast<double>(pages);
}

void search(benchmark::State& state, std::string_view line, std::string_view term, bool wildcards) {
  size_t n = (1 << 20) / (line.size() + 1);
  Session s(doc::Document::from_text(lines(n, line)));
  s.find.text = term;
  s.find.wildcards = wildcards;
  size_t found = 0;
  for (auto _ : state) {
    auto r = engine::cmd::edit::search_full(s, doc::StoryRef::body(), false);
    found = r ? r->found.size() : 0;
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = static_cast<double>(found);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n * (line.size() + 1)));
}

// Arabic with diacritics, searched for a word with alef and teh marbuta forms.
void BM_FindAllLooseArabic1MB(benchmark::State& state) {
  search(state,
         "\u0630\u064E\u0647\u064E\u0628\u064E \u0627\u0644\u0637\u0651\u064E\u0627\u0644\u0650\u0628\u064F "
         "\u0625\u0650\u0644\u064E\u0649 \u0627\u0644\u0645\u064E\u062F\u0652\u0631\u064E\u0633\u064E\u0629\u0650 "
         "\u0641\u064A \u0627\u0644\u0635\u0628\u0627\u062D",
         "\u0627\u0644\u0645\u062F\u0631\u0633\u0647", false);
}

void BM_WildcardSearch1MB(benchmark::State& state) {
  search(state, "an example line with some words and an x then a y at the end", "*x*y", true);
}

void BM_ColumnBlock10000Lines(benchmark::State& state) {
  Session base(fonts_doc(lines(10000, "abcdefghijklmnop")));
  auto dl = base.layout();
  engine::cmd::column::make(base, doc::Pos::body(0, 4), doc::Pos::body(9999, 10), 0, 0);
  auto rect_a = base.geometry()->caret_on(doc::Pos::body(0, 4), 0);
  auto rect_b = base.geometry()->caret_on(doc::Pos::body(9999, 10), 0);
  engine::cmd::column::make(base, doc::Pos::body(0, 4), doc::Pos::body(9999, 10), rect_a ? rect_a->x : 0,
                            rect_b ? rect_b->x : 0);
  auto rows = base.column_block->segments;
  for (auto _ : state) {
    state.PauseTiming();
    Session s(base.doc);
    s.sel = base.sel;
    s.column_block = base.column_block;
    state.ResumeTiming();
    if (state.range(0) & 1) benchmark::DoNotOptimize(engine::cmd::column::copy(s, rows));
    if (state.range(0) & 2) benchmark::DoNotOptimize(engine::cmd::column::delete_rows(s, rows));
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}

void BM_ColumnBlockBuild10000Lines(benchmark::State& state) {
  Session s(fonts_doc(lines(10000, "abcdefghijklmnop")));
  auto ra = s.geometry()->caret_on(doc::Pos::body(0, 4), 0);
  auto rb = s.geometry()->caret_on(doc::Pos::body(9999, 10), 0);
  for (auto _ : state)
    engine::cmd::column::make(s, doc::Pos::body(0, 4), doc::Pos::body(9999, 10), ra ? ra->x : 0, rb ? rb->x : 0);
  state.counters["rows"] = static_cast<double>(s.column_block->segments.size());
}

void BM_IsModified10000Paragraphs(benchmark::State& state) {
  Session s(doc::Document::from_text(lines(10000, "A paragraph of ordinary text for the comparison.")));
  (void)s.doc.insert_text(doc::Pos::body(5000, 0), "x", {});
  for (auto _ : state) {
    s.touch();  // a new edit: the comparison runs again
    benchmark::DoNotOptimize(s.is_modified());
  }
}

}  // namespace

BENCHMARK(BM_NoopCommandThroughRoad)
    ->Args({0, 1000})
    ->Args({1, 1})
    ->Args({1, 1000})
    ->Iterations(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CaretDown300Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAllLooseArabic1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WildcardSearch1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnBlock10000Lines)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnBlockBuild10000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsModified10000Paragraphs)->Unit(benchmark::kMicrosecond);
