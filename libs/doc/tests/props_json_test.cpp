// The document model's formatting records in their JSON form.

#include <gtest/gtest.h>

#include "doc/json/props_json.h"
#include "json/value.h"
#include "json_fixture.h"

using namespace folimo;
using namespace folimo::doc;
using json::from_text;
using json::Layout;
using json::to_text;
using namespace doc_json_test;

namespace {

CharProps rich_char() {
  CharProps c;
  c.style = "Emphasis";
  c.font = "Amiri";
  c.size = 13.5f;
  c.bold = false;
  c.underline = Underline::dotDash;
  c.underlineColor = Rgb{1, 2, 3};
  c.color = TextColor::Auto();
  c.highlight = Highlight::darkYellow;
  c.border = Border{BorderStyle::double_, 0.5f, Rgb{9, 9, 9}, 1};
  c.spacing = -0.1f;
  TextEffects fx;
  fx.fill = TextFill{TextFillGradient{{{0, Rgb{255, 0, 0}, 0}, {100, Rgb{0, 0, 255}, 25}}, 90}};
  fx.outline = TextOutline{std::nullopt, 1, 0};
  fx.shadow = Shadow{Rgb{0, 0, 0}, 60, 4, 3, 45, true};
  c.textEffects = fx;
  c.langBidi = "ar-SA";
  c.ins = 4294967295u;
  CharProps old;
  old.italic = true;
  c.fmtChange = PropChange<CharProps>{3, old};
  return c;
}

}  // namespace

TEST(CharPropsJson, WritesOnlySetKeysInTableOrder) {
  EXPECT_EQ(compact(CharProps{}), "{}");
  EXPECT_EQ(
      compact(rich_char()),
      R"({"style":"Emphasis","font":"Amiri","size":13.5,"bold":false,"underline":"dotDash",)"
      R"("underlineColor":[1,2,3],"color":"Auto","highlight":"darkYellow",)"
      R"("border":{"style":"double","width":0.5,"color":[9,9,9],"space":1.0},"spacing":-0.1,)"
      R"("textEffects":{"fill":{"type":"gradient","stops":[{"pos":0.0,"color":[255,0,0],"transparency":0.0},)"
      R"({"pos":100.0,"color":[0,0,255],"transparency":25.0}],"angle":90.0},)"
      R"("outline":{"color":null,"width":1.0,"transparency":0.0},)"
      R"("shadow":{"color":[0,0,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":true}},)"
      R"("langBidi":"ar-SA","ins":4294967295,"fmtChange":{"rev":3,"old":{"italic":true}}})");
  expect_round_trip(rich_char());
}

TEST(CharPropsJson, ReadingRules) {
  EXPECT_EQ(read<CharProps>(R"({"bold": null, "foo": {"x": [1]}})"), CharProps{});
  EXPECT_EQ(read<CharProps>(R"({"bold": false})").bold, false);
  const TextColor spring = TextColor::of(Rgb{0, 255, 127});
  for (const char* c :
       {R"("#00ff7F")", R"("00FF7F")", R"("  00FF7F ")", R"({"Rgb": "00FF7F"})", R"({"Rgb": [0, 255, 127]})"})
    EXPECT_EQ(read<CharProps>(std::string(R"({"color": )") + c + "}").color, spring) << c;
  EXPECT_EQ(compact(read<CharProps>(R"({"color": "00FF7F"})")), R"({"color":{"Rgb":[0,255,127]}})");
  for (const char* c : {R"("Auto")", R"("AUTO")", R"("Automatic")", R"({"Auto": null})"})
    EXPECT_EQ(read<CharProps>(std::string(R"({"color": )") + c + "}").color, TextColor::Auto()) << c;
  auto fmt = read<CharProps>(R"({"fmtChange": {"rev": 3, "old": {}}})");
  ASSERT_TRUE(fmt.fmtChange.has_value());
  EXPECT_EQ(fmt.fmtChange->rev, 3u);
  EXPECT_EQ(fmt.fmtChange->old, CharProps{});
}

TEST(CharPropsJson, ErrorTexts) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"color": " auto"})",
       "invalid value: string \" auto\", expected `auto`, `RRGGBB` or `#RRGGBB` at line 1 column 11"},
      {R"({"color": {"Auto": 1}})", "invalid type: integer `1`, expected null at line 1 column 20"},
      {R"({"color": {"auto": null}})", "unknown variant `auto`, expected `Auto` or `Rgb` at line 1 column 12"},
      {R"({"color": {"Rgb": null}})",
       "invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 19"},
      {R"({"color": {"Auto": null, "Rgb": "000000"}})",
       "invalid length 2, expected map with a single key at line 1 column 26"},
      {R"({"color": [0, 0, 0]})", "invalid type: sequence, expected enum TextColor at line 1 column 11"},
      {R"({"underlineColor": "auto"})",
       "invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 20"},
      {R"({"shading": [255, 0]})", "invalid length 2, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 20"},
      {R"({"shading": [255, 0, 0, 0]})",
       "invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 25"},
      {R"({"shading": [256, 0, 0]})", "invalid value: integer `256`, expected u8 at line 1 column 14"},
      {R"({"shading": "f00"})",
       "invalid value: string \"f00\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 13"},
      {R"({"underline": "Single"})",
       "unknown variant `Single`, expected one of `none`, `single`, `words`, `double`, `thick`, `dotted`, `dash`, "
       "`dotDash`, `dotDotDash`, `wave`, `doubleWave` at line 1 column 15"},
      {R"({"fmtChange": {"rev": 3}})", "missing field `old` at line 1 column 24"},
      {R"({"ins": 1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 9"},
      {R"({"del": 4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 9"},
      {R"({"size": "12"})", "invalid type: string \"12\", expected f32 at line 1 column 10"},
      {R"({"bold": true, "bold": true})", "duplicate field `bold` at line 1 column 16"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<CharProps>(c.text), c.error) << c.text;
  EXPECT_EQ(read<NumChange>("{}"), NumChange{});
}

TEST(TextEffectsJson, FillsOutlinesAndReflections) {
  EXPECT_EQ(compact(TextEffects{}), "{}");
  EXPECT_EQ(read<TextFill>(R"({"type": "none", "color": [1, 2, 3]})"), TextFill{TextFillNone{}});
  EXPECT_EQ(compact(read<TextFill>(R"({"color": [255, 0, 0], "type": "solid"})")),
            R"({"type":"solid","color":[255,0,0],"transparency":0.0})");
  TextFillGradient g;
  for (int i = 12; i > 0; --i) g.stops.push_back({float(i * 8), Rgb{uint8_t(i), 0, 0}, 0});
  expect_round_trip(TextFill{g});
  EXPECT_EQ(read<TextFill>(R"({"type": "gradient", "stops": []})"), TextFill{TextFillGradient{}});
  EXPECT_EQ(read<TextFill>(R"(["solid", [1, 2, 3], 40])"), (TextFill{TextFillSolid{Rgb{1, 2, 3}, 40}}));
  EXPECT_EQ(read<TextOutline>("{}"), (TextOutline{Rgb{0, 0, 0}, 0.75f, 0}));
  EXPECT_EQ(read<TextOutline>(R"({"color": null})"), (TextOutline{std::nullopt, 0.75f, 0}));
  EXPECT_EQ(compact(read<Reflection>("{}")), R"({"transparency":50.0,"size":50.0,"distance":0.0,"blur":0.5})");
  EXPECT_EQ(read<GradStop>(R"({"pos": 5, "color": "FFFFFF"})").transparency, 0.0f);
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"type": "solid"})", "missing field `color` at line 1 column 17"},
      {R"({"type": "Solid", "color": [0, 0, 0]})",
       "unknown variant `Solid`, expected one of `none`, `solid`, `gradient` at line 1 column 10"},
      {R"({"color": [0, 0, 0]})", "missing field `type` at line 1 column 20"},
      {R"({"type": "gradient"})", "missing field `stops` at line 1 column 20"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<TextFill>(c.text), c.error) << c.text;
  EXPECT_EQ(read_error<GradStop>(R"({"color": [0, 0, 0]})"), "missing field `pos` at line 1 column 20");
}

TEST(ShapeEffectsJson, DefaultsOfTheirOwn) {
  EXPECT_EQ(compact(ShapeEffects{}), "{}");
  EXPECT_EQ(read<ShapeEffects>("{}"), ShapeEffects{});
  EXPECT_EQ(*read<ShapeEffects>(R"({"shadow": {}})").shadow, (Shadow{Rgb{0, 0, 0}, 60, 4, 3, 45, false}));
  EXPECT_EQ(*read<ShapeEffects>(R"({"glow": {"size": 8}})").glow, (Glow{Rgb{21, 96, 130}, 8, 60}));
  Freeform f = read<Freeform>("{}");
  EXPECT_EQ(f.alpha, 1.0f);
  EXPECT_TRUE(f.paths.empty());
  EXPECT_EQ(read_error<Freeform>(R"({"ink": "Pen"})"),
            "unknown variant `Pen`, expected one of `pen`, `pencil`, `highlighter` at line 1 column 9");
  Freeform ink;
  ink.w = 100;
  ink.paths = {{{{0, 0}, {10.5f, 3}}, false}};
  ink.ink = InkTool::highlighter;
  ink.order = 2;
  expect_round_trip(ink);
  TextWarp w{"textArchUp", {}};
  EXPECT_EQ(compact(w), R"({"preset":"textArchUp"})");
  w.adj = {{"adj", -5400000}};
  expect_round_trip(w);
  EXPECT_EQ(read_error<TextWarp>("{}"), "missing field `preset` at line 1 column 2");
  EXPECT_EQ(read_error<TextWarp>(R"({"preset": "x", "adj": [["adj", 1.5]]})"),
            "invalid type: floating point `1.5`, expected i64 at line 1 column 33");
}

TEST(ParaPropsJson, SparseRecord) {
  EXPECT_EQ(compact(ParaProps{}), "{}");
  EXPECT_EQ(read<ParaProps>("{}"), ParaProps{});
  ParaProps tabs;
  tabs.tabs = std::vector<TabStop>{};
  EXPECT_EQ(compact(tabs), R"({"tabs":[]})");
  EXPECT_EQ(read<ParaProps>(R"({"tabs": []})"), tabs);
  EXPECT_EQ(read<ParaProps>(R"({"keepNext": null})"), ParaProps{});
  ParaProps p;
  p.style = "Heading1";
  p.align = Align::justify;
  p.indentFirst = -18;
  p.lineSpacing = LineSpacing{LineRule::atLeast, 14};
  p.outlineLevel = 9;
  p.numbering = NumRef{4, 2};
  p.tabs = std::vector<TabStop>{{72, TabAlign::decimal, TabLeader::dot}};
  Borders b;
  b.top = Border{BorderStyle::single, 0.5f, std::nullopt, 1};
  p.borders = b;
  p.frame = json::default_of<TextFrame>();
  p.numChange = NumChange{2, "1."};
  ParaProps old;
  old.bidi = true;
  p.fmtChange = PropChange<ParaProps>{1, old};
  expect_round_trip(p);
}

TEST(ParaPropsJson, PartsAndTheirReadingRules) {
  const LineSpacing exactly12{LineRule::exactly, 12};
  EXPECT_EQ(read<LineSpacing>(R"({"value": 12, "x": 1, "rule": "exactly"})"), exactly12);
  EXPECT_EQ(read<LineSpacing>(R"(["exactly", 12])"), exactly12);
  EXPECT_EQ(compact(exactly12), R"({"rule":"exactly","value":12.0})");
  EXPECT_EQ(compact(read<Borders>(R"({"top": {}, "insideV": {}})")),
            R"({"top":{"style":"none","width":0.0,"color":null,"space":0.0},"left":null,"bottom":null,)"
            R"("right":null,"between":null,"inside_v":null})");
  EXPECT_EQ(read<TabStop>(R"({"pos": 36})"), (TabStop{36, TabAlign::left, TabLeader::none}));
  const TextFrame f = read<TextFrame>("{}");
  EXPECT_EQ(compact(f), R"({"w":null,"h":null,"hExact":false,"x":0.0,"y":0.0,"xAlign":null,"yAlign":null,"hAnchor":"",)"
                        R"("vAnchor":"","wrap":"","hSpace":0.0,"vSpace":0.0})");
  EXPECT_EQ(read<Border>("{}"), (Border{BorderStyle::none, 0, std::nullopt, 0}));
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"lineSpacing": ["exactly", 12, 1]})",
       "invalid length 3, expected fewer elements in array at line 1 column 33"},
      {R"({"lineSpacing": {"rule": "exactly"}})", "missing field `value` at line 1 column 35"},
      {R"({"lineSpacing": {}})", "missing field `rule` at line 1 column 18"},
      {R"({"lineSpacing": {"rule": "exact", "value": 1}})",
       "unknown variant `exact`, expected one of `multiple`, `atLeast`, `exactly` at line 1 column 26"},
      {R"({"lineSpacing": {"rule": "atLeast", "value": 1, "rule": "atLeast"}})",
       "duplicate field `rule` at line 1 column 49"},
      {R"({"tabs": [{"align": "left"}]})", "missing field `pos` at line 1 column 27"},
      {R"({"numbering": {"num": 1}})", "missing field `level` at line 1 column 24"},
      {R"({"outlineLevel": 256})", "invalid value: integer `256`, expected u8 at line 1 column 18"},
      {R"({"outlineLevel": -1})", "invalid value: integer `-1`, expected u8 at line 1 column 18"},
      {R"({"align": "both"})",
       "unknown variant `both`, expected one of `left`, `center`, `right`, `justify`, `distribute` at line 1 column "
       "11"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<ParaProps>(c.text), c.error) << c.text;
}

TEST(TableFormattingJson, KeysAndDefaults) {
  const TableProps none = read<TableProps>("{}");
  EXPECT_EQ(none.look, (TableLook{true, false, true, true, false, false}));
  EXPECT_FALSE(none.fixed);
  EXPECT_EQ(read<TableProps>(R"({"look": {}})").look, none.look);
  EXPECT_EQ(read<TableProps>(R"({"look": {"headerRow": false}})").look,
            (TableLook{false, false, true, true, false, false}));
  EXPECT_EQ(compact(none),
            R"({"style":null,"width":null,"widthPct":null,"align":null,"indent":null,"borders":null,)"
            R"("cellMargins":null,"fixed":false,"look":{"headerRow":true,"totalRow":false,"bandedRows":true,)"
            R"("firstColumn":true,"lastColumn":false,"bandedColumns":false},"shading":null,"caption":null})");
  TableProps rtl = none;
  rtl.bidiVisual = true;
  rtl.description = "d";
  TableFloat fl = json::default_of<TableFloat>();
  fl.dist = {4, 0, 4, 0};
  rtl.float_ = fl;
  rtl.cellMargins = std::array<float, 4>{0, 5.4f, 0, 5.4f};
  expect_round_trip(rtl);
  EXPECT_NE(compact(rtl).find(R"("bidiVisual":true)"), std::string::npos);

  RowProps row;
  EXPECT_EQ(compact(row), R"({"height":null,"heightRule":"auto","header":false,"cantSplit":false})");
  row.gridBefore = 2;
  row.exceptions = none;
  EXPECT_NE(compact(row).find(R"("gridBefore":2)"), std::string::npos);
  expect_round_trip(row);
  EXPECT_EQ(read_error<RowProps>(R"({"heightRule": "exactly"})"),
            "unknown variant `exactly`, expected one of `auto`, `atLeast`, `exact` at line 1 column 16");

  const CellProps cell = read<CellProps>("{}");
  EXPECT_EQ(cell.span, 0u);
  EXPECT_EQ(compact(cell), R"({"width":null,"span":0,"vmerge":"none","shading":null,"borders":null,"margins":null,)"
                           R"("textDirection":"horizontal","noWrap":false})");
  CellProps c2 = cell;
  c2.widthPct = 50;
  c2.valign = VAlign::bottom;
  c2.vmerge = VMerge::continue_;
  c2.textDirectionSet = true;
  c2.hideMark = true;
  c2.margins = std::array<float, 4>{1, 2, 3, 4};
  expect_round_trip(c2);
  EXPECT_EQ(read_error<CellProps>(R"({"margins": [1, 2, 3]})"),
            "invalid length 3, expected an array of length 4 at line 1 column 21");
  EXPECT_EQ(read_error<CellProps>(R"({"span": -1})"), "invalid value: integer `-1`, expected u32 at line 1 column 10");
}
