#include <benchmark/benchmark.h>

#include <string>

#include "base/num.h"
#include "base/utf8.h"

namespace {

void BM_F32Text(benchmark::State& state) {
  float v = 0.1f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(folimo::base::f32_text(v));
    v += 1.37f;
  }
}
BENCHMARK(BM_F32Text);

void BM_Utf8Validate(benchmark::State& state) {
  std::string s;
  for (int i = 0; i < 1000; ++i) s += "abc \u0628\u0633\u0645 ";
  for (auto _ : state) benchmark::DoNotOptimize(folimo::base::utf8::is_valid(s));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_Utf8Validate);

}  // namespace
