// The document model on a generated 1,000-page document: about 10,000
// paragraphs of 50 words, 50 tables and 50 text boxes.
#include <benchmark/benchmark.h>

#include <random>

#include "bench_text.h"
#include "doc/document.h"
#include "doc/resolve.h"

using namespace folimo::doc;

namespace {

constexpr size_t kParas = 10000;
constexpr size_t kTables = 50;
constexpr size_t kBoxes = 50;

using bench_text::sentence;

const Document& big_document() {
  static const Document* doc = [] {
    std::mt19937 rng(7);
    auto* d = new Document(Document::make());
    d->body.clear();
    CharProps bold;
    bold.bold = true;
    for (size_t i = 0; i < kParas; ++i) {
      Paragraph p = Paragraph::with_text(sentence(rng, 50), {});
      (void)p.format(10, 20, [](CharProps& c) { c.bold = true; });
      if (i % 7 == 0) p.props.style = "Heading2";
      d->body.push_back(para_block(std::move(p)));
      if (i % (kParas / kTables) == kParas / kTables / 2) {
        Table t = Table::make(3, 3, 468);
        for (auto& r : t.rows)
          for (auto& c : r.cells) c.blocks[0] = para_block(Paragraph::with_text(sentence(rng, 5), {}));
        d->body.push_back(BlockRef(Block{std::move(t)}));
      }
    }
    for (uint32_t b = 1; b <= kBoxes; ++b) {
      d->parts[b] = Part{PartKind::textBox, {para_block(Paragraph::with_text(sentence(rng, 20), {}))}, {}};
      obj::Shape s;
      s.kind = ShapeKind::textBox;
      s.story = b;
      Paragraph* p = d->para_mut(StoryRef::body(), Path{uint32_t(b * 150)}).value();
      (void)p->insert_object(0, InlineObject{s}, {});
    }
    d->ensure_nonempty();
    return d;
  }();
  return *doc;
}

void BM_Keystroke(benchmark::State& state) {
  Document d = big_document();
  Pos caret = Pos::body(5000, 10);
  for (auto _ : state) {
    Document undo = d;  // the session keeps a snapshot for undo
    caret = *d.insert_text(caret, "x", {});
    d.ensure_nonempty();
    benchmark::DoNotOptimize(undo);
  }
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

void BM_CopyDocument(benchmark::State& state) {
  const Document& d = big_document();
  for (auto _ : state) {
    Document c = d;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_CopyDocument)->Unit(benchmark::kMicrosecond);

void BM_DeleteRange5000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Document d = big_document();
    state.ResumeTiming();
    auto r = d.delete_range(Pos::body(100, 5), Pos::body(5200, 3));
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    d = Document();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteRange5000)->Unit(benchmark::kMillisecond);

StyleSheet sheet_of_300() {
  StyleSheet sh = StyleSheet::builtin();
  for (int i = 0; sh.styles.size() < 300; ++i) {
    Style s;
    s.id = "User" + std::to_string(i);
    s.name = "User style " + std::to_string(i);
    s.kind = i % 3 == 0 ? StyleKind::character : StyleKind::paragraph;
    s.basedOn = i % 3 == 0 ? std::string("DefaultParagraphFont") : i < 3 ? "Normal" : "User" + std::to_string(i - 1);
    if (i % 3 == 0) s.basedOn = i >= 3 ? "User" + std::to_string(i - 3) : "DefaultParagraphFont";
    s.chr.size = float(9 + i % 5);
    if (i % 2) s.chr.italic = true;
    s.para.spaceAfter = float(i % 7);
    sh.styles.push_back(std::move(s));
  }
  return sh;
}

void BM_ResolveRuns100k(benchmark::State& state) {
  StyleSheet sh = sheet_of_300();
  std::mt19937 rng(3);
  std::vector<std::pair<std::optional<std::string>, CharProps>> runs;
  for (int i = 0; i < 100000; ++i) {
    CharProps c;
    if (rng() % 4 == 0) c.style = "User" + std::to_string((rng() % 60) * 3);
    if (rng() % 3 == 0) c.bold = true;
    std::optional<std::string> ps = "User" + std::to_string(rng() % 200);
    runs.emplace_back(std::move(ps), std::move(c));
  }
  for (auto _ : state) {
    StyleResolver r(sh);
    float sum = 0;
    for (const auto& [ps, c] : runs) sum += r.resolve_char_in(ps, nullptr, c).size;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ResolveRuns100k)->Unit(benchmark::kMillisecond);

void BM_WordCount(benchmark::State& state) {
  const Document& d = big_document();
  for (auto _ : state) {
    auto n = d.story_word_count(StoryRef::body());
    benchmark::DoNotOptimize(n);
  }
  state.counters["words"] = double(d.story_word_count(StoryRef::body()));
}
BENCHMARK(BM_WordCount)->Unit(benchmark::kMillisecond);

}  // namespace
