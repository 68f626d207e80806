// The file road's costs: opening and saving a long report, a recovery
// snapshot of it (written, synced, read back and compared, as the worker
// does), and the black-and-white export of 20 pages.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/io.h"
#include "engine/io/nu_bilevel_export.h"
#include "engine/recovery/desktop.h"
#include "layout/snapshot.h"

namespace {

namespace fs = std::filesystem;
using namespace folimo;

// About 300 Letter pages of plain paragraphs.
doc::Document long_report(size_t paragraphs = 2700) {
  std::string text;
  const std::string sentence =
      "The committee reviewed the quarterly figures and found that the studio's shared equipment paid for itself "
      "within the first year, while the waiting list for the kiln grew steadily. ";
  for (size_t i = 0; i < paragraphs; ++i) text += sentence + sentence + "\n";
  return doc::Document::from_text(text);
}

fs::path scratch(const char* name) {
  fs::path p = fs::temp_directory_path() / fmt::format("engine-bench-{}-{}", ::getpid(), name);
  fs::create_directories(p);
  return p;
}

void BM_SaveJson300Pages(benchmark::State& state) {
  doc::Document d = long_report();
  fs::path dir = scratch("save");
  std::string path = (dir / "report.json").string();
  for (auto _ : state) {
    auto r = engine::io::save_path_with(path, d, std::nullopt, {});
    if (!r) state.SkipWithError(r.error().c_str());
  }
  state.counters["bytes"] = double(fs::file_size(path));
  fs::remove_all(dir);
}
BENCHMARK(BM_SaveJson300Pages)->Unit(benchmark::kMillisecond);

void BM_OpenJson300Pages(benchmark::State& state) {
  fs::path dir = scratch("open");
  std::string path = (dir / "report.json").string();
  (void)engine::io::save_path_with(path, long_report(), std::nullopt, {});
  for (auto _ : state) {
    auto d = engine::io::open_path(path);
    if (!d) state.SkipWithError(d.error().c_str());
    benchmark::DoNotOptimize(d);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_OpenJson300Pages)->Unit(benchmark::kMillisecond);

void BM_RecoverySnapshot300Pages(benchmark::State& state) {
  doc::Document d = long_report();
  layout::LayoutCache cache;
  state.counters["pages"] = double(layout::layout_snapshot(d, cache, {})->pages.size());
  fs::path dir = scratch("recovery");
  auto store = engine::recovery::desktop::Store::make(dir);
  const std::string id = "0123456789abcdef0123456789abcdef";
  for (auto _ : state) {
    engine::recovery::Snapshot snap{1, {id, "Report.docx", "2026-01-01T00:00:00Z"}, 0, d};
    auto r = store->save(snap);
    if (!r) state.SkipWithError(r.error().c_str());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_RecoverySnapshot300Pages)->Unit(benchmark::kMillisecond);

void BM_BlackAndWhite20Pages(benchmark::State& state) {
  doc::Document d = long_report(180);
  layout::LayoutCache cache;
  state.counters["pages"] = double(layout::layout_snapshot(d, cache, {})->pages.size());
  fs::path encoder = engine::io::nu_bilevel_export::encoder_path();
  for (auto _ : state) {
    auto pdf = engine::io::nu_bilevel_export::export_(d, false, false, encoder);
    if (!pdf) state.SkipWithError(pdf.error().c_str());
    else state.counters["pdf_bytes"] = double(pdf->size());
  }
}
BENCHMARK(BM_BlackAndWhite20Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
