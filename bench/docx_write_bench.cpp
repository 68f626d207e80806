// The Word writer: a 300-page bilingual report with notes, comments and
// revisions; a table of 32,767 rows; a round trip of one chart copied
// 1,000 times. Peak heap use during a write is counted by the allocation
// hooks below and reported next to the size of the written package.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "doc/document.h"
#include "docx/read.h"
#include "docx/write.h"

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void note_alloc(void* p) {
  if (!p) return;
  int64_t now =
      g_live.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) + static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  note_alloc(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (p) g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

using namespace folimo;

const char* kEnglish =
    "The committee reviewed the quarterly figures and agreed that the regional offices should report their results "
    "in both languages, so that every reader can follow the argument without a translator at hand. ";
const char* kArabic =
    "\xD8\xB1\xD8\xA7\xD8\xAC\xD8\xB9\xD8\xAA \xD8\xA7\xD9\x84\xD9\x84\xD8\xAC\xD9\x86\xD8\xA9 "
    "\xD8\xA7\xD9\x84\xD8\xA3\xD8\xB1\xD9\x82\xD8\xA7\xD9\x85 \xD8\xA7\xD9\x84\xD9\x81\xD8\xB5\xD9\x84\xD9\x8A\xD8\xA9 "
    "\xD9\x88\xD8\xA7\xD8\xAA\xD9\x81\xD9\x82\xD8\xAA \xD8\xB9\xD9\x84\xD9\x89 \xD8\xA3\xD9\x86 "
    "\xD8\xAA\xD9\x82\xD8\xAF\xD9\x85 \xD8\xA7\xD9\x84\xD9\x85\xD9\x83\xD8\xA7\xD8\xAA\xD8\xA8 "
    "\xD8\xAA\xD9\x82\xD8\xA7\xD8\xB1\xD9\x8A\xD8\xB1\xD9\x87\xD8\xA7 "
    "\xD8\xA8\xD8\xA7\xD9\x84\xD9\x84\xD8\xBA\xD8\xAA\xD9\x8A\xD9\x86. ";

// About ten paragraphs of some 60 words each make a page.
doc::Document report(size_t pages) {
  doc::Document d = doc::Document::make();
  d.body.clear();
  d.revisions.push_back({doc::RevisionKind::insert, "Ann", "2024-01-02T00:00:00Z", std::nullopt});
  d.revisions.push_back({doc::RevisionKind::delete_, "Bob", "2024-01-03T00:00:00Z", std::nullopt});
  doc::CharProps rtl;
  rtl.rtl = true;
  rtl.fontCs = "Amiri";
  rtl.langBidi = "ar-SA";
  for (size_t i = 0; i < pages * 10; ++i) {
    const bool arabic = i % 2 == 1;
    std::string text;
    for (int k = 0; k < 3; ++k) text += arabic ? kArabic : kEnglish;
    doc::Paragraph p = doc::Paragraph::with_text(text, arabic ? rtl : doc::CharProps{});
    if (arabic) p.props.bidi = true;
    if (i % 7 == 0) {
      doc::CharProps ins = p.runs[0].props;
      ins.ins = 0;
      (void)p.insert_text(p.text.size(), "added later ", ins);
    }
    if (i % 11 == 0) {
      doc::CharProps del = p.runs[0].props;
      del.del = 1;
      (void)p.insert_text(0, "removed ", del);
    }
    if (i % 5 == 0) {
      uint32_t note = d.add_part(doc::PartKind::footnote,
                                 {doc::para_block(doc::Paragraph::with_text("A note on the figures.", {}))});
      (void)p.insert_object(p.text.size(), doc::InlineObject{doc::obj::NoteRef{doc::NoteKind::footnote, note, ""}}, {});
    }
    if (i % 20 == 0) {
      uint32_t id = static_cast<uint32_t>(d.comments.size());
      doc::Comment c;
      c.author = "Reviewer";
      c.date = "2024-05-01T10:00:00Z";
      c.part = d.add_part(doc::PartKind::comment,
                          {doc::para_block(doc::Paragraph::with_text("Please check this paragraph.", {}))});
      d.comments[id] = c;
      (void)p.insert_object(0, doc::InlineObject{doc::obj::CommentStart{id}}, {});
      (void)p.insert_object(p.text.size(), doc::InlineObject{doc::obj::CommentEnd{id}}, {});
    }
    d.body.push_back(doc::para_block(std::move(p)));
  }
  return d;
}

doc::Document long_table(size_t rows) {
  doc::Document d = doc::Document::make();
  doc::Table t = doc::Table::make(rows, 3, 450);
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < 3; ++c)
      t.rows[r].cells[c].blocks = {
          doc::para_block(doc::Paragraph::with_text("row " + std::to_string(r) + " cell " + std::to_string(c), {}))};
  d.body.insert(d.body.begin(), doc::BlockRef(doc::Block{std::move(t)}));
  return d;
}

void run_write(benchmark::State& state, const doc::Document& d) {
  int64_t size = 0, peak = 0;
  for (auto _ : state) {
    int64_t before = g_live.load();
    g_peak.store(before);
    auto bytes = docx::write::write_as(d, docx::Flavor::Document);
    peak = std::max(peak, g_peak.load() - before);
    size = bytes ? static_cast<int64_t>(bytes->size()) : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["package_bytes"] = static_cast<double>(size);
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
  // The unzipped size of the written parts, the measure the peak is held to.
  int64_t parts = 0;
  if (auto p = docx::write::write_parts(d, docx::Flavor::Document))
    for (const auto& [name, bytes] : *p) parts += static_cast<int64_t>(bytes.size());
  state.counters["parts_bytes"] = static_cast<double>(parts);
}

void BM_WriteBilingualReport300Pages(benchmark::State& state) {
  static const doc::Document d = report(300);
  run_write(state, d);
  state.counters["paragraphs"] = static_cast<double>(d.body.size());
}
BENCHMARK(BM_WriteBilingualReport300Pages)->Unit(benchmark::kMillisecond);

void BM_WriteTable32767Rows(benchmark::State& state) {
  static const doc::Document d = long_table(doc::kMaxRows);
  run_write(state, d);
}
BENCHMARK(BM_WriteTable32767Rows)->Unit(benchmark::kMillisecond);

// One chart kept from a source file, copied 1,000 times, written and read
// back: the copies share the chart part once the copy budget is spent.
doc::Document kept_charts(size_t copies) {
  doc::Document d = doc::Document::from_text("charts");
  std::string chart = "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">";
  chart.append(200'000, ' ');
  chart += "</c:chartSpace>";
  d.passthrough["word/charts/chart1.xml"] = std::make_shared<const doc::Bytes>(chart.begin(), chart.end());
  std::string manifest =
      "P\tword/charts/chart1.xml\tapplication/vnd.openxmlformats-officedocument.drawingml.chart+xml\n";
  d.passthrough["folimo:embedded.parts"] = std::make_shared<const doc::Bytes>(manifest.begin(), manifest.end());
  doc::Embedded e;
  e.xml =
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
      "r:id=\"rId7\"/></a:graphicData></a:graphic>";
  e.refs.push_back({"rId7", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart",
                    "word/charts/chart1.xml", false});
  doc::Graphic g;
  g.w = 300;
  g.h = 200;
  g.source = base::Shared<doc::Embedded>(e);
  doc::obj::Graphic o;
  o.w = 300;
  o.h = 200;
  o.graphic = base::Shared<doc::Graphic>(g);
  doc::Paragraph p;
  for (size_t i = 0; i < copies; ++i) (void)p.insert_object(p.text.size(), doc::InlineObject{o}, {});
  d.body.insert(d.body.begin(), doc::para_block(std::move(p)));
  return d;
}

void BM_RoundTripChartCopied1000Times(benchmark::State& state) {
  static const doc::Document d = kept_charts(1000);
  int64_t size = 0;
  for (auto _ : state) {
    auto bytes = docx::write::write_as(d, docx::Flavor::Document);
    size = bytes ? static_cast<int64_t>(bytes->size()) : 0;
    auto back = docx::read::read(bytes.value_or(""));
    benchmark::DoNotOptimize(back);
  }
  state.counters["package_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_RoundTripChartCopied1000Times)->Unit(benchmark::kMillisecond);

}  // namespace
