// The style sheet and effective formatting in their JSON form.

#include <gtest/gtest.h>

#include "doc/json/resolve_json.h"
#include "doc/json/styles_json.h"
#include "json/value.h"
#include "json_fixture.h"

using namespace folimo;
using namespace folimo::doc;
using json::from_text;
using json::Layout;
using json::to_text;
using namespace doc_json_test;

namespace {}  // namespace

TEST(StylesJson, SheetDefaultsComeFromTheBuiltInSheet) {
  const StyleSheet builtin = StyleSheet::builtin();
  EXPECT_EQ(read<StyleSheet>("{}"), builtin);
  const StyleSheet none = read<StyleSheet>(R"({"styles": []})");
  EXPECT_TRUE(none.styles.empty());
  EXPECT_EQ(none.defaultChr, builtin.defaultChr);
  EXPECT_EQ(none.defaultPara, builtin.defaultPara);
  // The whole built-in sheet, table styles included, reads back unchanged.
  EXPECT_EQ(read<StyleSheet>(to_text(builtin)), builtin);
  EXPECT_EQ(read<StyleSheet>(to_text(builtin, Layout::Compact)), builtin);
  EXPECT_EQ(json::from_value<StyleSheet>(json::to_value(builtin)).value(), builtin);
}

TEST(StylesJson, StylesAndRegions) {
  const Style quote = read<Style>(R"({"id": "Quote"})");
  EXPECT_EQ(quote.kind, StyleKind::paragraph);
  EXPECT_EQ(to_text(quote, Layout::Compact),
            R"({"id":"Quote","name":"","kind":"paragraph","basedOn":null,"next":null,"linked":null,"para":{},)"
            R"("chr":{},"priority":null,"quick":false,"hidden":false,"builtin":false,"table":null})");
  EXPECT_EQ(
      read_error<Style>(R"({"kind": "list"})"),
      "unknown variant `list`, expected one of `paragraph`, `character`, `table`, `numbering` at line 1 column 10");
  const Style t =
      read<Style>(R"({"kind": "table", "table": {"regions": {"lastRow": {}, "firstRow": {"fill": "FF0000"}}}})");
  ASSERT_TRUE(t.table.has_value());
  EXPECT_EQ(t.table->regions.size(), 2u);
  const std::string text = to_text(*t.table, Layout::Compact);
  EXPECT_LT(text.find("\"firstRow\""), text.find("\"lastRow\""));
  EXPECT_EQ(read_error<TableStyleParts>(R"({"regions": {"header": {}}})"),
            "unknown variant `header`, expected one of `wholeTable`, `firstRow`, `lastRow`, `firstCol`, `lastCol`, "
            "`band1Vert`, `band2Vert`, `band1Horz`, `band2Horz`, `neCell`, `nwCell`, `seCell`, `swCell` at line 1 "
            "column 14");
  EXPECT_EQ(to_text(TableStyleParts{}, Layout::Compact).find("regions"), std::string::npos);
}

TEST(ResolvedJson, EveryKeyWritten) {
  ResolvedChar c = ResolvedChar::from(CharProps{});
  auto v = json::to_value(c);
  EXPECT_EQ(v.size(), 37u);  // all but "textEffects"
  EXPECT_TRUE(v["highlight"].is_null());
  EXPECT_TRUE(v["fmt"].is_null());
  EXPECT_FALSE(v.contains("textEffects"));
  c.textEffects = TextEffects{};
  const std::string text = to_text(c, Layout::Compact);
  EXPECT_NE(text.find(R"("engrave":false,"textEffects":{},"link":null)"), std::string::npos);

  ResolvedPara p = ResolvedPara::from(ParaProps{}, "Normal");
  auto pv = json::to_value(p);
  EXPECT_EQ(pv.size(), 33u);  // all but "frame"
  EXPECT_TRUE(pv["tabs"].is_array());
  EXPECT_TRUE(pv["outlineLevel"].is_null());
  EXPECT_TRUE(pv["numbering"].is_null());
  EXPECT_TRUE(pv.contains("autoSpaceDe"));
  EXPECT_EQ(pv["indentChars"].size(), 3u);
}
