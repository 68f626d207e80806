#include <benchmark/benchmark.h>

#include <string>

#include "docx/crypt.h"
#include "docx/package.h"
#include "docx/xml.h"

namespace {

using namespace folimo::docx;

// A document part of about 50 MB: paragraphs of runs with properties,
// within the element limit.
const std::string& big_document() {
  static const std::string doc = [] {
    std::string s = "<w:document xmlns:w=\"" + std::string(xml::ns::kW) + "\"><w:body>";
    const std::string para =
        "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr>"
        "<w:t xml:space=\"preserve\">The quick brown fox jumps over the lazy dog, \xD8\xA8\xD8\xB3\xD9\x85 "
        "\xD8\xA7\xD9\x84\xD9\x84\xD9\x87 again and again. </w:t></w:r></w:p>";
    while (s.size() < 50'000'000) s += para;
    s += "</w:body></w:document>";
    return s;
  }();
  return doc;
}

const std::string& big_package() {
  static const std::string z = *package::zip_entries({{"word/document.xml", big_document()}});
  return z;
}

void BM_OpenPackage50MB(benchmark::State& state) {
  const std::string& z = big_package();
  for (auto _ : state) {
    auto p = package::Package::open(z);
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * big_document().size()));
}
BENCHMARK(BM_OpenPackage50MB)->Unit(benchmark::kMillisecond);

void BM_OpenAndParse50MB(benchmark::State& state) {
  const std::string& z = big_package();
  for (auto _ : state) {
    auto p = package::Package::open(z);
    auto root = p->xml("word/document.xml");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * big_document().size()));
}
BENCHMARK(BM_OpenAndParse50MB)->Unit(benchmark::kMillisecond);

void BM_DecryptMaxSpinCount(benchmark::State& state) {
  static const std::string enc = *crypt::encrypt_with_spin_count(big_package(), "password", crypt::kMaxSpinCount);
  for (auto _ : state) {
    auto plain = crypt::decrypt(enc, "password");
    benchmark::DoNotOptimize(plain);
  }
}
BENCHMARK(BM_DecryptMaxSpinCount)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EncryptDefaultSpinCount(benchmark::State& state) {
  for (auto _ : state) {
    auto enc = crypt::encrypt_with_spin_count(big_package(), "password", 100'000);
    benchmark::DoNotOptimize(enc);
  }
}
BENCHMARK(BM_EncryptDefaultSpinCount)->Unit(benchmark::kMillisecond);

}  // namespace
