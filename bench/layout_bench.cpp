// Paragraph layout: 5,000-word paragraphs in Latin, Arabic and mixed text
// (each under 10 ms), caret and selection queries on a right-to-left line,
// and text beside three contours. Page layout: a 300-page document of Arabic
// and English with tables, footnotes, headers and footers laid out cold
// (under 1 s) and again after a one-character edit (under 16 ms) or a new
// paragraph, a 5,000-row table, and a two-column section balanced above a
// continuous one.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench_fonts.h"

#include <filesystem>
#include <string>

#include "doc/document.h"
#include "fonts/fontdb.h"
#include "layout/para/layout.h"
#include "layout/snapshot.h"

namespace fs = std::filesystem;
using namespace folimo;

namespace {

const doc::Document& document() {
  static const doc::Document d = [] {
    bench_fonts::use_fixed_fonts();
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

// ---- Page layout ----

doc::CharProps body_chars() {
  doc::CharProps c;
  c.font = "DejaVu Sans";
  c.fontCs = "Amiri";
  c.size = 11;
  c.sizeCs = 13;
  return c;
}

doc::Paragraph sentence(size_t i) {
  static const char* const kWords[] = {"layout", "الكتابة", "pages", "العربية", "columns", "النص", "notes", "الجدول"};
  std::string text;
  for (size_t w = 0; w < 40; ++w) {
    text += kWords[(i * 7 + w * 3) % 8];
    text += ' ';
  }
  auto p = doc::Paragraph::with_text(text, body_chars());
  if (i % 3 == 1) p.props.bidi = true;
  return p;
}

doc::InlineObject field(std::string instr) {
  doc::obj::Field f;
  f.instr = std::move(instr);
  return doc::InlineObject{f};
}

doc::Table table_of(size_t rows, size_t seed) {
  auto t = doc::Table::make(rows, 3, 468);
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < 3; ++c) {
      std::string text = (r + c + seed) % 2 ? "خلية " + std::to_string(r) : "cell " + std::to_string(r);
      t.rows[r].cells[c].blocks = {doc::para_block(doc::Paragraph::with_text(text, body_chars()))};
    }
  return t;
}

// About 300 pages: paragraphs of mixed text, a table every 25 blocks, a
// footnote every 10 paragraphs, a header and a footer showing the page.
doc::Document long_document() {
  doc::Document d = document();
  d.body.clear();
  uint32_t header =
      d.add_part(doc::PartKind::header, {doc::para_block(doc::Paragraph::with_text("NuWrite", body_chars()))});
  auto foot = doc::Paragraph::with_text("Page ", body_chars());
  (void)foot.insert_object(foot.text.size(), field("PAGE"), body_chars());
  uint32_t footer = d.add_part(doc::PartKind::footer, {doc::para_block(std::move(foot))});
  d.lastSection.headers.default_ = header;
  d.lastSection.footers.default_ = footer;
  for (size_t i = 0; i < 2100; ++i) {
    if (i % 25 == 24) {
      d.body.push_back(doc::BlockRef::make(doc::Block{table_of(6, i)}));
      continue;
    }
    auto p = sentence(i);
    if (i % 10 == 3) {
      uint32_t note =
          d.add_part(doc::PartKind::footnote, {doc::para_block(doc::Paragraph::with_text("A note.", body_chars()))});
      doc::obj::NoteRef ref;
      ref.id = note;
      (void)p.insert_object(p.text.size(), doc::InlineObject{ref}, body_chars());
    }
    d.body.push_back(doc::para_block(std::move(p)));
  }
  return d;
}

const doc::Document& long_doc() {
  static const doc::Document d = long_document();
  return d;
}

void BM_ColdLayout300Pages(benchmark::State& state) {
  const doc::Document& d = long_doc();
  size_t pages = 0;
  for (auto _ : state) {
    layout::LayoutCache cache;
    auto l = layout::layout_snapshot(d, cache, {});
    pages = l->pages.size();
  }
  state.counters["pages"] = double(pages);
}

// Relayouts of the long document after `edit(document, n)`, the nth edit,
// which is not timed.
template <class Edit>
void relayout(benchmark::State& state, Edit edit) {
  doc::Document d = long_doc();
  layout::LayoutCache cache;
  layout::layout_snapshot(d, cache, {});
  size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    edit(d, i++);
    cache.hits = cache.misses = 0;
    state.ResumeTiming();
    benchmark::DoNotOptimize(layout::layout_snapshot(d, cache, {}));
  }
  state.counters["misses"] = double(cache.misses);
  state.counters["entries"] = double(cache.proof.entries.size());
  state.counters["paras"] = double(cache.paras.size());
}

// Type a character, then take it back: the text stays the same length.
void BM_RelayoutAfterOneCharacter(benchmark::State& state) {
  relayout(state, [](doc::Document& d, size_t i) {
    doc::Paragraph& p = *doc::block_mut(d.body[1000]).para();
    if (i % 2 == 0)
      (void)p.insert_text(0, "x", body_chars());
    else
      (void)p.delete_(0, 1);
  });
}

// Enter pressed and taken back: every block after it moves by one.
void BM_RelayoutAfterNewParagraph(benchmark::State& state) {
  relayout(state, [](doc::Document& d, size_t i) {
    if (i % 2 == 0)
      d.body.insert(d.body.begin() + 1000, doc::para_block(doc::Paragraph::with_text("", body_chars())));
    else
      d.body.erase(d.body.begin() + 1000);
  });
}

void BM_Table5000Rows(benchmark::State& state) {
  doc::Document d = document();
  d.body = {doc::BlockRef::make(doc::Block{table_of(5000, 0)}), doc::para_block(doc::Paragraph())};
  size_t pages = 0;
  for (auto _ : state) {
    layout::LayoutCache cache;
    pages = layout::layout_snapshot(d, cache, {})->pages.size();
  }
  state.counters["pages"] = double(pages);
}

void BM_BalancedColumns(benchmark::State& state) {
  doc::Document d = document();
  d.body.clear();
  for (size_t i = 0; i < 60; ++i) d.body.push_back(doc::para_block(sentence(i)));
  doc::SectionProps two = d.lastSection;
  two.columns.count = 2;
  doc::block_mut(d.body.back()).para()->section = two;
  d.lastSection.start = doc::SectionStart::continuous;
  d.body.push_back(doc::para_block(sentence(61)));
  layout::LayoutCache cache;
  for (auto _ : state) benchmark::DoNotOptimize(layout::layout_snapshot(d, cache, {}));
}

}  // namespace

BENCHMARK(BM_ColdLayout300Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutAfterOneCharacter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutAfterNewParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Table5000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalancedColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LatinParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArabicParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaretQueriesRtlLine);
BENCHMARK(BM_TextBesideThreeContours)->Unit(benchmark::kMillisecond);
