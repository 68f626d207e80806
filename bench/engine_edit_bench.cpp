// Typing into a large document and replacing throughout a megabyte of text.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/session.h"

namespace {

using folimo::doc::Pos;
using folimo::engine::Json;
using folimo::engine::Selection;
using folimo::engine::Session;

std::string paragraphs(size_t n, std::string_view line) {
  std::string text;
  text.reserve(n * (line.size() + 1));
  for (size_t i = 0; i < n; ++i) {
    text += line;
    text += '\n';
  }
  return text;
}

// One keystroke, undo snapshot included, in a document of 5,000 paragraphs.
void BM_TypeInLargeDocument(benchmark::State& state) {
  Session s{folimo::doc::Document::from_text(paragraphs(5000, "The quick brown fox jumps over the lazy dog."))};
  s.sel = Selection::caret(Pos::body(2500, 10));
  size_t typed = 0;
  for (auto _ : state) {
    auto r = s.run("text.insert", Json{{"text", "x"}});
    benchmark::DoNotOptimize(r);
    // A new undo step for every keystroke, as after a caret move.
    s.typing_run = false;
    if (++typed % 1000 == 0) {
      state.PauseTiming();
      s.set_document(
          folimo::doc::Document::from_text(paragraphs(5000, "The quick brown fox jumps over the lazy dog.")));
      s.sel = Selection::caret(Pos::body(2500, 10));
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TypeInLargeDocument)->Unit(benchmark::kMicrosecond);

// Replace all over about 1 MB of text.
void BM_ReplaceAllMegabyte(benchmark::State& state) {
  const std::string text = paragraphs(20000, "alpha beta gamma delta epsilon zeta eta theta");
  for (auto _ : state) {
    state.PauseTiming();
    Session s{folimo::doc::Document::from_text(text)};
    state.ResumeTiming();
    auto r = s.run("edit.replaceAll", Json{{"text", "gamma"}, {"with", "GAMMA"}});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReplaceAllMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace
