// Metafile interpretation: a 5 MB EMF of polygons, curves and rectangles,
// parsed and placed, as the page renderer does for each picture.
#include <benchmark/benchmark.h>

#include "metafile/metafile.h"
#include "metafile/tests/builder.h"

namespace {

using folimo::metafile::test::Bytes;
using folimo::metafile::test::Emf;

std::vector<uint8_t> big_emf(size_t bytes) {
  Emf e(0, 0, 21000, 29700);
  e.rec(39, Bytes{}.u32(1).u32(0).u32(0x3366CC).u32(0)).rec(37, Bytes{}.u32(1));
  int i = 0;
  while (e.out.b.size() < bytes) {
    Bytes poly;
    poly.i32(0).i32(0).i32(800).i32(1100).u32(48);
    for (int k = 0; k < 48; ++k) poly.i16((i * 7 + k * 13) % 800).i16((i * 11 + k * 17) % 1100);
    e.rec(86, poly);
    e.rec(43, Bytes{}.i32(i % 700).i32(i % 1000).i32(i % 700 + 50).i32(i % 1000 + 40));
    e.rec(42, Bytes{}.i32(i % 600).i32(i % 900).i32(i % 600 + 90).i32(i % 900 + 60));
    ++i;
  }
  return e.done();
}

void BM_Emf5MB(benchmark::State& state) {
  auto emf = big_emf(5u << 20);
  for (auto _ : state) {
    auto pic = folimo::metafile::parse(emf);
    if (!pic) state.SkipWithError(pic.error().message().c_str());
    auto placed = pic->place(0, 0, 595, 842, {0, 0, 0, 0});
    benchmark::DoNotOptimize(placed);
  }
  state.counters["file_mb"] = emf.size() / 1048576.0;
}
BENCHMARK(BM_Emf5MB)->Unit(benchmark::kMillisecond);

}  // namespace
