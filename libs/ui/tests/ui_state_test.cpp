#include "ui/ui_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace folimo::ui;
namespace us = folimo::ui::ui_state;
using Json = nlohmann::json;

namespace {

UiState read_stored(const std::string& text) {
  auto s = us::from_json(text);
  EXPECT_TRUE(s) << text;
  return s.value_or(UiState{});
}

}  // namespace

TEST(UiState, WritesEveryStoredMemberInRecordOrder) {
  UiState s;
  std::string text = us::to_pretty(s);
  auto parsed = nlohmann::ordered_json::parse(text);
  ASSERT_EQ(parsed.size(), us::kWrittenMembers);
  std::vector<std::string> keys;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys.front(), "nuvexSave");
  EXPECT_EQ(keys[19], "theme");
  EXPECT_EQ(keys[20], "uiScale");
  EXPECT_EQ(keys[21], "animations");
  EXPECT_EQ(keys.back(), "dictionary");
  EXPECT_FALSE(parsed.contains("interfaceSize"));
  EXPECT_FALSE(parsed.contains("dark"));
  // Pretty form: two-space indent, empty containers closed on one line, floats with a fraction.
  EXPECT_EQ(text.substr(0, 18), "{\n  \"nuvexSave\": {");
  EXPECT_NE(text.find("\"recent\": [],"), std::string::npos);
  EXPECT_NE(text.find("\"readAloudRate\": 1.0,"), std::string::npos);
  EXPECT_NE(text.find("\"confidence\": 60.0"), std::string::npos);
  EXPECT_NE(text.find("\"window\": null,"), std::string::npos);
  EXPECT_NE(text.find("\"uiScale\": \"auto\","), std::string::npos);
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(parsed["nuvexSave"]["quotaMb"], 2048);
  EXPECT_EQ(parsed["nuWorkspace"]["layout"], "classic");
  EXPECT_EQ(parsed["editing"]["autoParagraphDirection"], true);
  EXPECT_EQ(parsed["nuSavedView"]["numeral"], "arabic");
}

TEST(UiState, RoundTripKeepsNullAgainstAbsent) {
  UiState s;
  s.nuHunspellEngine = "/usr/bin/hunspell";
  s.window = WindowGeometry{folimo::toolkit::Vec2{10, 20}, 1000, 700, false, std::nullopt};
  s.uiScale = InterfaceSize{125};
  s.theme = Appearance::Dark;
  s.recentSymbols = {{"ع", "Amiri"}};
  s.readAloudLanguages["ar"] = LanguageVoice{std::nullopt, 1.25f};
  s.keyboard.assigned["Ctrl+K"] = "insert.link";
  s.ribbon.qat = std::vector<std::string>{"file.save"};
  s.nuvexAuthorIdentity = AuthorIdentity{std::string("Huda")};
  s.editing.measurementUnits = folimo::geom::Unit::centimeters;
  UiState back = read_stored(us::to_pretty(s));
  EXPECT_EQ(back, s);
  // A null stored for an optional member stays absent; a missing one keeps its default.
  UiState nulls = read_stored(R"({"nuHunspellEngine": null, "window": null, "ribbon": {"qat": null}})");
  EXPECT_FALSE(nulls.nuHunspellEngine);
  EXPECT_FALSE(nulls.window);
  EXPECT_FALSE(nulls.ribbon.qat);
  EXPECT_EQ(nulls, UiState{});
  // The value form holds the same members, sorted.
  Json v = us::to_value(s);
  EXPECT_EQ(v.begin().key(), "alignmentGuides");
  EXPECT_EQ(us::read(v), s);
}

TEST(UiState, WhatIsNoRecordAtAll) {
  for (const char* bad : {"[]", "[1, 2]", "3", "null", "not json", "", "{\"a\": "})
    EXPECT_FALSE(us::from_json(bad)) << bad;
  EXPECT_EQ(read_stored("{}"), UiState{});
}

TEST(UiState, EveryMemberOfTheWrongTypeKeepsItsDefault) {
  Json wrong = Json::object();
  Json defaults = us::to_value(UiState{});
  for (auto it = defaults.begin(); it != defaults.end(); ++it)
    wrong[it.key()] = it->is_string() || it->is_null() ? Json(12) : Json("wrong");
  wrong["dark"] = "wrong";
  wrong["uiScale"] = true;
  UiState s = read_stored(wrong.dump());
  // uiScale never fails: anything but a number is automatic, its default.
  EXPECT_EQ(s, UiState{});
}

TEST(UiState, LenientCodesAndScale) {
  EXPECT_EQ(read_stored(R"({"theme": 3, "tab": "Insert"})").theme, Appearance::Light);
  EXPECT_EQ(read_stored(R"({"theme": 3, "tab": "Insert"})").tab, "Insert");
  EXPECT_EQ(read_stored(R"({"theme": "  DARK "})").theme, Appearance::Dark);
  EXPECT_EQ(read_stored(R"({"theme": "dusk"})").theme, Appearance::Light);
  EXPECT_EQ(read_stored(R"({"animations": "Off"})").animations, Animations::Off);
  EXPECT_EQ(read_stored(R"({"animations": "never"})").animations, Animations::System);

  struct Case {
    const char* stored;
    std::optional<uint16_t> percent;
  };
  for (const Case& c : std::vector<Case>{{"125.5", 126},
                                         {"124.5", 125},
                                         {"10", 50},
                                         {"1000", 300},
                                         {"-20", 50},
                                         {"1e300", 300},
                                         {"\"125\"", std::nullopt},
                                         {"\"auto\"", std::nullopt},
                                         {"true", std::nullopt},
                                         {"null", std::nullopt},
                                         {"[150]", std::nullopt}})
    EXPECT_EQ(read_stored(std::string(R"({"uiScale": )") + c.stored + "}").uiScale.percent, c.percent) << c.stored;
  EXPECT_EQ(us::to_json(InterfaceSize{126}), Json(126));
}

TEST(UiState, UnitsMigration) {
  using folimo::geom::Unit;
  EXPECT_EQ(read_stored(R"({"editing": {"units": "centimeters"}})").editing.measurementUnits, Unit::centimeters);
  EXPECT_EQ(read_stored(R"({"editing": {"units": "inches"}})").editing.measurementUnits, std::nullopt);
  EXPECT_EQ(read_stored(R"({"editing": {"units": "centimeters", "measurementUnits": "millimeters"}})")
                .editing.measurementUnits,
            Unit::millimeters);
  EXPECT_EQ(read_stored(R"({"editing": {"units": 4}})").editing.measurementUnits, std::nullopt);
  // The rest of the editing record still reads over its defaults.
  UiState s = read_stored(R"({"editing": {"units": "centimeters", "overtype": true, "markGrammar": "yes"}})");
  EXPECT_TRUE(s.editing.overtype);
  EXPECT_TRUE(s.editing.markGrammar);
  EXPECT_TRUE(s.editing.autoParagraphDirection);
}

TEST(UiState, NestedRecordsFallBackMemberByMember) {
  UiState s = read_stored(R"({"nuvexSave": {"retainDays": "7", "quotaMb": 10}})");
  EXPECT_EQ(s.nuvexSave.retainDays, 30u);
  EXPECT_EQ(s.nuvexSave.quotaMb, 10u);
  SaveSettings expected;
  expected.quotaMb = 10;
  EXPECT_EQ(s.nuvexSave, expected);

  // Lists are taken whole or not at all.
  EXPECT_TRUE(read_stored(R"({"recent": ["a.docx", 3]})").recent.empty());
  EXPECT_EQ(read_stored(R"({"recent": ["a.docx"]})").recent, std::vector<std::string>{"a.docx"});

  // Entries of a map are kept one by one.
  s = read_stored(R"({"keyboard": {"assigned": {"Ctrl+K": "insert.link", "Ctrl+J": 5}}})");
  EXPECT_EQ(s.keyboard.assigned, (std::map<std::string, std::string>{{"Ctrl+K", "insert.link"}}));

  // A window object is taken whole: a refused one leaves no geometry.
  EXPECT_FALSE(read_stored(R"({"window": {"width": "wide", "height": 600}})").window);
  EXPECT_EQ(read_stored(R"({"window": {"width": 900, "height": 600}})").window->width, 900);

  // Codes of nested records are exact words.
  s = read_stored(R"({"nuWorkspace": {"layout": "menu", "optionsDock": "left"}})");
  EXPECT_EQ(s.nuWorkspace.layout, WorkspaceLayout::menu);
  EXPECT_EQ(s.nuWorkspace.optionsDock, OptionsDock::top);
  EXPECT_EQ(read_stored(R"({"nuTheme": {"accent": "cyan", "theme": "neon"}})").nuTheme.accent, "cyan");
}

TEST(UiState, DeepObjectsAreTakenWholeOrNotAtAll) {
  // editing.markup sits at depth 2: its members fall back one by one.
  Json markup = us::to_value(UiState{})["editing"]["markup"];
  ASSERT_TRUE(markup.is_object());
  // Five levels down the stored object is one value: the whole autocorrect
  // record under editing is kept as stored.
  UiState s = read_stored(R"({"editing": {"autocorrect": {"a": {"b": {"c": {"d": {"e": 1}}}}}}})");
  EXPECT_EQ(s.editing.autocorrect["a"]["b"]["c"]["d"]["e"], 1);
}

TEST(UiState, PositionalForm) {
  auto s = us::read(Json::parse(R"([{"quotaMb": 5}, {"style": "vDot", "minDigits": 3}])"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->nuvexSave.quotaMb, 5u);
  EXPECT_EQ(s->nuRevision.style, RevisionStyle::vDot);
  EXPECT_EQ(s->tab, "Home");
  Json too_long = Json::array();
  for (size_t i = 0; i <= us::kMembers; ++i) too_long.push_back(nullptr);
  EXPECT_EQ(us::read(too_long).error(), "fewer elements in array");
  EXPECT_FALSE(us::read(Json::parse(R"({"recentCount": -1})")));
  EXPECT_FALSE(us::read(Json::parse(R"({"recentCount": 1.5})")));
}

TEST(UiState, LargeStoredMapsReadInOnePass) {
  // A stored key map with many entries: every entry is read once.
  Json stored = Json::object();
  for (int i = 0; i < 20000; ++i) stored["keyboard"]["assigned"]["Key" + std::to_string(i)] = "cmd";
  UiState s = read_stored(stored.dump());
  EXPECT_EQ(s.keyboard.assigned.size(), 20000u);
}
