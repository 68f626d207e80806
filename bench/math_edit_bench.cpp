// Equation editing: reading 20,000 characters of LaTeX, and typing a
// 1,000-character linear equation key by key, with autocorrect and build-up
// on every space as a session runs them (target: each key under 1 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "doc/math_edit.h"
#include "doc/math_latex.h"

using namespace folimo::doc;

namespace {

std::string latex_source(size_t chars) {
  const std::string piece =
      "\\frac{a_{i}^{2}+\\sqrt[3]{x}}{\\sum_{k=1}^{n} k} + \\left(\\alpha \\middle| \\beta\\right) "
      "\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix} \\sin^2 x + \\text{if } y ";
  std::string s;
  while (s.size() < chars) s += piece;
  s.resize(chars);
  return s;
}

std::string typed_equation(size_t chars) {
  const std::string piece = "a/b + x^2 - \\alpha y_1 = (c+d)/e ";
  std::string s;
  while (s.size() < chars) s += piece;
  s.resize(chars);
  return s;
}

void BM_LatexRead20k(benchmark::State& state) {
  std::string src = latex_source(20000);
  for (auto _ : state) benchmark::DoNotOptimize(math_latex::parse_latex(src));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_LatexRead20k)->Unit(benchmark::kMillisecond);

void BM_LatexWrite(benchmark::State& state) {
  auto nodes = math_latex::parse_latex(latex_source(20000));
  for (auto _ : state) benchmark::DoNotOptimize(math_latex::to_latex(nodes));
}
BENCHMARK(BM_LatexWrite)->Unit(benchmark::kMillisecond);

// The whole equation typed; the figure per key is the time over the key count.
void type_keys(benchmark::State& state, const std::string& input, bool latex) {
  for (auto _ : state) {
    math::MList nodes;
    math_edit::MathPos c;
    for (char ch : input) {
      if (ch == ' ') {
        bool changed = false;
        if (auto a = math_edit::autocorrect(nodes, c)) c = *a, changed = true;
        if (auto b = math_edit::build_up(nodes, c, latex)) c = *b, changed = true;
        if (changed) continue;
      }
      c = math_edit::insert_text(nodes, c, std::string_view(&ch, 1), false);
    }
    benchmark::DoNotOptimize(nodes);
  }
}
void BM_TypeEquation1000Keys(benchmark::State& state) { type_keys(state, typed_equation(1000), false); }
BENCHMARK(BM_TypeEquation1000Keys)->Unit(benchmark::kMillisecond);

void BM_TypeLatex1000Keys(benchmark::State& state) {
  const std::string piece = "\\frac{a}{b} + x^{2} - \\alpha y_{1} = \\sqrt{c+d} ";
  std::string s;
  while (s.size() < 1000) s += piece;
  s.resize(1000);
  type_keys(state, s, true);
}
BENCHMARK(BM_TypeLatex1000Keys)->Unit(benchmark::kMillisecond);

}  // namespace
