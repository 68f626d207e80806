// The document model's anchored objects in their JSON form: placement,
// inline objects, content controls, graphics, charts, diagrams and equations.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/json/para_json.h"
#include "json/value.h"
#include "json_fixture.h"

using namespace folimo;
using namespace folimo::doc;
using json::from_text;
using json::Layout;
using json::to_text;
using namespace doc_json_test;

namespace {}  // namespace

TEST(FloatJson, PlacementKeys) {
  const Float f = read<Float>("{}");
  EXPECT_EQ(f.wrap, Wrap::inline_);
  EXPECT_EQ(f.vRel, Anchor::column);
  EXPECT_EQ(compact(f), R"({"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,)"
                        R"("distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]})");
  Float g = f;
  g.wrapText = WrapText::largest;
  g.rot = 90;
  g.alt.decorative = true;
  g.hAlign = FloatAlign::outside;
  g.wrapPolygon = base::Shared<WrapPolygon>(WrapPolygon{true, {{0, 0}, {21600, 0}, {0, 21600}}});
  g.flipV = true;
  const std::string text = compact(g);
  EXPECT_NE(text.find(R"("wrapText":"largest")"), std::string::npos);
  EXPECT_NE(text.find(R"("rot":90.0)"), std::string::npos);
  EXPECT_NE(text.find(R"("alt":{"decorative":true})"), std::string::npos);
  expect_round_trip(g);
  for (const Case& c : {
           Case{R"({"wrapPolygon": {"points": [[0.5, 1]]}})",
                "invalid type: floating point `0.5`, expected i32 at line 1 column 30"},
           Case{R"({"hRel": "Page"})",
                "unknown variant `Page`, expected one of `column`, `margin`, `page`, `paragraph`, `leftMargin`, "
                "`rightMargin`, `topMargin`, `bottomMargin`, `insideMargin`, `outsideMargin`, `character`, `line` at "
                "line 1 column 10"},
       })
    EXPECT_EQ(read_error<Float>(c.text), c.error) << c.text;
  EXPECT_EQ(read<Float>(R"({"hAlign": null, "wrapPolygon": null})"), f);
}

TEST(ControlJson, ControlsAndKinds) {
  const ContentControl empty = read<ContentControl>("{}");
  EXPECT_EQ(compact(empty), R"({"tag":"","title":"","lock":"unlocked","placeholder":"","showingPlaceholder":false,)"
                            R"("temporary":false,"kind":{"type":"richText"},"placeholderText":"","block":false})");
  EXPECT_EQ(read<ContentControl>(R"({"id": null})"), empty);
  auto neg = read<ContentControl>(R"({"id": -5, "extra": [], "endPrXml": ""})");
  EXPECT_EQ(compact(neg).substr(0, 10), R"({"id":-5,")");
  EXPECT_EQ(compact(neg).find("extra"), std::string::npos);
  ContentControl box = empty;
  box.kind = control_kind::CheckBox{true, U'\u2612', "MS Gothic", U'\u2610', "MS Gothic"};
  box.extra = {"<w:x/>"};
  EXPECT_NE(compact(box).find("\"kind\":{\"type\":\"checkBox\",\"checked\":true,\"checkedChar\":\"\xe2\x98\x92\","
                              "\"checkedFont\":\"MS Gothic\",\"uncheckedChar\":\"\xe2\x98\x90\",\"uncheckedFont\":"
                              "\"MS Gothic\"}"),
            std::string::npos);
  expect_round_trip(box);
  EXPECT_EQ(compact(read<ControlKind>(R"({"type": "dropDown", "items": []})")),
            R"({"type":"dropDown","items":[],"lastValue":""})");
  EXPECT_EQ(read<ControlKind>(R"({"type": "text"})"), ControlKind{control_kind::Text{false}});
  EXPECT_EQ(read<ControlKind>(R"({"multiLine": true, "type": "picture"})"), ControlKind{control_kind::Picture{}});
  EXPECT_EQ(compact(read<ControlWrap>("{}")), R"({"open":[],"close":0})");
  EXPECT_EQ(read<ListItem>("{}"), ListItem{});
  for (const Case& c : {
           Case{R"({"type": "checkBox", "checked": true})", "missing field `checkedChar` at line 1 column 37"},
           Case{R"({"type": "comboBox"})", "missing field `items` at line 1 column 20"},
           Case{
               R"({"type": "checkBox", "checked": true, "checkedChar": "ab", "checkedFont": "", "uncheckedChar": "x", )"
               R"("uncheckedFont": ""})",
               "invalid value: string \"ab\", expected a character at line 1 column 54"},
           Case{R"({"type": "checkBox", "checked": true, "checkedChar": "", "checkedFont": "", "uncheckedChar": "x", )"
                R"("uncheckedFont": ""})",
                "invalid value: string \"\", expected a character at line 1 column 54"},
           Case{R"({"type": "list"})",
                "unknown variant `list`, expected one of `richText`, `text`, `checkBox`, `comboBox`, `dropDown`, "
                "`date`, `picture`, `gallery`, `repeatingSection`, `repeatingSectionItem` at line 1 column 10"},
       })
    EXPECT_EQ(read_error<ControlKind>(c.text), c.error) << c.text;
  EXPECT_EQ(read_error<ContentControl>(R"({"lock": "locked"})"),
            "unknown variant `locked`, expected one of `unlocked`, `sdtLocked`, `contentLocked`, `sdtContentLocked` at "
            "line 1 column 10");
  EXPECT_EQ(read_error<ControlWrap>(R"({"close": "1"})"),
            "invalid type: string \"1\", expected u32 at line 1 column 11");
}

TEST(InlineObjectJson, KindsAndTheirKeys) {
  EXPECT_EQ(read<InlineObject>(R"({"type": "fieldEnd", "x": 1})"), InlineObject{obj::FieldEnd{}});
  EXPECT_EQ(read_error<InlineObject>(R"({"type": "Image"})"),
            "unknown variant `Image`, expected one of `image`, `graphic`, `shape`, `group`, `field`, `fieldStart`, "
            "`fieldEnd`, `controlStart`, `controlEnd`, `noteRef`, `bookmarkStart`, `bookmarkEnd`, `commentStart`, "
            "`commentEnd`, `permStart`, `permEnd`, `equation`, `ruby`, `opaque` at line 1 column 10");
  EXPECT_EQ(read_error<InlineObject>("[]"), "invalid length 0, expected tuple variant at line 1 column 2");
  EXPECT_EQ(read_error<InlineObject>("1"),
            "invalid type: integer `1`, expected internally tagged enum InlineObject at line 1 column 1");

  auto shape = read<InlineObject>(R"({"w": 10, "h": 5, "kind": "ellipse", "type": "shape"})");
  EXPECT_EQ(compact(shape),
            R"({"type":"shape","kind":"ellipse","w":10.0,"h":5.0,"fill":null,"stroke":null,"stroke_width":0.0,)"
            R"("float":{"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,)"
            R"("distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]},"story":null})");
  EXPECT_EQ(compact(read<InlineObject>(R"({"type": "field", "instr": "PAGE"})")),
            R"({"type":"field","instr":"PAGE","result":"","locked":false})");
  EXPECT_EQ(compact(read<InlineObject>(R"({"type": "equation", "linear": "x"})")),
            R"({"type":"equation","linear":"x","display":false})");
  const auto ruby = read<InlineObject>(R"({"type": "ruby", "base": "b", "ruby": "r", "size": 5, "raise": 9})");
  EXPECT_EQ(ruby.as<obj::Ruby>()->align, RubyAlign::center);
  EXPECT_EQ(ruby.as<obj::Ruby>()->base_size, 0.0f);
  EXPECT_NE(
      compact(read<InlineObject>(R"({"type": "image", "media": "image1.png", "w": 1, "h": 2})")).find(R"("alt":"")"),
      std::string::npos);
  EXPECT_EQ(read<CanvasStyle>("{}").strokeWidth, 0.0f);
  EXPECT_EQ(read_error<InlineObject>(R"({"type": "noteRef", "kind": "footnote", "id": -1})"),
            "invalid value: integer `-1`, expected u32 at line 1 column 47");
  EXPECT_EQ(read_error<InlineObject>(R"({"type": "image", "media": "a", "w": 1})"),
            "missing field `h` at line 1 column 39");

  // A group of a group, with every kind inside.
  obj::Group inner{10, 10, {}, 100, 100, {}, CanvasStyle{Rgb{1, 1, 1}, std::nullopt, 2}};
  inner.children.push_back({1, 2, InlineObject{obj::BookmarkStart{"b"}}});
  obj::Group outer{20, 20, {}, 20, 20, {}, std::nullopt};
  outer.children.push_back({0, 0, InlineObject{inner}});
  std::vector<InlineObject> all = {
      InlineObject{obj::Image{"image1.png", 10, 20, "alt", {}, {0.1f, 0, 0, 0.45f}, std::nullopt}},
      InlineObject{outer},
      InlineObject{obj::Field{"DATE", "1 May", true, true, true, "<w:ffData/>"}},
      InlineObject{obj::FieldStart{"TOC", false, true}},
      InlineObject{obj::ControlStart{ContentControl{}}},
      InlineObject{obj::ControlEnd{}},
      InlineObject{obj::NoteRef{NoteKind::endnote, 3, "*"}},
      InlineObject{obj::CommentStart{1}},
      InlineObject{obj::CommentEnd{1}},
      InlineObject{obj::PermStart{4, "everyone", ""}},
      InlineObject{obj::PermEnd{4}},
      InlineObject{obj::BookmarkEnd{"b"}},
      InlineObject{obj::Opaque{"docx", "<w:r><w:separator/></w:r>", ""}},
  };
  obj::Shape s;
  s.kind = ShapeKind::textBox;
  s.story = 7;
  s.effects.softEdge = 2;
  s.extra.arrowEnd = true;
  s.extra.start = ConnEnd{1, 2};
  s.extra.warp = TextWarp{"textWave1", {{"adj", 1}}};
  s.freeform = base::Shared<Freeform>(Freeform{});
  all.push_back(InlineObject{s});
  for (const auto& o : all) expect_round_trip(o);
}

TEST(ShapeExtraJson, LeavesOutDefaults) {
  ShapeExtra e;
  e.arrowEnd = true;
  EXPECT_EQ(compact(e), R"({"arrowEnd":true})");
  EXPECT_EQ(read<ShapeExtra>(R"({"id": 0})"), ShapeExtra{});
  EXPECT_EQ(read_error<ShapeExtra>(R"({"start": {"id": 1}})"), "missing field `site` at line 1 column 19");
}

TEST(GraphicJson, ItemsSegmentsAndDefaults) {
  const Graphic only = read<Graphic>(R"({"kind": "ink"})");
  EXPECT_EQ(compact(only), R"({"kind":"ink","items":[],"w":0.0,"h":0.0})");
  const auto text =
      read<GraphicItem>(R"({"rect": [0, 0, 1, 1], "text": "t", "size": 9, "color": "000000", "type": "text"})");
  const auto& t = std::get<graphic_item::Text>(text);
  EXPECT_EQ(t.align, TextAlign::center);
  EXPECT_FALSE(t.bold);
  EXPECT_FALSE(t.font.has_value());
  EXPECT_EQ(compact(read<GraphicItem>(R"({"type": "shape", "rect": [0, 0, 1, 1], "kind": "star"})")),
            R"({"type":"shape","rect":[0.0,0.0,1.0,1.0],"kind":"star","fill":null,"stroke":null,"stroke_width":0.0})");
  graphic_item::Path p;
  p.segs = {path_seg::Move{0, 0}, path_seg::Line{1, 0}, path_seg::Line{1, 1}, path_seg::Close{}};
  EXPECT_EQ(compact(GraphicItem{p}),
            R"({"type":"path","segs":[{"move":[0.0,0.0]},{"line":[1.0,0.0]},{"line":[1.0,1.0]},"close"],)"
            R"("fill":null,"stroke":null,"stroke_width":0.0})");
  EXPECT_EQ(read<PathSeg>(R"({"close": null})"), PathSeg{path_seg::Close{}});
  for (const Case& c : {
           Case{R"({"cubic": [1, 2, 3, 4, 5]})", "invalid length 5, expected an array of length 6 at line 1 column 25"},
           Case{R"({"move": [1, 2, 3]})", "invalid length 3, expected an array of length 2 at line 1 column 17"},
           Case{R"("arc")",
                "unknown variant `arc`, expected one of `move`, `line`, `cubic`, `close` at line 1 column 1"},
       })
    EXPECT_EQ(read_error<PathSeg>(c.text), c.error) << c.text;
  EXPECT_EQ(read_error<GraphicItem>(R"({"type": "text", "rect": [0, 0, 1, 1], "text": "t", "color": "000000"})"),
            "missing field `size` at line 1 column 70");
  EXPECT_EQ(read_error<Graphic>(R"({"items": []})"), "missing field `kind` at line 1 column 13");

  Graphic g;
  g.kind = GraphicKind::chart;
  g.w = 400;
  g.h = 300;
  g.items = {p, graphic_item::Image{{0, 0, 5, 5}, "image2.png"}, t};
  g.source = base::Shared<Embedded>(Embedded{"<c:chart/>", {{"rId1", "chart", "charts/chart1.xml", false}}});
  g.chart = base::Shared<ChartSpec>(ChartSpec::sample(ChartType::pie));
  g.smartArt = base::Shared<SmartArtSpec>(SmartArtSpec::sample(SmartArtLayout::cycle));
  expect_round_trip(g);
}

TEST(ChartJson, ChartsAndDiagrams) {
  EXPECT_EQ(compact(read<ChartSpec>(R"({"type": "pie"})")),
            R"({"type":"pie","categories":[],"series":[],"title":null,"legend":null,"dataLabels":false})");
  EXPECT_EQ(read<ChartSpec>(R"({"type": {"pie": {}}, "legend": {"top": null}})").legend, LegendPos::top);
  ChartSeries s{"S", {1.0, std::nullopt, 2.5, std::numeric_limits<double>::quiet_NaN()}};
  EXPECT_EQ(compact(s), R"({"name":"S","values":[1.0,null,2.5,null]})");
  EXPECT_EQ(read<ChartSeries>(R"({"name": "S", "values": [1, 2]})").values,
            (std::vector<std::optional<double>>{1.0, 2.0}));
  EXPECT_EQ(read_error<ChartSpec>("{}"), "missing field `type` at line 1 column 2");
  EXPECT_EQ(read_error<ChartSpec>(R"({"type": "Pie"})"),
            "unknown variant `Pie`, expected one of `column`, `columnStacked`, `bar`, `barStacked`, `line`, `area`, "
            "`pie`, `doughnut`, `scatter` at line 1 column 10");
  const SmartArtSpec d = read<SmartArtSpec>(R"({"layout": "cycle", "x": 1})");
  EXPECT_TRUE(d.items.empty());
  EXPECT_EQ(d.colors, SmartArtColors::accent1);
  EXPECT_EQ(read<SmartArtItem>(R"({"text": "a"})").level, 0);
  EXPECT_EQ(read_error<SmartArtItem>(R"({"text": "a", "level": 256})"),
            "invalid value: integer `256`, expected u8 at line 1 column 24");
}

TEST(MathJson, NodesRunsAndSettings) {
  using namespace doc::math;
  EXPECT_EQ(compact(Math{}), "{}");
  EXPECT_EQ(compact(read<MNode>(R"({"t": "run", "text": "x"})")), R"({"t":"run","text":"x"})");
  EXPECT_TRUE(std::get<Delim>(read<MNode>(R"({"t": "delim", "elems": [[]]})").v).grow);
  EXPECT_FALSE(std::get<Nary>(read<MNode>(R"({"t": "nary", "chr": "∑", "e": []})").v).grow);
  EXPECT_TRUE(std::get<Phant>(read<MNode>(R"({"t": "phant", "e": []})").v).show);
  EXPECT_EQ(std::get<Frac>(read<MNode>(R"({"t": "frac", "num": [], "den": []})").v).kind, FracKind::bar);
  EXPECT_EQ(read<MathProps>(R"({})").wrapIndent, 72.0f);
  EXPECT_EQ(compact(MNode{Delim{}}),
            R"({"t":"delim","beg":null,"end":null,"sep":null,"grow":false,"shp_match":false,"elems":[]})");
  for (const Case& c : {
           Case{R"({"t": "script", "base": []})", "missing field `kind` at line 1 column 27"},
           Case{R"({"t": "run"})", "missing field `text` at line 1 column 12"},
           Case{
               R"({"t": "Run", "text": "x"})",
               "unknown variant `Run`, expected one of `run`, `frac`, `script`, `rad`, `nary`, `delim`, `func`, `lim`, "
               "`acc`, `bar`, `borderBox`, `boxed`, `groupChr`, `eqArr`, `matrix`, `phant` at line 1 column 7"},
           Case{R"({"text": "x"})", "missing field `t` at line 1 column 13"},
           Case{R"({"t": "acc", "chr": "ab", "e": []})",
                "invalid value: string \"ab\", expected a character at line 1 column 21"},
           Case{R"({"t": "borderBox", "hide": [true], "e": []})",
                "invalid length 1, expected an array of length 4 at line 1 column 33"},
           Case{R"({"t": "run", "text": "x", "brk": 256})",
                "invalid value: integer `256`, expected u8 at line 1 column 34"},
       })
    EXPECT_EQ(read_error<MNode>(c.text), c.error) << c.text;

  // A fraction in a radical in a matrix cell.
  MRun run{"x", MSty::boldItalic, MScr::fraktur, true, true, 11, Rgb{1, 2, 3}, "Cambria Math", 1};
  Frac frac{FracKind::skewed, {MNode{run}}, {MNode{MRun{"2", {}, MScr::roman, false, false, {}, {}, {}, {}}}}};
  Rad rad{{}, true, {MNode{frac}}};
  Matrix m{{{{MNode{rad}}, {}}}, {ColJc::left, ColJc::right}};
  Math eq{{MNode{m}, MNode{Nary{U'\u2211', LimLoc::undOvr, true, false, true, {}, {}, {}}}},
          "<m:oMath/>",
          MathJc::left,
          true};
  expect_round_trip(eq);
}
