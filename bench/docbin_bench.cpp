// Word 97-2003 reading: a 300-page document and a 50 MB document encrypted
// with RC4 CryptoAPI, both built in code. "read_peak_mb" is how far the
// resident set rose above what the input already held while reading.
#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <string>

#include "docbin/crypt.h"
#include "docbin/read.h"
#include "docbin/tests/fixture.h"

namespace {

using folimo::docbin::test::DocFixture;
using folimo::docbin::test::sprm;

// The resident-set high-water mark, and its reset (Linux: "5" to clear_refs),
// so that a run's peak is measured apart from building its input.
double status_mb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
  return 0;
}
double peak_rss_mb() { return status_mb("VmHWM:"); }
double rss_mb() { return status_mb("VmRSS:"); }
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// About 3,000 characters a page in paragraphs of 300 with a bold word and a
// style change every other paragraph.
DocFixture pages(size_t n) {
  DocFixture f;
  std::u16string para;
  for (int i = 0; i < 49; ++i) para += u"lorem ";
  para += u"ipsum\r";
  for (size_t i = 0; i < n * 10; ++i) {
    uint32_t at = static_cast<uint32_t>(f.text.size());
    f.text += para;
    f.chpx.emplace_back(at, at + 5, sprm(0x0835, {1}));
    f.papx[at + static_cast<uint32_t>(para.size()) - 1] = {0, i % 2 ? sprm(0x2461, {3}) : std::string()};
  }
  return f;
}

void BM_Open300Pages(benchmark::State& state) {
  std::string file = pages(300).build();
  reset_peak();
  double before = rss_mb();
  for (auto _ : state) {
    auto d = folimo::docbin::read_with_password(file, std::nullopt);
    if (!d) state.SkipWithError(d.error().message().c_str());
    benchmark::DoNotOptimize(d);
  }
  state.counters["file_mb"] = file.size() / 1048576.0;
  state.counters["read_peak_mb"] = peak_rss_mb() - before;
}
BENCHMARK(BM_Open300Pages)->Unit(benchmark::kMillisecond);

std::string encrypted(size_t bytes) {
  using namespace folimo::docbin;
  DocFixture f;
  std::u16string para(299, u'x');
  para += u"\r";
  while (f.text.size() * 2 < bytes) f.text += para;
  f.reserve = 128;
  auto s = f.streams();
  std::string salt = "0123456789abcdef", verifier = "fedcba9876543210";
  auto h0 = crypt::sha1({salt, crypt::utf16le("pw", 255)});
  crypt::Cipher c{crypt::Cipher::CryptoApi{h0, 16}, 104};
  auto vh = crypt::sha1({verifier});
  std::string enc = verifier + std::string(reinterpret_cast<const char*>(vh.data()), 20);
  crypt::Rc4 rc(c.block_key(0));
  rc.apply(enc.data(), enc.size());
  std::string h;
  bytes::put16(h, 4), bytes::put16(h, 2), bytes::put32(h, 0x04), bytes::put32(h, 32);
  for (uint32_t v : {0x04u, 0u, 0x6801u, 0x8004u, 128u, 1u, 0u, 0u}) bytes::put32(h, v);
  bytes::put32(h, 16);
  h += salt + enc.substr(0, 16);
  bytes::put32(h, 20);
  h += enc.substr(16);
  auto& t = s["/1Table"];
  t.replace(0, h.size(), h);
  auto& w = s["/WordDocument"];
  w[0x0B] = static_cast<char>(w[0x0B] | 0x01);
  c.decrypt(w, 68);
  c.decrypt(t, 104);
  return DocFixture::pack(s);
}

void BM_OpenEncrypted50MB(benchmark::State& state) {
  std::string file = encrypted(50u << 20);
  reset_peak();
  double before = rss_mb();
  for (auto _ : state) {
    auto d = folimo::docbin::read_with_password(file, "pw");
    if (!d) state.SkipWithError(d.error().message().c_str());
    benchmark::DoNotOptimize(d);
  }
  state.counters["file_mb"] = file.size() / 1048576.0;
  state.counters["read_peak_mb"] = peak_rss_mb() - before;
}
BENCHMARK(BM_OpenEncrypted50MB)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
