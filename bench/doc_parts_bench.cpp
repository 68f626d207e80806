#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "doc/document.h"
#include "doc/fragment.h"

namespace {

using namespace folimo::doc;

// 1,000 paragraphs of text, each showing its own text box of two paragraphs.
Document boxed_document() {
  Document d = Document::make();
  d.body.clear();
  for (uint32_t i = 0; i < 1000; ++i) {
    Blocks box{para_block(Paragraph::with_text("Inside the box " + std::to_string(i), {})),
               para_block(Paragraph::with_text("A second line of the box", {}))};
    uint32_t n = d.add_part(PartKind::textBox, std::move(box));
    Paragraph p = Paragraph::with_text("Paragraph " + std::to_string(i) + " with some ordinary words in it. ", {});
    obj::Shape s;
    s.kind = ShapeKind::textBox;
    s.story = n;
    s.w = 120;
    s.h = 60;
    (void)p.insert_object(p.text.size(), InlineObject{s}, {});
    d.body.push_back(para_block(std::move(p)));
  }
  return d;
}

void BM_CopyPaste1000ParagraphsWithTextBoxes(benchmark::State& state) {
  const Document base = boxed_document();
  for (auto _ : state) {
    Document d = base;
    Fragment f = d.copy_range(d.start_of(StoryRef::body()), d.end_of(StoryRef::body()));
    auto at = d.insert_fragment(d.end_of(StoryRef::body()), f);
    benchmark::DoNotOptimize(at);
    if (d.parts.size() != 2000) state.SkipWithError("text boxes were not copied");
  }
}
BENCHMARK(BM_CopyPaste1000ParagraphsWithTextBoxes)->Unit(benchmark::kMillisecond);

// 200 distinct pictures of 2 MB each, stored one after the other, then one of them again.
void BM_Store200PicturesOf2MB(benchmark::State& state) {
  std::mt19937 rng(7);
  std::vector<Bytes> pictures(200, Bytes(2 << 20));
  for (auto& p : pictures) {
    // A shared header, as pictures of one format have, and random content.
    for (size_t i = 0; i < p.size(); ++i) p[i] = i < 64 ? uint8_t(i) : uint8_t(rng());
  }
  for (auto _ : state) {
    state.PauseTiming();
    Document d = Document::make();
    auto copies = pictures;
    state.ResumeTiming();
    for (auto& p : copies) benchmark::DoNotOptimize(d.add_media(std::move(p), "png"));
    benchmark::DoNotOptimize(d.add_media(pictures[100], "png"));
    if (d.media.size() != 200) state.SkipWithError("pictures were not stored once each");
  }
}
BENCHMARK(BM_Store200PicturesOf2MB)->Unit(benchmark::kMillisecond);

}  // namespace
