// Reading Word documents: the stages of one read (unzip, then the parts and
// the body) for a file named by FOLIMO_DOCX, and a generated 300-page
// bilingual report with notes, comments and revisions. Each also reports the
// heap peak of one read against the size of the package's unzipped XML.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "docx/package.h"
#include "docx/read.h"

// Heap accounting: the program's malloc family (used by operator new, expat
// and libzip alike) counts the bytes it holds and their peak.
namespace heap {
std::atomic<size_t> live{0};
std::atomic<size_t> peak{0};

void add(void* p) {
  if (!p) return;
  size_t now = live.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  size_t top = peak.load(std::memory_order_relaxed);
  while (now > top && !peak.compare_exchange_weak(top, now, std::memory_order_relaxed)) {
  }
}
void sub(void* p) {
  if (p) live.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}
}  // namespace heap

extern "C" {
void* __libc_malloc(size_t n);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t n);
void* __libc_memalign(size_t align, size_t n);
void __libc_free(void* p);

void* malloc(size_t n) noexcept {
  void* p = __libc_malloc(n);
  heap::add(p);
  return p;
}
void* calloc(size_t n, size_t size) noexcept {
  void* p = __libc_calloc(n, size);
  heap::add(p);
  return p;
}
void* realloc(void* p, size_t n) noexcept {
  size_t old = p ? malloc_usable_size(p) : 0;
  void* q = __libc_realloc(p, n);
  if (q || n == 0) {
    heap::live.fetch_sub(old, std::memory_order_relaxed);
    heap::add(q);
  }
  return q;
}
void free(void* p) noexcept {
  heap::sub(p);
  __libc_free(p);
}
void* memalign(size_t align, size_t n) noexcept {
  void* p = __libc_memalign(align, n);
  heap::add(p);
  return p;
}
void* aligned_alloc(size_t align, size_t n) noexcept { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) noexcept {
  void* p = memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}

namespace {

using folimo::docx::package::Package;

// Bytes of the package's XML parts (and relationship parts) once unzipped.
size_t unzipped_xml(const Package& pkg) {
  size_t total = 0;
  for (const auto& [name, bytes] : pkg.parts()) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.ends_with(".xml") || lower.ends_with(".rels")) total += bytes.size();
  }
  return total;
}

// The heap peak of one whole read (unzip and reading, the document held at
// the end included) above what was held before it.
size_t read_peak(const std::string& bytes) {
  size_t base = heap::live.load();
  heap::peak.store(base);
  {
    auto pkg = Package::open(bytes);
    if (!pkg) return 0;
    auto doc = folimo::docx::read::read_opened(std::move(*pkg));
    benchmark::DoNotOptimize(doc);
  }
  return heap::peak.load() - base;
}

const char* kNs = R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
                  R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string part(const char* root, const std::string& inner) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><") + root + kNs + ">" + inner +
         "</" + root + ">";
}

// About ten paragraphs a page: 3,000 paragraphs alternating English and
// Arabic, a footnote every tenth, a comment every twentieth, an insertion and
// a deletion every fifth.
std::string report() {
  std::string body, notes, comments;
  notes += R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)";
  for (int i = 0; i < 3000; ++i) {
    bool ar = i % 2;
    std::string text = ar ? "هذا تقرير ثنائي اللغة يختبر سرعة فتح المستندات الطويلة ذات الحواشي والتعليقات والمراجعات."
                          : "This bilingual report measures how fast long documents with notes, comments and "
                            "revisions open in the editor.";
    body += "<w:p><w:pPr>";
    body += ar ? "<w:bidi/><w:jc w:val=\"right\"/>" : "<w:jc w:val=\"both\"/>";
    body += "<w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr>";
    if (i % 20 == 0) body += "<w:commentRangeStart w:id=\"" + std::to_string(i) + "\"/>";
    body += "<w:r><w:rPr><w:rFonts w:ascii=\"Calibri\" w:cs=\"Arial\"/>";
    body += ar ? "<w:rtl/><w:sz w:val=\"24\"/><w:szCs w:val=\"28\"/>" : "<w:sz w:val=\"22\"/>";
    body += "</w:rPr><w:t xml:space=\"preserve\">" + text + " </w:t></w:r>";
    if (i % 5 == 0)
      body +=
          "<w:ins w:id=\"" + std::to_string(i) +
          "\" w:author=\"Editor\" w:date=\"2026-01-01T00:00:00Z\"><w:r><w:t>added </w:t></w:r></w:ins>"
          "<w:del w:id=\"" +
          std::to_string(i + 100000) +
          "\" w:author=\"Editor\" w:date=\"2026-01-01T00:00:00Z\"><w:r><w:delText>removed</w:delText></w:r></w:del>";
    if (i % 10 == 0) {
      body += "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\"" +
              std::to_string(i + 1) + "\"/></w:r>";
      notes += "<w:footnote w:id=\"" + std::to_string(i + 1) +
               "\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> A note on the "
               "text.</w:t></w:r></w:p></w:footnote>";
    }
    if (i % 20 == 0) {
      body += "<w:commentRangeEnd w:id=\"" + std::to_string(i) + "\"/><w:r><w:commentReference w:id=\"" +
              std::to_string(i) + "\"/></w:r>";
      comments += "<w:comment w:id=\"" + std::to_string(i) +
                  "\" w:author=\"Reviewer\" w:date=\"2026-01-01T00:00:00Z\"><w:p><w:r><w:t>Check "
                  "this.</w:t></w:r></w:p></w:comment>";
    }
    body += "</w:p>";
  }
  body +=
      R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>)";
  std::vector<std::pair<std::string, std::string>> entries = {
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>)"},
      {"_rels/.rels",
       R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)"},
      {"word/document.xml", part("w:document", "<w:body>" + body + "</w:body>")},
      {"word/footnotes.xml", part("w:footnotes", notes)},
      {"word/comments.xml", part("w:comments", comments)},
      {"word/_rels/document.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           kRel +
           "footnotes\" Target=\"footnotes.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"" +
           kRel + "comments\" Target=\"comments.xml\"/></Relationships>"}};
  return folimo::docx::package::zip_entries(entries).value_or("");
}

void stages(benchmark::State& state, const std::string& bytes) {
  if (bytes.empty()) {
    state.SkipWithError("no document");
    return;
  }
  double unzip = 0, read = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    auto pkg = Package::open(bytes);
    auto t1 = std::chrono::steady_clock::now();
    if (!pkg) {
      state.SkipWithError(pkg.error().message().c_str());
      return;
    }
    auto doc = folimo::docx::read::read_opened(std::move(*pkg));
    auto t2 = std::chrono::steady_clock::now();
    if (!doc) {
      state.SkipWithError(doc.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(doc->body.size());
    unzip += std::chrono::duration<double, std::milli>(t1 - t0).count();
    read += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["unzip_ms"] = unzip / n;
  state.counters["read_ms"] = read / n;
  state.counters["bytes"] = static_cast<double>(bytes.size());
  if (auto pkg = Package::open(bytes)) {
    auto xml = static_cast<double>(unzipped_xml(*pkg));
    auto peak = static_cast<double>(read_peak(bytes));
    state.counters["xml_mb"] = xml / 1e6;
    state.counters["peak_mb"] = peak / 1e6;
    // The target: under ten times the unzipped XML.
    state.counters["peak_per_xml"] = xml > 0 ? peak / xml : 0;
  }
}

void BM_ReadReport(benchmark::State& state) {
  static const std::string bytes = report();
  stages(state, bytes);
}
BENCHMARK(BM_ReadReport)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state) {
  const char* path = std::getenv("FOLIMO_DOCX");
  if (!path) {
    state.SkipWithError("set FOLIMO_DOCX to a .docx path");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  stages(state, ss.str());
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

}  // namespace
