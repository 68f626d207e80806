// Paragraph layout: 5,000-word paragraphs in Latin, Arabic and mixed text
// (each under 10 ms), caret and selection queries on a right-to-left line,
// and text beside three contours.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "doc/document.h"
#include "fonts/fontdb.h"
#include "layout/para/layout.h"

namespace fs = std::filesystem;
using namespace folimo;

namespace {

const doc::Document& document() {
  static const doc::Document d = [] {
    fs::path dir = fs::temp_directory_path() / ("layout_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf"})
      fs::copy_file(f, dir / fs::path(f).filename(), fs::copy_options::overwrite_existing);
    fonts::FontDb::set_global_font_dirs({dir});
    return doc::Document::make();
  }();
  return d;
}

doc::Paragraph paragraph(const std::string& words, size_t count, bool rtl) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += words;
    text += ' ';
  }
  doc::CharProps c;
  c.font = "DejaVu Sans";
  c.fontCs = "Amiri";
  c.size = 11;
  c.sizeCs = 11;
  auto p = doc::Paragraph::with_text(text, c);
  if (rtl) p.props.bidi = true;
  return p;
}

layout::para::ParaEnv env(float width) {
  layout::para::ParaEnv e;
  e.doc = &document();
  e.avail_width = width;
  return e;
}

void run(benchmark::State& state, const std::string& word, bool rtl) {
  auto p = paragraph(word, 5000, rtl);
  auto e = env(468);
  for (auto _ : state) benchmark::DoNotOptimize(layout::para::layout_para(p, e));
}

void BM_LatinParagraph(benchmark::State& s) { run(s, "layout", false); }
void BM_ArabicParagraph(benchmark::State& s) { run(s, "الكتابة", true); }
void BM_MixedParagraph(benchmark::State& s) { run(s, "text نص", false); }

void BM_CaretQueriesRtlLine(benchmark::State& state) {
  auto pl = layout::para::layout_para(paragraph("الكتابة word", 12, true), env(2000));
  for (auto _ : state) {
    for (size_t off : pl.line_offsets(0)) benchmark::DoNotOptimize(pl.x_of(0, off));
    benchmark::DoNotOptimize(pl.x_spans(0, 3, pl.text_len - 3));
    benchmark::DoNotOptimize(pl.off_at_x(0, 300));
  }
}

void BM_TextBesideThreeContours(benchmark::State& state) {
  auto p = paragraph("wrapping", 2000, false);
  auto e = env(468);
  for (int i = 0; i < 3; ++i) {
    float top = float(i) * 200;
    auto c = layout::contour::Contour::make({{0, 0}, {150, 0}, {75, 150}}, false, 6, 0, 0);
    layout::para::Exclusion x;
    x.top = top;
    x.bottom = top + 150;
    x.left = 150;
    x.right = 300;
    x.contour = std::make_shared<const layout::contour::Contour>(std::get<2>(*c));
    e.exclusions.push_back(x);
  }
  for (auto _ : state) benchmark::DoNotOptimize(layout::para::layout_para(p, e));
}

}  // namespace

BENCHMARK(BM_LatinParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArabicParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaretQueriesRtlLine);
BENCHMARK(BM_TextBesideThreeContours)->Unit(benchmark::kMillisecond);
