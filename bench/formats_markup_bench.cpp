#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_flow.h"
#include "formats/latex.h"
#include "formats/markdown.h"
#include "formats/model/build.h"

namespace {

using namespace folimo;
using namespace folimo::formats;

// About 300 pages.
const doc::Document& pages300() {
  static const doc::Document d = folimo::bench::flow_pages(300);
  return d;
}

void BM_MarkdownBrackets100k(benchmark::State& state) {
  const std::string s(100'000, '[');
  for (auto _ : state) benchmark::DoNotOptimize(markdown::parse(s));
}
BENCHMARK(BM_MarkdownBrackets100k)->Unit(benchmark::kMillisecond);

// About 32 MB of LaTeX: sections, styled text, lists, maths and tables.
void BM_Latex32MB(benchmark::State& state) {
  static const std::string src = [] {
    const std::string unit =
        "\\section{Part}\nSome \\textbf{bold} and \\emph{emphasised} text with $x^{2}+\\frac{a}{b}$ inline.\n\n"
        "\\begin{itemize}\n\\item one\n\\item two\n\\end{itemize}\n"
        "\\begin{tabular}{|l|l|}\\hline a & b \\\\ \\hline c & d \\\\ \\hline\\end{tabular}\n\n";
    std::string out = "\\documentclass{article}\n\\begin{document}\n";
    while (out.size() < 32'000'000) out += unit;
    return out + "\\end{document}\n";
  }();
  for (auto _ : state) benchmark::DoNotOptimize(latex::parse(src));
}
BENCHMARK(BM_Latex32MB)->Unit(benchmark::kMillisecond);

void BM_MarkdownExport300Pages(benchmark::State& state) {
  const doc::Document& d = pages300();
  for (auto _ : state) benchmark::DoNotOptimize(markdown::export_(d));
}
BENCHMARK(BM_MarkdownExport300Pages)->Unit(benchmark::kMillisecond);

void BM_LatexExport300Pages(benchmark::State& state) {
  const doc::Document& d = pages300();
  for (auto _ : state) benchmark::DoNotOptimize(latex::export_(d));
}
BENCHMARK(BM_LatexExport300Pages)->Unit(benchmark::kMillisecond);

}  // namespace
