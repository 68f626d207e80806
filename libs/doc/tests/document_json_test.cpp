// Whole documents, settings, review records and addresses in their JSON form.

#include <gtest/gtest.h>

#include "doc/json/document_json.h"
#include "json/value.h"
#include "json_fixture.h"

using namespace folimo;
using namespace folimo::doc;
using json::from_text;
using json::Layout;
using json::to_text;
using namespace doc_json_test;

namespace {

std::string doc_error(std::string_view text) {
  auto r = document_from_text(text);
  return r ? "" : r.error().message();
}

Paragraph para(std::string text) {
  Paragraph p;
  p.runs = {{text.size(), {}}};
  p.text = std::move(text);
  return p;
}

// A document using every store: parts, comments, revisions, numbering,
// settings, sources, separators, media and kept parts, nested tables.
Document rich() {
  Document d = Document::make();
  Paragraph p = para("Hello \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 ");
  p.text += kAnchor;
  p.runs.push_back({kAnchorLen, {}});
  p.runs[0].props.bold = true;
  p.objects.push_back(InlineObject{obj::Image{"image1.png", 20, 10, "a picture", {}, {}, std::nullopt}});
  d.body.push_back(para_block(p));
  Table t = Table::make(2, 2, 144);
  Table inner = Table::make(1, 1, 36);
  t.rows[1].cells[1].blocks.push_back(base::Shared<Block>(Block{inner}));
  d.body.push_back(base::Shared<Block>(Block{t}));
  d.parts[3] = Part{PartKind::header, {para_block(para("Head"))}, {}};
  d.parts[7] =
      Part{PartKind::textBox, {para_block(para("Box"))}, TextBody{TextVert::vert, VAlign::center, 8, {}, true}};
  d.parts[8] = Part{PartKind::textBox, {para_block(para("More"))}, {}};
  d.comments[10] = Comment{"Ann", "A", "2026-01-01T00:00:00Z", std::nullopt, true, 3, "1234", std::nullopt};
  d.comments[9] = Comment{};
  d.revisions = {Revision{RevisionKind::delete_, "Bob", "", std::string("m1")}};
  d.numbering.abstracts.push_back(AbstractNum{1, "L", {Level{}}, "0A1B", std::nullopt, "multilevel"});
  d.numbering.nums.push_back(Num{1, 1, {{0, 5}}, {}});
  d.settings.zoom = Zoom{120, std::nullopt};
  d.settings.protectHash = {{"algorithmName", "SHA-512"}};
  d.settings.math = math::MathProps{};
  Source src;
  src.tag = "Doe20";
  src.title = "T";
  d.sources.push_back(src);
  d.customProps.push_back(CustomProp{"Client", "lpwstr", "X"});
  d.core.title = "Rich";
  d.footnoteSeparators.separator = Blocks{para_block(para(""))};
  d.media["image1.png"] = std::make_shared<const Bytes>(Bytes{0, 1, 2, 255});
  d.passthrough["word/glossary/document.xml"] = std::make_shared<const Bytes>(Bytes{'<', '/', '>'});
  return d;
}

}  // namespace

TEST(DocumentJson, RichDocumentRoundTrips) {
  const Document d = rich();
  const std::string pretty = document_to_pretty(d).value();
  EXPECT_EQ(pretty.back(), '}');
  EXPECT_EQ(document_from_text(pretty).value(), d);
  struct Collect : json::Sink {
    std::string got;
    std::expected<void, std::string> write(std::string_view b) override {
      got += b;
      return {};
    }
  } sink;
  ASSERT_TRUE(write_document_compact(d, sink).has_value());
  EXPECT_EQ(sink.got.find_first_of("\n "), sink.got.find(' '));  // only spaces inside strings
  EXPECT_EQ(document_from_text(sink.got).value(), d);
  // Comments come back sorted by number.
  EXPECT_LT(sink.got.find(R"("9":)"), sink.got.find(R"("10":)"));
  Collect streamed;
  ASSERT_TRUE(write_document_pretty(d, streamed).has_value());
  EXPECT_EQ(streamed.got, pretty);
}

TEST(DocumentJson, DefaultsAndStores) {
  const Document blank = document_from_text("{}").value();
  EXPECT_EQ(blank, Document::make());
  const std::string text = to_text(blank, Layout::Compact);
  EXPECT_EQ(text.find("\"media\""), std::string::npos);
  EXPECT_EQ(text.find("Separators"), std::string::npos);
  EXPECT_EQ(document_from_text(R"({"parts": {"7": {"kind": "header", "blocks": []}}})").value().parts.count(7), 1u);
  EXPECT_EQ(document_from_text(R"({"media": {}})").value().media.size(), 0u);
  NoteSeparators only;
  only.separator = Blocks{};
  EXPECT_EQ(to_text(only, Layout::Compact),
            R"({"separator":[],"continuationSeparator":null,"continuationNotice":null})");
  EXPECT_EQ(to_text(read<Part>(R"({"kind": "textBox", "blocks": []})"), Layout::Compact),
            R"({"kind":"textBox","blocks":[]})");
  for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
           {R"({"parts": {"x": {"kind": "header", "blocks": []}}})",
            "invalid value: string \"x\", expected u32 at line 1 column 12"},
           {R"({"parts": {"-1": {"kind": "header", "blocks": []}}})",
            "invalid value: string \"-1\", expected u32 at line 1 column 12"},
           {R"({"parts": {"1": {"blocks": []}}})", "missing field `kind` at line 1 column 30"},
           {R"({"media": {"a.png": [256]}})", "invalid value: integer `256`, expected u8 at line 1 column 22"},
           {R"({"media": {"a.png": [-1]}})", "invalid value: integer `-1`, expected u8 at line 1 column 22"},
           {R"({"media": {"../a.png": []}})",
            "invalid value: string \"../a.png\", expected a media name without a path at line 1 column 12"},
           {R"({"media": {"x/a.png": []}})",
            "invalid value: string \"x/a.png\", expected a media name without a path at line 1 column 12"},
           {R"({"passthrough": {"/etc/x": []}})",
            "invalid value: string \"/etc/x\", expected a package part name inside the package at line 1 column 18"},
           {R"({"passthrough": {"word\\..\\x": []}})",
            "invalid value: string \"word\\..\\x\", expected a package part name inside the package at line 1 column "
            "18"},
           {R"({"parts": {"1": {"kind": "textBox", "blocks": [], "body": {"next": 2}},)"
            R"( "2": {"kind": "textBox", "blocks": [], "body": {"next": 1}}}})",
            "the text boxes linked from part 1 form a cycle at line 1 column 133"},
       })
    EXPECT_EQ(doc_error(text), error) << text;
}

TEST(DocumentJson, DeepNestingThatTheModelAllowsReadsBack) {
  // Thirty tables nested in each other: far beyond 128 levels of JSON.
  Document d = Document::make();
  Block b{para("deep")};
  for (int i = 0; i < 30; ++i) {
    Table t = Table::make(1, 1, 72);
    t.rows[0].cells[0].blocks = {base::Shared<Block>(b)};
    b = Block{t};
  }
  d.body = {base::Shared<Block>(b)};
  const std::string text = document_to_pretty(d).value();
  EXPECT_EQ(document_from_text(text).value(), d);
  // Other values keep the general limit.
  EXPECT_EQ(from_text<Document>(text).error().msg, "recursion limit exceeded");
  // Beyond the document limit, writing refuses rather than leave text that cannot be read.
  for (int i = 0; i < 170; ++i) {
    Table t = Table::make(1, 1, 72);
    t.rows[0].cells[0].blocks = {base::Shared<Block>(b)};
    b = Block{t};
  }
  d.body = {base::Shared<Block>(b)};
  EXPECT_EQ(document_to_pretty(d).error(), "content nested more than 1023 levels deep cannot be written");
  struct Discard : json::Sink {
    std::expected<void, std::string> write(std::string_view) override { return {}; }
  } sink;
  EXPECT_EQ(write_document_pretty(d, sink).error(), "content nested more than 1023 levels deep cannot be written");
}

TEST(SettingsJson, DefaultsAndForms) {
  const Settings s = read<Settings>("{}");
  EXPECT_EQ(s, Settings{});
  EXPECT_TRUE(s.hyphenateCaps);
  const std::string text = to_text(s, Layout::Compact);
  for (const char* absent :
       {"\"math\"", "\"bibStyle\"", "\"zoom\"", "\"protectHash\"", "\"romanFonts\"", "\"footnotePr\""})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  for (const char* null :
       {R"("pageColor":null)", R"("pagePicture":null)", R"("watermark":null)", R"("protection":null)"})
    EXPECT_NE(text.find(null), std::string::npos) << null;
  EXPECT_EQ(read_error<Settings>(R"({"zoom": {"fit": "pageWidth"}})"), "missing field `percent` at line 1 column 29");
  EXPECT_NE(to_text(read<Settings>(R"({"zoom": {"percent": 120}})"), Layout::Compact)
                .find(R"("zoom":{"percent":120,"fit":null})"),
            std::string::npos);
  EXPECT_EQ(read_error<Settings>(R"({"protectHash": [["a"]]})"),
            "invalid length 1, expected a tuple of size 2 at line 1 column 22");
  EXPECT_EQ(read<Watermark>("{}").color, (Rgb{0, 0, 0}));
  EXPECT_EQ(read<PagePicture>(R"({"fillType": "tile"})").fill_type, "");
}

TEST(ReviewJson, CommentsRevisionsSourcesCore) {
  EXPECT_EQ(to_text(read<Comment>("{}"), Layout::Compact),
            R"({"author":"","initials":"","date":"","parent":null,"resolved":false,"part":0})");
  EXPECT_EQ(read_error<Revision>(R"({"kind": "move"})"),
            "unknown variant `move`, expected one of `insert`, `delete`, `format` at line 1 column 10");
  EXPECT_NE(to_text(read<Revision>(R"({"move_name": ""})"), Layout::Compact).find(R"("move_name":"")"),
            std::string::npos);
  EXPECT_EQ(json::to_value(read<Source>(R"({"tag": "t"})")).size(), 18u);
  EXPECT_EQ(read_error<CoreProps>(R"({"revision": -1})"),
            "invalid value: integer `-1`, expected u32 at line 1 column 14");
  EXPECT_EQ(read_error<CoreProps>(R"({"revision": 4294967296})"),
            "invalid value: integer `4294967296`, expected u32 at line 1 column 14");
}

TEST(NumberingJson, LevelsAndOverrides) {
  const Level l = read<Level>("{}");
  EXPECT_EQ(l.text, "%1.");
  EXPECT_EQ(l.indent, 36.0f);
  EXPECT_TRUE(l.restart);
  const std::string text = to_text(l, Layout::Compact);
  EXPECT_EQ(text.find("restartAfter"), std::string::npos);
  EXPECT_EQ(text.find("\"tab\":"), std::string::npos);
  EXPECT_EQ(read<Num>(R"({"startOverrides": [[0, 5]]})").startOverrides,
            (std::vector<std::pair<uint8_t, uint32_t>>{{0, 5}}));
  EXPECT_EQ(read_error<Num>(R"({"startOverrides": [[256, 5]]})"),
            "invalid value: integer `256`, expected u8 at line 1 column 22");
  EXPECT_EQ(read_error<Num>(R"({"startOverrides": [[0]]})"),
            "invalid length 1, expected a tuple of size 2 at line 1 column 23");
}

TEST(AddressJson, StoryPathPos) {
  EXPECT_EQ(read<Pos>(R"({"story": "body", "path": [0], "off": 0})"), Pos::body(0, 0));
  const Pos p = read<Pos>(R"({"story": {"part": 2}, "path": [0, 1, 0, 0], "off": 5})");
  EXPECT_EQ(p.story, StoryRef::part(2));
  EXPECT_EQ(p.path, (Path{0, 1, 0, 0}));
  EXPECT_EQ(read<Pos>(R"({"story": {"body": null}, "path": [], "off": 0})").path, Path{});
  EXPECT_EQ(read_error<Pos>(R"({"story": "body", "path": [0]})"), "missing field `off` at line 1 column 30");
  EXPECT_EQ(read_error<Pos>(R"({"story": {"part": null}, "path": [0], "off": 0})"),
            "invalid type: null, expected u32 at line 1 column 20");
  EXPECT_EQ(json::to_value(p).dump(), R"({"off":5,"path":[0,1,0,0],"story":{"part":2}})");
}
