// The document JSON codec on a generated document of the size of a 300-page
// book: paragraphs with formatted runs, and a media store of ten 1 MB pictures.
// The records here stand in for the model's own; their shape (sparse
// optional fields, tagged blocks, byte arrays) is what the codec serves.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "json/codec.h"

namespace bench {

using namespace folimo::json;

struct Props {
  std::optional<std::string> font;
  std::optional<float> size;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<uint32_t> ins;
};
constexpr FieldInfo<Props> kPropsFields[] = {
    field<&Props::font, When::Present>("font"), field<&Props::size, When::Present>("size"),
    field<&Props::bold, When::Present>("bold"), field<&Props::italic, When::Present>("italic"),
    field<&Props::ins, When::Present>("ins"),
};
RecordInfo<Props> json_record(const Props*) { return {"Props", kPropsFields}; }

struct Run {
  uint64_t len = 0;
  Props props;
};
bool props_set(const Run& r) { return r.props.font || r.props.size || r.props.bold || r.props.italic || r.props.ins; }
constexpr FieldInfo<Run> kRunFields[] = {
    field<&Run::len>("len", Need::Required),
    field_if<&Run::props, &props_set>("props"),
};
RecordInfo<Run> json_record(const Run*) { return {"Run", kRunFields}; }

struct Para {
  std::string text;
  std::vector<Run> runs;
};
constexpr FieldInfo<Para> kParaFields[] = {
    field<&Para::text>("text", Need::Required),
    field<&Para::runs>("runs", Need::Required),
};
RecordInfo<Para> json_record(const Para*) { return {"Paragraph", kParaFields}; }

struct Table {
  std::vector<float> grid;
};
constexpr FieldInfo<Table> kTableFields[] = {field<&Table::grid>("grid", Need::Required)};
RecordInfo<Table> json_record(const Table*) { return {"Table", kTableFields}; }

using Block = std::variant<Para, Table>;
constexpr std::string_view kBlockNames[] = {"para", "table"};
TaggedInfo json_tagged(const Block*) { return {"kind", "Block", kBlockNames}; }

struct Doc {
  std::vector<folimo::base::Shared<Block>> body;
  std::map<std::string, std::vector<uint8_t>> media;
};
constexpr FieldInfo<Doc> kDocFields[] = {
    field<&Doc::body>("body"),
    field<&Doc::media, When::NotEmpty>("media"),
};
RecordInfo<Doc> json_record(const Doc*) { return {"Document", kDocFields}; }

// About 300 pages: 12,000 paragraphs of ~300 bytes, English and Arabic, each
// with three runs.
Doc make_doc(int pictures) {
  Doc d;
  std::mt19937 rng(7);
  const std::string en = "The quick brown fox jumps over the lazy dog. ";
  const std::string ar =
      "\xd9\x83\xd8\xaa\xd8\xa8 \xd8\xa7\xd9\x84\xd8\xb7\xd8\xa7\xd9\x84\xd8\xa8 "
      "\xd8\xa7\xd9\x84\xd8\xaf\xd8\xb1\xd8\xb3. ";
  for (int i = 0; i < 12000; ++i) {
    Para p;
    for (int k = 0; k < 4; ++k) p.text += (i + k) % 3 ? en : ar;
    const uint64_t third = p.text.size() / 3;
    Props bold;
    bold.bold = true;
    Props sized;
    sized.font = "Amiri";
    sized.size = 13.5f;
    p.runs = {{third, {}}, {third, bold}, {p.text.size() - 2 * third, sized}};
    d.body.push_back(Block{std::move(p)});
  }
  for (int k = 0; k < pictures; ++k) {
    std::vector<uint8_t> bytes(1 << 20);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    d.media["image" + std::to_string(k + 1) + ".png"] = std::move(bytes);
  }
  return d;
}

const Doc& text_doc() {
  static const Doc* d = new Doc(make_doc(0));
  return *d;
}
const Doc& picture_doc() {
  static const Doc* d = new Doc(make_doc(10));
  return *d;
}

void write(benchmark::State& state, const Doc& d, Layout layout) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = to_text(d, layout);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void read(benchmark::State& state, const Doc& d, Layout layout) {
  const std::string text = to_text(d, layout);
  for (auto _ : state) {
    auto back = from_text<Doc>(text);
    if (!back) state.SkipWithError(back.error().message().c_str());
    benchmark::DoNotOptimize(back);
  }
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_WriteTextPretty(benchmark::State& s) { write(s, text_doc(), Layout::Pretty); }
void BM_WriteTextCompact(benchmark::State& s) { write(s, text_doc(), Layout::Compact); }
void BM_ReadTextPretty(benchmark::State& s) { read(s, text_doc(), Layout::Pretty); }
void BM_ReadTextCompact(benchmark::State& s) { read(s, text_doc(), Layout::Compact); }
void BM_WritePicturesPretty(benchmark::State& s) { write(s, picture_doc(), Layout::Pretty); }
void BM_WritePicturesCompact(benchmark::State& s) { write(s, picture_doc(), Layout::Compact); }
void BM_ReadPicturesPretty(benchmark::State& s) { read(s, picture_doc(), Layout::Pretty); }
void BM_ReadPicturesCompact(benchmark::State& s) { read(s, picture_doc(), Layout::Compact); }

BENCHMARK(BM_WriteTextPretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTextCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTextPretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTextCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePicturesPretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePicturesCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPicturesPretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPicturesCompact)->Unit(benchmark::kMillisecond);

}  // namespace bench
