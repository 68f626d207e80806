#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_flow.h"
#include "formats/model.h"
#include "formats/odt.h"
#include "formats/sheet.h"
#include "formats/txt.h"
#include "formats/zip.h"

namespace {

using namespace folimo;
using namespace folimo::formats;

// About 100 MB of mixed English and Arabic UTF-8 text in lines.
const std::string& text_utf8() {
  static const std::string s = [] {
    const std::string line =
        "The quick brown fox jumps over the lazy dog. \xD8\xA8\xD8\xB3\xD9\x85 \xD8\xA7\xD9\x84\xD9\x84\xD9\x87 "
        "\xD8\xA7\xD9\x84\xD8\xB1\xD8\xAD\xD9\x85\xD9\x86 and more words follow here.\r\n";
    std::string out;
    out.reserve(100'000'000 + line.size());
    while (out.size() < 100'000'000) out += line;
    return out;
  }();
  return s;
}

// About 100 MB of windows-1252 text (accented letters, curly quotes).
const std::string& text_1252() {
  static const std::string s = [] {
    const std::string line =
        "Caf\xE9 cr\xE8me br\xFBl\xE9\x65 \x93quoted\x94 na\xEFve fa\xE7\x61\x64\x65 r\xE9sum\xE9.\r\n";
    std::string out;
    out.reserve(100'000'000 + line.size());
    while (out.size() < 100'000'000) out += line;
    return out;
  }();
  return s;
}

void BM_DecodeUtf8_100MB(benchmark::State& state) {
  const std::string& t = text_utf8();
  for (auto _ : state) benchmark::DoNotOptimize(txt::decode(t));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_DecodeUtf8_100MB)->Unit(benchmark::kMillisecond);

void BM_Decode1252_100MB(benchmark::State& state) {
  const std::string& t = text_1252();
  for (auto _ : state) benchmark::DoNotOptimize(txt::decode(t));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_Decode1252_100MB)->Unit(benchmark::kMillisecond);

// About 1,000 pages.
const doc::Document& big_document() {
  static const doc::Document d = folimo::bench::flow_pages(1000);
  return d;
}

const std::string& big_odt() {
  static const std::string s = [] {
    auto b = odt::export_(big_document());
    return std::string(b->begin(), b->end());
  }();
  return s;
}

void BM_OdtExport1000Pages(benchmark::State& state) {
  const doc::Document& d = big_document();
  for (auto _ : state) benchmark::DoNotOptimize(odt::export_(d));
}
BENCHMARK(BM_OdtExport1000Pages)->Unit(benchmark::kMillisecond);

void BM_OdtImport1000Pages(benchmark::State& state) {
  const std::string& z = big_odt();
  for (auto _ : state) benchmark::DoNotOptimize(odt::import(z));
}
BENCHMARK(BM_OdtImport1000Pages)->Unit(benchmark::kMillisecond);

// An XLSX workbook of 100,000 rows by 20 columns: numbers, shared strings, dates.
const std::string& big_xlsx() {
  static const std::string z = [] {
    std::string sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    sheet.reserve(60'000'000);
    for (int r = 1; r <= 100'000; ++r) {
      sheet += fmt::format("<row r=\"{}\">", r);
      for (int c = 0; c < 20; ++c) {
        // Cells without references take the next column, which keeps the part within its 64 MiB.
        if (c % 4 == 0)
          sheet += fmt::format("<c t=\"s\"><v>{}</v></c>", (r + c) % 1000);
        else if (c % 4 == 1)
          sheet += fmt::format("<c s=\"1\"><v>{}</v></c>", 40000 + r % 5000);
        else
          sheet += fmt::format("<c><v>{}.{}</v></c>", r * 7 + c, c);
      }
      sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    std::string sst = "<sst>";
    for (int i = 0; i < 1000; ++i) sst += fmt::format("<si><t>name {}</t></si>", i);
    sst += "</sst>";
    std::string styles =
        "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
    std::string wb =
        "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    std::string rels =
        "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"styles.xml\"/></Relationships>";
    auto bytes = zip::write({{"xl/workbook.xml", wb, false},
                             {"xl/_rels/workbook.xml.rels", rels, false},
                             {"xl/worksheets/sheet1.xml", sheet, false},
                             {"xl/sharedStrings.xml", sst, false},
                             {"xl/styles.xml", styles, false}});
    return std::string(bytes->begin(), bytes->end());
  }();
  return z;
}

void BM_Xlsx100kBy20(benchmark::State& state) {
  const std::string& z = big_xlsx();
  for (auto _ : state) {
    auto r = sheet::read_rows(z, sheet::SheetChoice::index(0));
    if (!r || r->rows.size() != 100'000) {
      state.SkipWithError(r ? "unexpected rows" : r.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Xlsx100kBy20)->Unit(benchmark::kMillisecond);

}  // namespace
