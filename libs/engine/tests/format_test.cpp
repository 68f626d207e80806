// Character formatting through the command road: toggles, the target
// around a caret, sizes, fonts, colours, highlight names, clearing and the
// formatting state, with paragraphs checked through their JSON form.

#include <gtest/gtest.h>

#include "doc/json/document_json.h"
#include "engine/cmd/format.h"
#include "engine/cmd/mod.h"
#include "fixture.h"
#include "json/value.h"

namespace folimo::engine {
namespace {

using doc::Path;
using doc::StoryRef;

struct Format : ::testing::Test {
  Session s{engine_test::doc_of("alpha beta\n\nبيت كتاب")};

  Json run(std::string_view name, const Json& params = Json::object()) {
    auto r = s.run(name, params);
    EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().message());
    return r ? *r : Json();
  }
  std::string error(std::string_view name, const Json& params) {
    auto r = s.run(name, params);
    return r ? std::string("ok") : r.error().message();
  }
  void select(uint32_t p0, uint64_t a, uint32_t p1, uint64_t b) {
    s.sel = {Pos::body(p0, a), Pos::body(p1, b)};
    s.typing.reset();
  }
  // The paragraph's JSON form: its text, runs and mark.
  Json para(uint32_t i) const { return json::to_value(*s.doc.para(StoryRef::body(), Path::top(i))); }
  // [length, props] of every run of a paragraph.
  Json runs(uint32_t i) const {
    Json out = Json::array();
    Json p = para(i);
    for (const Json& r : p["runs"]) out.push_back({r["len"], r.value("props", Json::object())});
    return out;
  }
  Json state() { return run("format.state"); }
};

TEST_F(Format, BoldTogglesMixedOnThenOff) {
  select(0, 0, 0, 5);
  run("format.bold", {{"value", true}});
  select(0, 0, 0, 10);
  EXPECT_FALSE(state()["bold"]);
  run("format.bold");  // mixed: on everywhere, with the complex-script twin
  EXPECT_EQ(runs(0), Json::parse(R"([[10, {"bold": true, "boldCs": true}]])"));
  EXPECT_TRUE(state()["bold"]);
  run("format.bold");
  EXPECT_EQ(runs(0), Json::parse(R"([[10, {"bold": false, "boldCs": false}]])"));
  run("format.bold", {{"value", "yes"}});  // not a boolean: the toggle rule decides
  EXPECT_TRUE(state()["bold"]);
}

TEST_F(Format, CaretTargetsTheWordOnlyBetweenWordCharacters) {
  select(0, 2, 0, 2);
  run("format.italic");
  EXPECT_EQ(runs(0), Json::parse(R"([[5, {"italic": true, "italicCs": true}], [5, {}]])"));
  // Just after the word, or at the paragraph start: only the pending formatting.
  for (uint64_t off : {5u, 0u}) {
    select(0, off, 0, off);
    run("format.underline");
    EXPECT_EQ(s.typing->underline, doc::Underline::single) << off;
    EXPECT_TRUE(state()["underline"]) << off;
  }
  EXPECT_FALSE(para(0).contains("mark"));
  // Between two Arabic letters the word is found too.
  select(2, 2, 2, 2);
  run("format.bold");
  EXPECT_EQ(runs(2)[0], Json::parse(R"([6, {"bold": true, "boldCs": true}])"));
  // An empty paragraph also takes the change on its mark.
  select(1, 0, 1, 0);
  run("format.strikethrough");
  EXPECT_EQ(para(1)["mark"], Json::parse(R"({"strike": true})"));
}

TEST_F(Format, ApostropheAndUnderscoreAreWordCharacters) {
  s.set_document(engine_test::doc_of("don't snake_case x"));
  select(0, 4, 0, 4);  // between ' and t
  run("format.bold");
  EXPECT_EQ(runs(0)[0][0], 5);
  select(0, 11, 0, 11);  // between _ and c
  run("format.italic");
  EXPECT_EQ(runs(0)[2], Json::parse(R"([10, {"italic": true, "italicCs": true}])"));
}

TEST_F(Format, VerticalAlignBorderAndUnderlineStyles) {
  select(0, 0, 0, 5);
  run("format.superscript");
  run("format.subscript");
  EXPECT_EQ(runs(0)[0][1]["vertAlign"], "subscript");
  run("format.subscript");
  EXPECT_EQ(runs(0)[0][1]["vertAlign"], "baseline");  // written, not unset
  run("format.border");
  EXPECT_EQ(runs(0)[0][1]["border"], Json::parse(R"({"color": null, "space": 0, "style": "single", "width": 0.5})"));
  run("format.border");
  EXPECT_FALSE(runs(0)[0][1].contains("border"));
  run("format.doubleUnderline");
  run("format.doubleUnderline");
  EXPECT_EQ(runs(0)[0][1]["underline"], "double");
  run("format.underline");
  EXPECT_EQ(runs(0)[0][1]["underline"], "none");
  run("format.underline", {{"style", "squiggle"}});
  EXPECT_EQ(runs(0)[0][1]["underline"], "single");
  run("format.underline", {{"style", "double"}, {"value", false}});
  EXPECT_EQ(runs(0)[0][1]["underline"], "none");
  run("format.wordUnderline");
  EXPECT_TRUE(state()["underline"]);
}

TEST_F(Format, SizeRoundsToHalfPointsAndChecksBounds) {
  select(0, 0, 0, 10);
  struct {
    double in, out;
  } cases[] = {{10.26, 10.5}, {10.2, 10}, {1638, 1638}};
  for (auto c : cases) {
    run("format.size", {{"size", c.in}});
    EXPECT_EQ(runs(0)[0][1]["size"], c.out);
    EXPECT_EQ(runs(0)[0][1]["sizeCs"], c.out);
  }
  EXPECT_EQ(error("format.size", {{"size", 0.5}}), "bad parameters: size must be between 1 and 1638");
  EXPECT_EQ(error("format.size", {{"size", 1639}}), "bad parameters: size must be between 1 and 1638");
  EXPECT_EQ(error("format.size", {{"size", "12"}}), "bad parameters: `size` (number) is required");
}

TEST_F(Format, SizeLadderAndOnePointSteps) {
  select(0, 0, 0, 10);
  struct {
    const char* cmd;
    float from, to;
  } cases[] = {
      {"format.growFont", 12, 14},  {"format.growFont", 11.995f, 14}, {"format.growFont", 72, 80},
      {"format.growFont", 75, 80},  {"format.growFont", 1635, 1638},  {"format.shrinkFont", 12, 11},
      {"format.shrinkFont", 8, 1},  {"format.shrinkFont", 100, 72},   {"format.growFont1", 1638, 1638},
      {"format.shrinkFont1", 1, 1}, {"format.growFont1", 10.5, 11.5}, {"format.shrinkFont1", 10.5, 9.5},
  };
  for (auto c : cases) {
    s.doc.format_range(Pos::body(0, 0), Pos::body(0, 10), [&](doc::CharProps& p) { p.size = c.from; }).value();
    run(c.cmd);
    EXPECT_EQ(runs(0)[0][1]["size"], c.to) << c.cmd << " from " << c.from;
  }
  // Mixed sizes step from the first run only.
  s.doc.format_range(Pos::body(0, 5), Pos::body(0, 10), [](doc::CharProps& p) { p.size = 20; }).value();
  s.doc.format_range(Pos::body(0, 0), Pos::body(0, 5), [](doc::CharProps& p) { p.size = 10; }).value();
  EXPECT_EQ(state()["size"], nullptr);
  run("format.growFont");
  EXPECT_EQ(runs(0), Json::parse(R"([[10, {"size": 10.5, "sizeCs": 10.5}]])"));
}

TEST_F(Format, FontNames) {
  select(0, 0, 0, 10);
  run("format.font", {{"name", "  Liberation Serif  "}});
  EXPECT_EQ(runs(0)[0][1]["font"], "Liberation Serif");
  EXPECT_EQ(runs(0)[0][1]["fontCs"], "Liberation Serif");
  EXPECT_FALSE(runs(0)[0][1].contains("fontEa"));
  run("format.font", {{"eastAsia", "MS Mincho"}});
  EXPECT_EQ(runs(0)[0][1]["fontEa"], "MS Mincho");
  EXPECT_EQ(runs(0)[0][1]["font"], "Liberation Serif");
  for (const Json& bad : {Json(""), Json(" "), Json(12), Json(std::string(129, 'a'))})
    EXPECT_EQ(error("format.font", {{"name", bad}}), "bad parameters: bad font name `name`") << bad;
  EXPECT_EQ(error("format.font", {{"name", "A"}, {"eastAsia", 3}}), "bad parameters: bad font name `eastAsia`");
  EXPECT_EQ(error("format.font", Json::object()), "bad parameters: `name` or `eastAsia` (string) is required");
}

TEST_F(Format, ColoursHighlightsAndShading) {
  select(0, 0, 0, 10);
  EXPECT_EQ(state()["color"], "auto");
  for (const char* c : {"ff0000", " #FF0000 ", "FF0000"}) {
    run("format.color", {{"color", c}});
    EXPECT_EQ(state()["color"], "FF0000") << c;
  }
  run("format.color", {{"color", "AutoMatic"}});
  EXPECT_EQ(state()["color"], "auto");
  EXPECT_EQ(error("format.color", {{"color", "red"}}), "bad parameters: color must be RRGGBB or auto");
  EXPECT_EQ(error("format.color", Json::object()), "bad parameters: `color` (string) is required");

  struct {
    Json name;
    const char* stored;
  } highlights[] = {{"green", "brightGreen"}, {"Green", "brightGreen"}, {"darkGreen", "green"},
                    {"Gray-50%", "gray50"},   {"gray 50", "gray50"},    {"No Color", "none"},
                    {"nocolor", "none"},      {"none", "none"},         {nullptr, "yellow"}};
  for (const auto& h : highlights) {
    Json params = Json::object();
    if (!h.name.is_null()) params["color"] = h.name;
    run("format.highlight", params);
    EXPECT_EQ(runs(0)[0][1]["highlight"], h.stored) << h.name;
  }
  EXPECT_EQ(error("format.highlight", {{"color", "purple"}}), "bad parameters: unknown highlight colour `purple`");
  run("format.highlight", {{"color", "none"}});
  EXPECT_EQ(state()["highlight"], nullptr);

  run("format.shading", {{"color", "00FF00"}});
  EXPECT_EQ(runs(0)[0][1]["shading"], Json::parse("[0, 255, 0]"));
  run("format.shading", {{"color", "nope"}});
  EXPECT_FALSE(runs(0)[0][1].contains("shading"));
}

TEST_F(Format, SpacingScalePositionClamp) {
  select(0, 0, 0, 10);
  run("format.spacing", {{"points", 250}});
  run("format.scale", {{"percent", 0}});
  run("format.position", {{"points", -2000}});
  Json p = runs(0)[0][1];
  EXPECT_EQ(p["spacing"], 100);
  EXPECT_EQ(p["scale"], 1);
  EXPECT_EQ(p["position"], -1584);
  run("format.scale", {{"percent", 1000}});
  EXPECT_EQ(runs(0)[0][1]["scale"], 600);
  EXPECT_EQ(error("format.scale", Json::object()), "bad parameters: `percent` (number) is required");
}

TEST_F(Format, CharacterStyleSetAndResets) {
  select(0, 0, 0, 5);
  const doc::Style* emph = s.doc.styles.find("Emphasis");
  ASSERT_TRUE(emph);
  std::string lower = emph->name;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  run("format.charStyle", {{"style", lower}});
  EXPECT_EQ(runs(0)[0][1]["style"], emph->id);
  EXPECT_EQ(error("format.charStyle", {{"style", "Nope"}}), "no style `Nope`");

  run("format.set", {{"props", {{"size", 14}, {"bold", true}}}});
  EXPECT_EQ(runs(0)[0][1]["sizeCs"], 14);
  EXPECT_EQ(runs(0)[0][1]["boldCs"], true);
  run("format.set", {{"props", {{"size", 14}, {"sizeCs", 10}}}});
  EXPECT_EQ(runs(0)[0][1]["sizeCs"], 10);
  EXPECT_NE(error("format.set", {{"props", {{"size", "big"}}}}), "ok");
  EXPECT_EQ(error("format.set", {{"props", {{"ins", 7}}}}), "bad parameters: no such revision");

  run("format.resetChar");
  EXPECT_EQ(runs(0)[0][1], Json({{"style", emph->id}}));
}

TEST_F(Format, ClearRemovesParagraphFormattingButKeepsLinks) {
  s.doc
      .format_range(Pos::body(0, 0), Pos::body(0, 5),
                    [](doc::CharProps& c) {
                      c.bold = true;
                      c.link = "https://example.org";
                    })
      .value();
  s.doc.format_paragraphs(Pos::body(0, 0), Pos::body(0, 0), [](doc::ParaProps& p) { p.style = "Heading1"; }).value();
  select(0, 0, 0, 10);
  run("format.clear");
  EXPECT_EQ(runs(0)[0][1], Json({{"link", "https://example.org"}}));
  EXPECT_FALSE(para(0).contains("props"));
  // With a collapsed caret the pending formatting becomes an empty record.
  select(2, 0, 2, 0);
  run("format.bold");
  run("format.clear");
  ASSERT_TRUE(s.typing);
  EXPECT_TRUE(s.typing->is_empty());
}

TEST_F(Format, StateOfCaretAndStyle) {
  select(1, 0, 1, 0);
  Json st = state();
  EXPECT_EQ(st.size(), 20u);
  EXPECT_EQ(st["style"], "Normal");
  EXPECT_EQ(st["styleName"], s.doc.styles.get("Normal")->name);
  EXPECT_FALSE(st["bold"]);
  run("format.bold");
  EXPECT_TRUE(state()["bold"]);
  EXPECT_FALSE(state()["subscript"]);
  EXPECT_FALSE(state()["superscript"]);
  // A style id the sheet lacks repeats the id.
  s.doc.format_paragraphs(Pos::body(1, 0), Pos::body(1, 0), [](doc::ParaProps& p) { p.style = "Ghost"; }).value();
  EXPECT_EQ(state()["styleName"], "Ghost");
  run("format.fontDialog");
  EXPECT_EQ(s.ui_requests.back(), Json({{"open", "font"}}));
}

TEST_F(Format, LiveCharsSkipTrackedDeletions) {
  s.doc.format_range(Pos::body(0, 1), Pos::body(0, 3), [](doc::CharProps& c) { c.del = 0; }).value();
  auto chars = cmd::format::live_chars(*s.doc.para(StoryRef::body(), Path::top(0)), 0, 5);
  std::vector<size_t> offs;
  for (auto [o, c] : chars) offs.push_back(o);
  EXPECT_EQ(offs, (std::vector<size_t>{0, 3, 4}));
}

}  // namespace
}  // namespace folimo::engine
