// Sections, number formats, paragraphs and tables in their JSON form.

#include <gtest/gtest.h>

#include "doc/json/table_json.h"
#include "json/value.h"
#include "json_fixture.h"

using namespace folimo;
using namespace folimo::doc;
using json::from_text;
using json::Layout;
using json::to_text;
using namespace doc_json_test;

namespace {

Paragraph para(std::string text, std::vector<Run> runs = {}) {
  Paragraph p;
  p.text = std::move(text);
  p.runs = std::move(runs);
  return p;
}

}  // namespace

TEST(SectionJson, NewSectionSetup) {
  const SectionProps s = read<SectionProps>("{}");
  EXPECT_EQ(s, SectionProps{});
  EXPECT_EQ(
      compact(s),
      R"({"start":"nextPage","pageW":612.0,"pageH":792.0,"landscape":false,"marginTop":72.0,)"
      R"("marginBottom":72.0,"marginLeft":72.0,"marginRight":72.0,"header":36.0,"footer":36.0,"gutter":0.0,)"
      R"("columns":{"count":1,"space":36.0,"separator":false,"widths":[]},)"
      R"("headers":{"default":null,"first":null,"even":null},"footers":{"default":null,"first":null,"even":null},)"
      R"("titlePage":false,"pageNumStart":null,"pageNumFormat":"decimal","lineNumbers":null,"valign":"top",)"
      R"("pageBorders":null,"pgOffsetFrom":"text","pgDisplay":"allPages","pgZOrder":"front","rtl":false,)"
      R"("docGrid":null})");
}

TEST(SectionJson, KeysLeftOutAndAliases) {
  SectionProps s;
  s.footnotePr.numStart = 5;
  EXPECT_NE(compact(s).find(R"("footnotePr":{"numStart":5})"), std::string::npos);
  EXPECT_EQ(compact(s).find("endnotePr"), std::string::npos);
  EXPECT_EQ(read<SectionProps>(R"({"valign": "both"})").valign, PageVAlign::justify);
  EXPECT_NE(compact(read<SectionProps>(R"({"valign": "justified"})")).find(R"("valign":"justify")"), std::string::npos);
  SectionProps down;
  down.textDirection = TextDirection::down;
  down.textDirectionSet = true;
  EXPECT_NE(compact(down).find(R"("textDirection":"down","textDirectionSet":true)"), std::string::npos);
  EXPECT_EQ(read<SectionProps>(R"({"pageNumStart": null, "foo": 1})"), SectionProps{});
  EXPECT_EQ(read<SectionProps>(R"({"pageNumStart": 0})").pageNumStart, 0u);
  SectionProps rich;
  rich.docGrid = DocGrid{DocGridType::linesAndChars, 15.6f, -2048};
  rich.columns = Columns{3, 18, true, {{100, 10}, {200, 0}}};
  rich.lineNumbers = LineNumbering{5, 1, 18, LineNumberRestart::continuous};
  rich.headers.default_ = 3;
  rich.pageNumFormat = NumFormat::arabicAbjad;
  rich.pageNumSet = true;
  rich.formProt = false;
  rich.endnotePr = NoteProps{NotePos::docEnd, NumFormat::lowerRoman, 1, NoteRestart::eachSect};
  rich.pageBorders = Borders{};
  rich.fmtChange = PropChange<SectionProps>{2, SectionProps{}};
  expect_round_trip(rich);
  for (const Case& c : {
           Case{
               R"({"valign": "middle"})",
               "unknown variant `middle`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom` at "
               "line 1 column 12"},
           Case{R"({"columns": {"count": -1}})", "invalid value: integer `-1`, expected u32 at line 1 column 23"},
           Case{R"({"docGrid": {"charSpace": 1e3}})",
                "invalid type: floating point `1e3`, expected i32 at line 1 column 27"},
           Case{R"({"pageW": "612"})", "invalid type: string \"612\", expected f32 at line 1 column 11"},
       })
    EXPECT_EQ(read_error<SectionProps>(c.text), c.error) << c.text;
}

TEST(NumFormatJson, TheSixtyTwoNames) {
  for (size_t i = 0; i < kNumFormatCount; ++i) {
    const auto f = static_cast<NumFormat>(i);
    const std::string text = compact(f);
    EXPECT_EQ(text, "\"" + std::string(ooxml(f)) + "\"");
    EXPECT_EQ(read<NumFormat>(text), f);
  }
  EXPECT_EQ(compact(NumFormat::hebrew1), R"("hebrew1")");
  for (const char* bad : {R"("custom")", R"("Decimal")", R"("decimal ")"}) {
    const std::string e = read_error<NumFormat>(bad);
    EXPECT_TRUE(e.starts_with("unknown variant")) << bad;
    EXPECT_NE(e.find("expected one of `decimal`, `upperRoman`, `lowerRoman`"), std::string::npos);
    EXPECT_NE(e.find("`bahtText`, `dollarText` at line 1 column 1"), std::string::npos);
  }
  EXPECT_EQ(read_error<NumFormat>("0"), "invalid type: integer `0`, expected variant identifier at line 1 column 1");
  EXPECT_TRUE(read_error<NumFormat>(R"("0")").starts_with("unknown variant `0`"));
  EXPECT_EQ(read<NoteProps>("{}"), NoteProps{});
}

TEST(BlockJson, Paragraphs) {
  EXPECT_EQ(compact(Block{para("")}), R"({"kind":"para","text":"","runs":[]})");
  // Four Arabic letters are eight bytes.
  const Block ar{para("\xd8\xa8\xd8\xb3\xd9\x85\xd9\x84", {{8, {}}})};
  EXPECT_EQ(compact(ar), "{\"kind\":\"para\",\"text\":\"\xd8\xa8\xd8\xb3\xd9\x85\xd9\x84\",\"runs\":[{\"len\":8}]}");
  EXPECT_EQ(read<Block>(R"({"text": "ab", "runs": [{"len": 2}], "kind": "para"})"), (Block{para("ab", {{2, {}}})}));
  Paragraph pic = para("a\xef\xbf\xbc", {{1, {}}, {3, {}}});
  pic.objects.push_back(InlineObject{obj::Image{"image1.png", 10, 10, "", {}, {}, std::nullopt}});
  pic.props.style = "Caption";
  pic.mark.bold = true;
  pic.section = SectionProps{};
  expect_round_trip(Block{pic});
  for (
      const Case& c : {
          Case{R"({"kind": "list"})", "unknown variant `list`, expected `para` or `table` at line 1 column 10"},
          Case{R"({"text": "", "runs": []})", "missing field `kind` at line 1 column 24"},
          Case{R"({"kind": "para", "runs": []})", "missing field `text` at line 1 column 28"},
          Case{R"({"kind": "para", "text": "", "runs": [{"len": -1}]})",
               "invalid value: integer `-1`, expected u64 at line 1 column 47"},
          Case{"{\"kind\": \"para\", \"text\": \"\xef\xbf\xbc\", \"runs\": []}",
               "the paragraph text holds 1 object characters (U+FFFC) but 0 objects at line 1 column 41"},
          Case{R"({"kind": "para", "text": "", "runs": [], "objects": [{"type": "fieldEnd"}]})",
               "the paragraph text holds 0 object characters (U+FFFC) but 1 objects at line 1 column 75"},
          Case{
              R"({"kind": "para", "text": "\uFFFC", "runs": [], "objects": [{"type": "image", "media": "../x.png", "w": 1, "h": 1}]})",
              "invalid value: string \"../x.png\", expected a media name without a path at line 1 column 87"},
      })
    EXPECT_EQ(read_error<Block>(c.text), c.error) << c.text;
}

TEST(BlockJson, Tables) {
  const Block t = read<Block>(R"({"kind": "table", "grid": [72], "rows": []})");
  const Table& table = *t.table();
  EXPECT_EQ(table.props.look, (TableLook{true, false, true, true, false, false}));
  EXPECT_FALSE(table.props.fixed);
  EXPECT_FALSE(table.props.bidiVisual);
  for (const Case& c : {
           Case{R"({"kind": "table", "rows": []})", "missing field `grid` at line 1 column 29"},
           Case{R"({"kind": "table", "grid": [], "rows": [{}]})", "missing field `cells` at line 1 column 41"},
           Case{R"({"kind": "table", "grid": [], "rows": [{"cells": [{}]}]})",
                "missing field `blocks` at line 1 column 52"},
       })
    EXPECT_EQ(read_error<Block>(c.text), c.error) << c.text;

  // A table in a cell of a table, with controls around a row.
  Table inner;
  inner.grid = {36};
  inner.rows = {Row{{}, {Cell{{}, {para_block(para("in"))}, {}}}, {}}};
  Table outer;
  outer.grid = {72, 72};
  Cell c1{{}, {para_block(para("a", {{1, {}}})), base::Shared<Block>(Block{inner})}, {}};
  c1.props.span = 2;
  Row r{{}, {c1}, ControlWrap{{}, 1}};
  outer.rows = {r};
  outer.props.caption = "T";
  const Block b{outer};
  EXPECT_NE(compact(b).find(R"("controls":{"open":[],"close":1})"), std::string::npos);
  expect_round_trip(b);
  EXPECT_EQ(compact(b).find(R"("kind":"table","props":)"), 1u);
}
