// Paragraph edits through the command road: alignment mirrored for
// right-to-left paragraphs, direction, indents, spacing, flags, levels,
// the generic setter and the small style commands.

#include <gtest/gtest.h>

#include "doc/json/document_json.h"
#include "engine/cmd/mod.h"
#include "engine/cmd/para.h"
#include "fixture.h"
#include "json/value.h"

namespace folimo::engine {
namespace {

using doc::Path;
using doc::StoryRef;

struct Para : ::testing::Test {
  // Paragraph 0 left to right, paragraph 1 right to left (set below), 2 plain.
  Session s{engine_test::doc_of("one\nاثنان\nthree")};
  void SetUp() override {
    s.doc.para_mut(StoryRef::body(), Path::top(1)).value()->props.bidi = true;
    select(0, 0, 0, 0);
  }
  Json run(std::string_view name, const Json& params = Json::object()) {
    auto r = s.run(name, params);
    EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().message());
    return r ? *r : Json();
  }
  std::string error(std::string_view name, const Json& params = Json::object()) {
    auto r = s.run(name, params);
    return r ? std::string("ok") : r.error().message();
  }
  void select(uint32_t p0, uint64_t a, uint32_t p1, uint64_t b) { s.sel = {Pos::body(p0, a), Pos::body(p1, b)}; }
  // The paragraph's own formatting in its JSON form ({} when empty).
  Json props(uint32_t i) const {
    Json p = json::to_value(*s.doc.para(StoryRef::body(), Path::top(i)));
    return p.value("props", Json::object());
  }
  uint64_t stamp(uint32_t i) const { return s.doc.para(StoryRef::body(), Path::top(i))->stamp; }
};

TEST_F(Para, AlignmentMirrorsForRightToLeftAndToggles) {
  select(1, 0, 1, 0);
  run("para.alignLeft");
  EXPECT_EQ(props(1)["align"], "right");  // left on the page is the end edge
  run("para.alignLeft");
  EXPECT_EQ(props(1)["align"], "left");  // back to the start edge
  run("para.alignRight");
  EXPECT_EQ(props(1)["align"], "left");
  select(0, 0, 0, 0);
  run("para.alignRight");
  EXPECT_EQ(props(0)["align"], "right");
  run("para.alignRight");
  EXPECT_EQ(props(0)["align"], "left");
}

TEST_F(Para, CenterTogglesEverySelectedParagraphBackToStart) {
  select(0, 0, 0, 0);
  run("para.alignCenter");
  select(0, 0, 2, 1);
  s.sel = {Pos::body(2, 1), Pos::body(0, 0)};  // caret in the centred paragraph
  run("para.alignCenter");
  for (uint32_t i : {0u, 1u, 2u}) EXPECT_EQ(props(i)["align"], "left") << i;
}

TEST_F(Para, CaretDirectionStandsInForAMissingOwnDirection) {
  s.doc.para_mut(StoryRef::body(), Path::top(1)).value()->props.bidi.reset();
  s.sel = {Pos::body(1, 2), Pos::body(0, 1)};  // caret in the left-to-right paragraph
  run("para.alignLeft");
  EXPECT_EQ(props(0)["align"], "left");
  EXPECT_EQ(props(1)["align"], "left");
}

TEST_F(Para, AlignByName) {
  select(1, 0, 1, 0);
  run("para.align", {{"value", "end"}});
  EXPECT_EQ(props(1)["align"], "right");
  run("para.align", {{"value", "both"}});
  EXPECT_EQ(props(1)["align"], "justify");
  run("para.align", {{"value", "left"}});
  EXPECT_EQ(props(1)["align"], "right");
  run("para.align", {{"value", "left"}});  // no toggling
  EXPECT_EQ(props(1)["align"], "right");
  EXPECT_EQ(error("para.align", {{"value", 3}}), "bad parameters: `value` (string) is required");
  EXPECT_EQ(error("para.align", {{"value", "middle"}}), "bad parameters: unknown alignment `middle`");
}

TEST_F(Para, DirectionCommands) {
  run("para.rtl");
  EXPECT_EQ(props(0)["bidi"], true);
  run("para.rtl", {{"value", false}});
  EXPECT_EQ(props(0)["bidi"], false);
  run("para.ltr", {{"value", false}});
  EXPECT_EQ(props(0)["bidi"], true);
}

TEST_F(Para, IndentsAndHanging) {
  run("para.indents", {{"left", 2000}, {"firstLine", -20}});
  EXPECT_EQ(props(0), Json::parse(R"({"indentFirst": -20, "indentFirstChars": 0, "indentLeft": 1584,
                                       "indentLeftChars": 0})"));
  uint64_t before = stamp(0);
  run("para.indents", {{"left", "36"}});
  EXPECT_EQ(props(0)["indentLeft"], 1584);
  EXPECT_NE(stamp(0), before);
  select(2, 0, 2, 0);
  run("para.hangingIndent");
  run("para.hangingIndent");
  EXPECT_EQ(props(2)["indentLeft"], 72);
  EXPECT_EQ(props(2)["indentFirst"], -36);
  run("para.removeHanging");
  EXPECT_EQ(props(2)["indentLeft"], 36);
  EXPECT_EQ(props(2)["indentFirst"], 0);
}

TEST_F(Para, LineSpacingRulesAndClamps) {
  struct {
    Json params;
    const char* rule;
    float value;
  } cases[] = {
      {{{"value", 0}}, "multiple", 0.06f},
      {{{"exactly", 0.1}}, "exactly", 0.7f},
      {{{"atLeast", 12}, {"exactly", 20}}, "atLeast", 12},
  };
  for (const auto& c : cases) {
    run("para.lineSpacing", c.params);
    EXPECT_EQ(props(0)["lineSpacing"], Json({{"rule", c.rule}, {"value", double(c.value)}})) << c.params;
  }
  EXPECT_EQ(error("para.lineSpacing"), "bad parameters: `value` (number) is required");
  run("para.oneAndHalf");
  EXPECT_EQ(props(0)["lineSpacing"], Json::parse(R"({"rule": "multiple", "value": 1.5})"));
}

TEST_F(Para, SpacingSwitchesAutomaticOffAndToggles) {
  s.doc.para_mut(StoryRef::body(), Path::top(0)).value()->props.spaceBeforeAuto = true;
  run("para.spacing", {{"before", 6}});
  EXPECT_EQ(props(0)["spaceBefore"], 6);
  EXPECT_EQ(props(0)["spaceBeforeAuto"], false);
  run("para.spacing", {{"before", -5}});
  EXPECT_EQ(props(0)["spaceBefore"], 0);
  run("para.addSpaceBefore");
  EXPECT_EQ(props(0)["spaceBefore"], 12);
  s.doc.para_mut(StoryRef::body(), Path::top(0)).value()->props.spaceBefore = 3;
  run("para.addSpaceBefore");
  EXPECT_EQ(props(0)["spaceBefore"], 0);
}

TEST_F(Para, ResetKeepsStyleListAndDropCap) {
  auto& pp = s.doc.para_mut(StoryRef::body(), Path::top(0)).value()->props;
  pp.style = "Heading1";
  pp.numbering = doc::NumRef{1, 2};
  pp.dropCap = 1;
  pp.align = doc::Align::center;
  pp.keepNext = true;
  run("para.reset");
  EXPECT_EQ(props(0), Json::parse(R"({"dropCap": 1, "numbering": {"level": 2, "num": 1}, "style": "Heading1"})"));
}

TEST_F(Para, ListAndOutlineLevels) {
  s.doc.para_mut(StoryRef::body(), Path::top(0)).value()->props.numbering = doc::NumRef{1, 0};
  select(0, 0, 1, 0);
  run("para.listLevel", {{"level", 12}});
  EXPECT_EQ(props(0)["numbering"]["level"], 8);
  EXPECT_FALSE(props(1).contains("numbering"));
  for (const Json& p : {Json{{"level", -1}}, Json::object()}) {
    run("para.listLevel", p);
    EXPECT_EQ(props(0)["numbering"]["level"], 0);
  }
  select(0, 0, 0, 0);
  run("para.outlineLevel", {{"level", 3}});
  EXPECT_EQ(props(0)["outlineLevel"], 3);
  run("para.outlineLevel", {{"level", 11}});
  EXPECT_EQ(props(0)["outlineLevel"], 9);
  run("para.outlineLevel");
  EXPECT_FALSE(props(0).contains("outlineLevel"));
}

TEST_F(Para, FlagsToggleFromTheOwnValue) {
  run("para.keepNext");
  EXPECT_EQ(props(0)["keepNext"], true);
  run("para.keepNext");
  EXPECT_EQ(props(0)["keepNext"], false);
  run("para.widowControl", {{"value", false}});
  EXPECT_EQ(props(0)["widowControl"], false);
}

TEST_F(Para, SetterAppliesPageEdgesAfterProps) {
  run("para.set", {{"props", {{"bidi", true}}}, {"onPage", {{"align", "left"}, {"left", 18}}}});
  EXPECT_EQ(props(0), Json::parse(R"({"align": "right", "bidi": true, "indentRight": 18})"));
  EXPECT_NE(error("para.set"), "ok");
  EXPECT_EQ(error("para.set", {{"props", Json::object()}, {"onPage", {{"align", "middle"}}}}),
            "bad parameters: unknown alignment `middle`");
  EXPECT_EQ(props(0)["align"], "right");
}

TEST_F(Para, IndentStepsByTheDefaultTabOrTheListLevel) {
  struct {
    float from;
    const char* cmd;
    float to;
  } cases[] = {{10, "para.indent", 36},  {36, "para.indent", 72}, {36, "para.outdent", 0},
               {40, "para.outdent", 36}, {0, "para.outdent", 0},  {-10, "para.indent", 0}};
  for (const auto& c : cases) {
    s.doc.para_mut(StoryRef::body(), Path::top(0)).value()->props.indentLeft = c.from;
    run(c.cmd);
    EXPECT_EQ(props(0)["indentLeft"], c.to) << c.cmd << " from " << c.from;
    EXPECT_EQ(props(0)["indentLeftChars"], 0);
  }
  s.doc.settings.defaultTab = 0;
  s.doc.para_mut(StoryRef::body(), Path::top(0)).value()->props.indentLeft = 2.5f;
  run("para.indent");
  EXPECT_EQ(props(0)["indentLeft"], 3);
  // List paragraphs change level, bounded, and keep their indent; list 0 is no list.
  auto& pp = s.doc.para_mut(StoryRef::body(), Path::top(2)).value()->props;
  pp.numbering = doc::NumRef{3, 8};
  select(2, 0, 2, 0);
  run("para.indent");
  EXPECT_EQ(props(2)["numbering"], Json::parse(R"({"level": 8, "num": 3})"));
  EXPECT_FALSE(props(2).contains("indentLeft"));
  s.doc.para_mut(StoryRef::body(), Path::top(2)).value()->props.numbering = doc::NumRef{0, 0};
  s.doc.settings.defaultTab = 36;
  run("para.indent");
  EXPECT_EQ(props(2)["indentLeft"], 36);
}

TEST_F(Para, BorderKindsAndExactSides) {
  const Json kNoSides =
      Json::parse(R"({"between": null, "bottom": null, "inside_v": null, "left": null, "right": null, "top": null})");
  run("para.borders");
  EXPECT_EQ(props(0)["borders"]["bottom"],
            Json::parse(R"({"color": null, "space": 1, "style": "single", "width": 0.5})"));
  run("para.borders", {{"kind", "bottom"}});
  EXPECT_EQ(props(0)["borders"], kNoSides);  // an empty set hides a style's borders
  run("para.borders", {{"kind", "left"}, {"width", 10}});
  EXPECT_EQ(props(0)["borders"]["left"]["width"], 6);
  EXPECT_EQ(props(0)["borders"]["left"]["space"], 4);
  run("para.borders", {{"kind", "all"}});
  EXPECT_TRUE(props(0)["borders"].contains("inside_v"));
  run("para.borders", {{"kind", "horizontalLine"}, {"width", 3}, {"color", "FF0000"}});
  Json line = kNoSides;
  line["bottom"] = Json::parse(R"({"color": [255, 0, 0], "space": 1, "style": "single", "width": 1.5})");
  EXPECT_EQ(props(0)["borders"], line);
  run("para.borders", {{"kind", "none"}});
  run("para.borders", {{"kind", "top"}, {"style", "none"}});
  EXPECT_EQ(props(0)["borders"], kNoSides);
  run("para.borders", {{"sides", {{"top", Json::object()}, {"left", {{"style", "double"}, {"width", 0.1}}}}}});
  Json exact = kNoSides;
  exact["left"] = Json::parse(R"({"color": null, "space": 4, "style": "double", "width": 0.25})");
  exact["top"] = Json::parse(R"({"color": null, "space": 1, "style": "single", "width": 0.5})");
  EXPECT_EQ(props(0)["borders"], exact);
  for (const Json& bad : {Json(nullptr), Json::array()})
    EXPECT_EQ(error("para.borders", {{"sides", bad}}), "bad parameters: `sides` is an object");
  run("para.shading", {{"color", "#00FF00"}});
  EXPECT_EQ(props(0)["shading"], Json::parse("[0, 255, 0]"));
  run("para.shading", {{"color", "green"}});
  EXPECT_FALSE(props(0).contains("shading"));
}

TEST_F(Para, AsianTypographyReportsTheCaretFlags) {
  Json r = run("para.asianTypography");
  EXPECT_EQ(r["asianTypography"], Json::parse(R"({"autoSpaceDE": true, "autoSpaceDN": true, "kinsoku": true,
                                                  "overflowPunct": true, "topLinePunct": false, "wordWrap": true})"));
  EXPECT_FALSE(props(0).contains("kinsoku"));
  r = run("para.asianTypography", {{"kinsoku", false}, {"wordWrap", "no"}});
  EXPECT_EQ(r["asianTypography"]["kinsoku"], false);
  EXPECT_EQ(props(0), Json::parse(R"({"kinsoku": false})"));
}

TEST_F(Para, ApplyingStylesAndHeadings) {
  auto& p0 = *s.doc.para_mut(StoryRef::body(), Path::top(0)).value();
  p0.props.numbering = doc::NumRef{2, 0};
  s.doc
      .format_range(Pos::body(0, 0), Pos::body(0, 3),
                    [](doc::CharProps& c) {
                      c.font = "Arial";
                      c.size = 16;
                      c.bold = true;
                    })
      .value();
  run("para.heading2", {{"style", "Title"}});
  EXPECT_EQ(props(0), Json::parse(R"({"style": "Heading2"})"));
  Json p = json::to_value(*s.doc.para(StoryRef::body(), Path::top(0)));
  EXPECT_EQ(p["runs"][0]["props"], Json::parse(R"({"bold": true})"));
  // Across two paragraphs direct fonts stay; list 0 (no list) stays with Normal.
  s.doc.para_mut(StoryRef::body(), Path::top(2)).value()->props.numbering = doc::NumRef{0, 0};
  s.doc.format_range(Pos::body(1, 0), Pos::body(1, 2), [](doc::CharProps& c) { c.size = 16; }).value();
  select(1, 0, 2, 2);
  run("para.normal");
  EXPECT_EQ(props(2)["numbering"]["num"], 0);
  p = json::to_value(*s.doc.para(StoryRef::body(), Path::top(1)));
  EXPECT_EQ(p["runs"][0]["props"]["size"], 16);
  // A character style formats the text only.
  select(0, 0, 0, 3);
  run("para.style", {{"style", "emphasis"}});
  EXPECT_EQ(props(0)["style"], "Heading2");
  EXPECT_EQ(json::to_value(*s.doc.para(StoryRef::body(), Path::top(0)))["runs"][0]["props"]["style"], "Emphasis");
  EXPECT_EQ(error("para.style", {{"style", "Nope"}}), "bad parameters: no style `Nope`");
}

TEST_F(Para, ApplyStylesOpensThePaneOrRunsTheStyle) {
  EXPECT_EQ(run("styles.apply"), Json({{"pane", true}}));
  EXPECT_TRUE(s.view.stylesPane);
  EXPECT_EQ(error("styles.apply", {{"style", "  "}}), "bad parameters: `style` must not be empty");
  EXPECT_EQ(error("styles.apply", {{"style", 3}}), "bad parameters: `style` must be a string (name or id)");
  run("styles.apply", {{"style", "Heading1"}});
  EXPECT_EQ(props(0)["style"], "Heading1");
}

TEST_F(Para, HeadingStylesComeFromTheBuiltInSheet) {
  s.doc.styles.remove("Heading4");
  s.doc.styles.remove("Heading4Char");
  EXPECT_EQ(cmd::para::ensure_heading_style(s, 4), "Heading4");
  EXPECT_TRUE(s.doc.styles.get("Heading4"));
  EXPECT_EQ(bool(s.doc.styles.get("Heading4Char")), bool(doc::StyleSheet::builtin().get("Heading4Char")));
  s.doc.para_mut(StoryRef::body(), Path::top(0)).value()->props.outlineLevel = 2;
  ASSERT_TRUE(cmd::para::set_heading(s, StoryRef::body(), Path::top(0), true, 0));
  EXPECT_EQ(props(0), Json::parse(R"({"style": "Heading1"})"));
  ASSERT_TRUE(cmd::para::set_heading(s, StoryRef::body(), Path::top(0), true, 12));
  EXPECT_EQ(props(0)["style"], "Heading9");
  ASSERT_TRUE(cmd::para::set_heading(s, StoryRef::body(), Path::top(0), false, 1));
  EXPECT_EQ(props(0), Json::object());
}

TEST_F(Para, CreateStyleFromTheSelectionAndApplyIt) {
  s.doc.format_range(Pos::body(0, 0), Pos::body(0, 2), [](doc::CharProps& c) { c.bold = true; }).value();
  select(0, 2, 0, 2);  // between the bold run and the plain one
  Json r = run("styles.create", {{"name", "  My Quote "}, {"basedOn", "nothing"}});
  EXPECT_EQ(r, Json({{"id", "MyQuote"}}));
  const doc::Style* st = s.doc.styles.get("MyQuote");
  ASSERT_TRUE(st);
  EXPECT_EQ(st->name, "My Quote");
  EXPECT_EQ(st->basedOn, "Normal");
  EXPECT_EQ(st->chr.bold, true);
  EXPECT_EQ(props(0)["style"], "MyQuote");
  EXPECT_EQ(error("styles.create", {{"name", "my quote"}}), "a style named `my quote` already exists");
  EXPECT_EQ(error("styles.create", {{"name", " "}}), "bad parameters: name is empty");
  run("styles.create", {{"name", "!!"}, {"fromSelection", false}});
  EXPECT_TRUE(s.doc.styles.get("Style")->chr.is_empty());
}

TEST_F(Para, ModifyStyleOverlaysAndRestampsItsParagraphs) {
  s.doc.para_mut(StoryRef::body(), Path::top(2)).value()->props.style = "Heading1";
  uint64_t before = stamp(2);
  auto old = s.doc.styles.get("Normal")->chr;
  run("styles.modify", {{"style", "Normal"}, {"chr", {{"bold", true}}}, {"name", " "}, {"next", "Heading 1"}});
  const doc::Style* st = s.doc.styles.get("Normal");
  EXPECT_EQ(st->chr.bold, true);
  EXPECT_EQ(st->chr.font, old.font);
  EXPECT_EQ(st->name, "Normal");
  EXPECT_EQ(st->next, "Heading 1");
  // Heading1 is based on Normal: its paragraphs are laid out again too.
  EXPECT_NE(stamp(2), before);
  EXPECT_NE(error("styles.modify", {{"style", "Normal"}, {"chr", nullptr}}), "ok");
  EXPECT_NE(error("styles.modify", {{"style", "Normal"}, {"para", {{"align", "center"}}}, {"chr", 3}}), "ok");
  EXPECT_FALSE(s.doc.styles.get("Normal")->para.align);
}

TEST_F(Para, DeleteStyleRestylesItsUsers) {
  EXPECT_EQ(error("styles.delete", {{"style", "Normal"}}), "`Normal` is a built-in style and can't be deleted");
  run("styles.create", {{"name", "Sub Head"}, {"basedOn", "Heading1"}, {"fromSelection", false}});
  Json r = run("styles.delete", {{"style", "Sub Head"}});
  EXPECT_EQ(r, Json::parse(R"({"deleted": ["SubHead"], "restyled": 1})"));
  EXPECT_EQ(props(0)["style"], "Heading1");
  EXPECT_EQ(error("styles.delete", {{"style", "Sub Head"}}), "bad parameters: no style `Sub Head`");
}

TEST_F(Para, TabStopsMergeWithinHalfAPoint) {
  auto& own = s.doc.para_mut(StoryRef::body(), Path::top(0)).value()->props;
  own.tabs = std::vector<doc::TabStop>{{72.3f}, {72.8f}};
  run("para.tabs", {{"set", Json::parse(R"([{"pos": 72, "align": "right"}])")}});
  EXPECT_EQ(props(0)["tabs"], Json::parse(R"([{"align": "right", "leader": "none", "pos": 72},
                                               {"align": "left", "leader": "none", "pos": 72.80000305175781}])"));
  // Inherited stops are cancelled by clear stops of their own.
  s.doc.styles.get_mut("Normal")->para.tabs = std::vector<doc::TabStop>{{36}, {72}};
  run("para.tabs", {{"clearAll", true}, {"set", Json::parse(R"([{"pos": 100}])")}});
  EXPECT_EQ(props(0)["tabs"], Json::parse(R"([{"align": "clear", "leader": "none", "pos": 36},
                                               {"align": "clear", "leader": "none", "pos": 72},
                                               {"align": "left", "leader": "none", "pos": 100}])"));
  run("para.tabs", {{"tabs", Json::array()}});
  EXPECT_EQ(props(0)["tabs"], Json::array());
  run("para.tabs", {{"clear", {36}}});
  EXPECT_EQ(props(0)["tabs"], Json::parse(R"([{"align": "clear", "leader": "none", "pos": 36}])"));
  run("para.tabs", {{"default", 0}});
  EXPECT_EQ(s.doc.settings.defaultTab, 1);
  EXPECT_EQ(error("para.tabs", {{"set", Json::parse(R"([{"pos": 2000}])")}}),
            "bad parameters: tab positions are points within ±1584");
  Json many = Json::array();
  for (int i = 0; i < 65; ++i) many.push_back({{"pos", i}});
  EXPECT_EQ(error("para.tabs", {{"tabs", many}}), "bad parameters: at most 64 tab stops");
  EXPECT_EQ(error("para.tabs", {{"clear", "x"}}).rfind("bad parameters: `clear`: ", 0), 0u);
}

TEST_F(Para, StyleCommandsAndDialog) {
  Json list = run("styles.list");
  ASSERT_FALSE(list.empty());
  bool parentless = false;
  for (const Json& st : list) parentless = parentless || st["basedOn"].is_null();
  EXPECT_TRUE(parentless);
  size_t undo = s.undo_stack.size();
  run("styles.pane");
  run("styles.pane");
  EXPECT_FALSE(s.view.stylesPane);
  EXPECT_EQ(s.undo_stack.size(), undo);
  EXPECT_EQ(error("styles.addToGallery"), "bad parameters: `style` (string) is required");
  EXPECT_EQ(error("styles.addToGallery", {{"style", "Nope"}}), "bad parameters: no style `Nope`");
  run("styles.addToGallery", {{"style", "Heading1"}, {"value", false}});
  EXPECT_FALSE(s.doc.styles.get("Heading1")->quick);
  run("para.dialog");
  EXPECT_EQ(s.ui_requests.back(), Json({{"open", "paragraph"}}));
}

}  // namespace
}  // namespace folimo::engine
