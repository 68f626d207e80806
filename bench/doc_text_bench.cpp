#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "doc/cluster.h"
#include "doc/collate.h"
#include "doc/words.h"

namespace {

namespace cluster = folimo::doc::cluster;

// 50,000 paragraphs of mixed Arabic and English text, about 200 bytes each.
const std::vector<std::string>& paragraphs() {
  static const auto* paras = [] {
    auto* v = new std::vector<std::string>;
    const std::string words[] = {"the ",
                                 "\u0643\u064e\u062a\u064e\u0628\u064e ",
                                 "quick ",
                                 "\u0627\u0644\u0639\u0631\u0628\u064a\u0629 ",
                                 "caf\u00e9 ",
                                 "brown, ",
                                 "\u0645\u0631\u062d\u0628\u0627\u064b. ",
                                 "fox\u0301 "};
    for (int i = 0; i < 50000; ++i) {
      std::string p;
      for (int k = 0; p.size() < 200; ++k) p += words[(i + k * 3) % 8];
      v->push_back(std::move(p));
    }
    return v;
  }();
  return *paras;
}

// The caret crossing every paragraph: one step forward and one back in each.
void BM_CaretStepPerParagraph(benchmark::State& state) {
  const auto& ps = paragraphs();
  for (auto _ : state) {
    size_t sum = 0;
    for (const auto& p : ps) {
      sum += cluster::next_boundary(p, p.size() / 2);
      sum += cluster::prev_boundary(p, p.size() / 2);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ps.size() * 2));
}
BENCHMARK(BM_CaretStepPerParagraph)->Unit(benchmark::kMillisecond);

// Cluster starts of every paragraph (what line layout asks for).
void BM_ClusterStarts(benchmark::State& state) {
  const auto& ps = paragraphs();
  for (auto _ : state) {
    size_t n = 0;
    for (const auto& p : ps) n += cluster::cluster_starts(p).size();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ps.size()));
}
BENCHMARK(BM_ClusterStarts)->Unit(benchmark::kMillisecond);

// Word selection at the middle of every paragraph.
void BM_WordAt(benchmark::State& state) {
  const auto& ps = paragraphs();
  for (auto _ : state) {
    size_t sum = 0;
    for (const auto& p : ps) sum += folimo::doc::words::word_at(p, p.size() / 2).second;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WordAt)->Unit(benchmark::kMillisecond);

// Sort keys for 10,000 index entries.
void BM_SortKeys(benchmark::State& state) {
  const auto& ps = paragraphs();
  for (auto _ : state) {
    size_t n = 0;
    for (size_t i = 0; i < 10000; ++i)
      n += folimo::doc::collate::sort_key(std::string_view(ps[i]).substr(0, 40), "sv").primaries.size();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_SortKeys)->Unit(benchmark::kMillisecond);

}  // namespace
