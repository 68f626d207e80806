// The document JSON form on a generated 300-page document: 12,000 paragraphs
// of English and Arabic with a few runs each, some tables, and (for the
// picture set) ten 1 MB pictures in the media store. Pretty (into memory and
// through a sink) and compact (through a sink), written and read; "peakMB" is
// the most heap the step held at once above what was live before it, "docMB"
// the heap the document itself takes.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "bench_text.h"
#include "doc/document.h"
#include "doc/json/document_json.h"

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void note_alloc(void* p) {
  const int64_t now =
      g_live.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) + static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void* counted_new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  note_alloc(p);
  return p;
}

void counted_delete(void* p) noexcept {
  if (!p) return;
  g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}

}  // namespace

void* operator new(size_t n) { return counted_new(n); }
void* operator new[](size_t n) { return counted_new(n); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, size_t) noexcept { counted_delete(p); }

namespace {

using namespace folimo::doc;

// Restarts the peak at what is live now and returns that level.
int64_t start_peak() {
  const int64_t now = g_live.load();
  g_peak.store(now);
  return now;
}
double mb(int64_t bytes) { return static_cast<double>(bytes) / 1e6; }

constexpr size_t kParas = 12000;
constexpr size_t kTables = 40;
constexpr size_t kPictures = 10;

using bench_text::sentence;

Document make_document(bool pictures) {
  std::mt19937 rng(7);
  Document d = Document::make();
  d.body.clear();
  for (size_t i = 0; i < kParas; ++i) {
    // About 300 bytes: a 50-word paragraph with a bold run and a sized Arabic-font run.
    const std::string text = sentence(rng, 50);
    Paragraph p = Paragraph::with_text(text, {});
    // Run edges on spaces, so never inside an Arabic letter.
    const auto at = [&](size_t n) { return text.find(' ', n); };
    (void)p.format(at(10), at(40), [](CharProps& c) { c.bold = true; });
    (void)p.format(at(120), at(200), [](CharProps& c) {
      c.size = 13.5f;
      c.italic = true;
    });
    if (i % 25 == 0) p.props.style = "Heading2";
    d.body.push_back(para_block(std::move(p)));
    if (i % (kParas / kTables) == kParas / kTables / 2) {
      Table t = Table::make(4, 3, 468);
      for (auto& r : t.rows)
        for (auto& c : r.cells) c.blocks[0] = para_block(Paragraph::with_text(sentence(rng, 6), {}));
      d.body.push_back(BlockRef(Block{std::move(t)}));
    }
  }
  if (pictures) {
    for (size_t k = 0; k < kPictures; ++k) {
      Bytes bytes(1 << 20);
      for (auto& b : bytes) b = static_cast<uint8_t>(rng());
      obj::Image img;
      img.media = d.add_media(std::move(bytes), "png");
      img.w = 300;
      img.h = 200;
      Paragraph* p = d.para_mut(StoryRef::body(), Path{uint32_t(k * 1000 + 3)}).value();
      (void)p->insert_object(0, InlineObject{img}, {});
    }
  }
  d.ensure_nonempty();
  return d;
}

struct Built {
  Document doc;
  int64_t bytes = 0;
};

Built* build(bool pictures) {
  const int64_t before = g_live.load();
  auto* b = new Built{make_document(pictures), 0};
  b->bytes = g_live.load() - before;
  return b;
}
const Built& text_doc() {
  static const Built* b = build(false);
  return *b;
}
const Built& picture_doc() {
  static const Built* b = build(true);
  return *b;
}

// Counts what the compact writer hands over, as a file would take it.
struct CountingSink : folimo::json::Sink {
  size_t bytes = 0;
  std::expected<void, std::string> write(std::string_view s) override {
    bytes += s.size();
    return {};
  }
};

void report(benchmark::State& state, const Built& b, size_t text_bytes, int64_t peak) {
  state.counters["MB"] = mb(static_cast<int64_t>(text_bytes));
  state.counters["docMB"] = mb(b.bytes);
  state.counters["peakMB"] = mb(peak);
  state.counters["peak/doc"] = static_cast<double>(peak) / static_cast<double>(b.bytes);
}

void write_pretty(benchmark::State& state, const Built& b) {
  size_t size = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t base = start_peak();
    auto text = document_to_pretty(b.doc);
    if (!text) {
      state.SkipWithError(text.error().c_str());
      return;
    }
    size = text->size();
    peak = std::max(peak, g_peak.load() - base);
    benchmark::DoNotOptimize(text->data());
  }
  report(state, b, size, peak);
}

// Pretty or compact through a sink, as a file or snapshot is written.
void write_streamed(benchmark::State& state, const Built& b, bool pretty) {
  size_t size = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t base = start_peak();
    CountingSink sink;
    auto done = pretty ? write_document_pretty(b.doc, sink) : write_document_compact(b.doc, sink);
    if (!done) {
      state.SkipWithError(done.error().c_str());
      return;
    }
    size = sink.bytes;
    peak = std::max(peak, g_peak.load() - base);
  }
  report(state, b, size, peak);
}

std::string compact_text(const Document& d) {
  struct StringSink : folimo::json::Sink {
    std::string text;
    std::expected<void, std::string> write(std::string_view s) override {
      text += s;
      return {};
    }
  } sink;
  (void)write_document_compact(d, sink);
  return std::move(sink.text);
}

void read(benchmark::State& state, const Built& b, bool pretty) {
  std::string text = pretty ? document_to_pretty(b.doc).value_or("") : compact_text(b.doc);
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t base = start_peak();
    auto back = document_from_text(text);
    if (!back) {
      state.SkipWithError(back.error().message().c_str());
      return;
    }
    peak = std::max(peak, g_peak.load() - base);
    benchmark::DoNotOptimize(back);
  }
  if (auto back = document_from_text(text); !back || !(*back == b.doc)) state.SkipWithError("read back differs");
  report(state, b, text.size(), peak);
}

void BM_TextWritePretty(benchmark::State& s) { write_pretty(s, text_doc()); }
void BM_TextWritePrettySink(benchmark::State& s) { write_streamed(s, text_doc(), true); }
void BM_TextWriteCompact(benchmark::State& s) { write_streamed(s, text_doc(), false); }
void BM_TextReadPretty(benchmark::State& s) { read(s, text_doc(), true); }
void BM_TextReadCompact(benchmark::State& s) { read(s, text_doc(), false); }
void BM_PicturesWritePretty(benchmark::State& s) { write_pretty(s, picture_doc()); }
void BM_PicturesWritePrettySink(benchmark::State& s) { write_streamed(s, picture_doc(), true); }
void BM_PicturesWriteCompact(benchmark::State& s) { write_streamed(s, picture_doc(), false); }
void BM_PicturesReadPretty(benchmark::State& s) { read(s, picture_doc(), true); }
void BM_PicturesReadCompact(benchmark::State& s) { read(s, picture_doc(), false); }

BENCHMARK(BM_TextWritePretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextWritePrettySink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextWriteCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextReadPretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextReadCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturesWritePretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturesWritePrettySink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturesWriteCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturesReadPretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturesReadCompact)->Unit(benchmark::kMillisecond);

}  // namespace
