// PDF export: a 200-page tagged document of English and Arabic lines, each
// page's display items drawn through the exporter into the PDF writer, with
// fonts subset and embedded (content compression on, compact off).

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>

#include "bench_text.h"
#include "fonts/shape.h"
#include "layout/snapshot.h"
#include "pdf/export.h"

namespace {

using namespace folimo;
using layout::display::Draw;

fonts::Face load(const char* path, const char* family) {
  std::ifstream in(path, std::ios::binary);
  auto bytes =
      std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return fonts::make_face(bytes, 0, family, "Regular", "", {});
}

// A glyph run of one direction of a line, with per-glyph clusters.
Draw::Glyphs run(const fonts::Face& face, const std::string& text, bool rtl, float x, float y, float size) {
  auto sg = fonts::shape_run(*face, text, {}, fonts::identity_hook, rtl);
  Draw::Glyphs g{.face = fonts::FaceRef::of(face)};
  g.text = text;
  g.size = size;
  double k = size / face->units_per_em, total = 0;
  for (const auto& s : sg) total += s.x_advance * k;
  double pen = rtl ? x + total : x;
  for (size_t i = 0; i < sg.size(); ++i) {
    double adv = sg[i].x_advance * k;
    if (rtl) pen -= adv;
    g.glyphs.push_back({sg[i].glyph_id, static_cast<float>(pen + sg[i].x_offset * k), y});
    if (!rtl) pen += adv;
    size_t end = text.size();
    for (const auto& o : sg)
      if (o.cluster > sg[i].cluster && o.cluster < end) end = o.cluster;
    g.glyph_text.push_back({sg[i].cluster, end});
  }
  return g;
}

struct Doc {
  std::vector<std::vector<Draw>> pages;  // one list of runs per page
};

Doc make_doc(size_t pages) {
  auto latin = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans");
  auto arabic = load("/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", "Amiri");
  std::mt19937 rng(7);
  static const char* en[] = {"The quick brown fox jumps over the lazy dog",
                             "A writer edits the draft chapter by chapter",
                             "Pages of text flow from one column to the next"};
  static const char* ar[] = {"كتب الكاتب النص في الكتاب", "مرحبا بالعالم من صفحة إلى صفحة", "القلم والكتاب والنص"};
  Doc d;
  for (size_t p = 0; p < pages; ++p) {
    std::vector<Draw> items;
    for (int line = 0; line < 40; ++line) {
      float y = 72 + line * 16.0f;
      if (line % 2 == 0)
        items.push_back(run(latin, en[rng() % 3], false, 72, y, 11));
      else
        items.push_back(run(arabic, ar[rng() % 3], true, 300, y, 12));
    }
    d.pages.push_back(std::move(items));
  }
  return d;
}

void BM_TaggedBilingual200Pages(benchmark::State& state) {
  static Doc doc = make_doc(200);
  auto document = doc::Document::make();
  size_t bytes = 0;
  for (auto _ : state) {
    pdf::writer::Document w(pdf::writer::Settings{.compress = true, .tagged = true});
    pdf::PdfOptions options;
    options.tagged = true;
    options.compress = true;
    std::set<uint32_t> outline_set;
    pdf::Exporter ex(w, document, nullptr, options, outline_set);
    w.set_metadata(pdf::metadata(document, options));
    pdf::writer::TagTree tree;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
      auto& s = w.start_page(612, 792);
      ex.page_index = static_cast<uint32_t>(p);
      for (const auto& item : doc.pages[p]) {
        uint32_t mcid = s.begin_span();
        ex.draw(s, item);
        s.end_marked();
        pdf::TagEntry para{"P", {}, {}, {}, {}};
        para.kids.push_back(pdf::TagEntry{"", {}, {}, pdf::TagEntry::Content{static_cast<uint32_t>(p), mcid}, {}});
        tree.roots.push_back(std::move(para));
      }
      w.finish_page({});
    }
    w.set_tag_tree(std::move(tree));
    auto out = w.finish();
    if (!out) state.SkipWithError(out.error().message.c_str());
    bytes = out ? out->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TaggedBilingual200Pages)->Unit(benchmark::kMillisecond);

// A document of English and Arabic paragraphs laid out for print, and the
// first 200 of its pages.
struct LaidOut {
  doc::Document doc;
  std::shared_ptr<const layout::DocLayout> layout;
  std::vector<uint32_t> pages;
};

const LaidOut& laid_out() {
  static LaidOut l = [] {
    std::mt19937 rng(11);
    std::string text;
    for (int i = 0; i < 1800; ++i) text += bench_text::sentence(rng, 40 + rng() % 40) + "\n";
    LaidOut out{doc::Document::from_text(text), nullptr, {}};
    for (uint32_t i = 0; i < 1800; i += 60)
      (*out.doc.para_mut(doc::StoryRef::body(), doc::Path::top(i)))->props.outlineLevel = static_cast<uint8_t>(i % 3);
    layout::LayoutCache cache;
    out.layout = layout::layout_snapshot(out.doc, cache, layout::LayoutOptions{});
    for (uint32_t p = 0; p < 200 && p < out.layout->pages.size(); ++p) out.pages.push_back(p);
    return out;
  }();
  return l;
}

// The export of 200 laid-out pages: page display, drawing, fonts, tags, outline.
void BM_ExportLayout200Pages(benchmark::State& state) {
  const auto& l = laid_out();
  pdf::PdfOptions options;
  options.tagged = true;
  options.compress = true;
  options.pages = l.pages;
  size_t bytes = 0;
  for (auto _ : state) {
    auto out = pdf::export_layout(l.doc, *l.layout, options);
    if (!out) state.SkipWithError(out.error().message().c_str());
    bytes = out ? out->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["pages"] = static_cast<double>(l.pages.size());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportLayout200Pages)->Unit(benchmark::kMillisecond);

}  // namespace
