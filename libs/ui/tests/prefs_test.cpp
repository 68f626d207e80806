#include <gtest/gtest.h>

#include <memory>

#include "doc/document.h"
#include "ui/app.h"

using namespace folimo;
using namespace folimo::ui;
using Json = nlohmann::json;

namespace {

engine::CmdResult done(engine::Session&, const Json&) { return Json::object(); }

WordApp new_app() {
  auto s = std::make_unique<engine::Session>(doc::Document::make());
  s->registry = std::make_shared<const engine::Registry>(
      std::vector<engine::CommandSpec>{{"insert.link", "", "", "", "{}", engine::always, done, false},
                                       {"file.save", "", "", "", "{}", engine::always, done, false}});
  return WordApp(std::move(s), {});
}

}  // namespace

TEST(Prefs, HistoryNumbersComeIntoRange) {
  struct Case {
    uint64_t autosave, quota;
    uint32_t count, days;
    uint64_t want_autosave, want_quota;
    uint32_t want_count, want_days;
  };
  for (const Case& c : {Case{0, 5000000, 2000, 40000, 1, 1048576, 1000, 36500}, Case{100000, 10, 0, 0, 86400, 10, 1, 1},
                        Case{30, 2048, 50, 30, 30, 2048, 50, 30}}) {
    WordApp app = new_app();
    UiState s;
    s.nuvexSave.autoSaveSeconds = c.autosave;
    s.nuvexSave.quotaMb = c.quota;
    s.nuvexSave.retainCount = c.count;
    s.nuvexSave.retainDays = c.days;
    s.nuvexSave.autoSaveEnabled = false;
    app.apply_prefs(s);
    UiState back = app.prefs();
    EXPECT_EQ(back.nuvexSave.autoSaveSeconds, c.want_autosave);
    EXPECT_EQ(back.nuvexSave.quotaMb, c.want_quota);
    EXPECT_EQ(back.nuvexSave.retainCount, c.want_count);
    EXPECT_EQ(back.nuvexSave.retainDays, c.want_days);
    EXPECT_FALSE(back.nuvexSave.autoSaveEnabled);
    EXPECT_FALSE(app.session().autosave);
  }
}

TEST(Prefs, OlderMembersMigrate) {
  struct Case {
    std::optional<bool> dark;
    Appearance theme, want;
  };
  for (const Case& c :
       {Case{true, Appearance::Light, Appearance::Dark}, Case{false, Appearance::Dark, Appearance::Light},
        Case{std::nullopt, Appearance::System, Appearance::System}}) {
    WordApp app = new_app();
    UiState s;
    s.dark = c.dark;
    s.theme = c.theme;
    app.apply_prefs(s);
    EXPECT_EQ(app.ui_state.theme, c.want);
    EXPECT_FALSE(app.ui_state.dark);
  }

  struct Size {
    Json older;
    std::optional<uint16_t> scale;
    std::optional<double> pending;
  };
  for (const Size& c :
       {Size{100, std::nullopt, std::nullopt}, Size{100.4, std::nullopt, std::nullopt}, Size{150, std::nullopt, 150.0},
        Size{150, 120, std::nullopt}, Size{"150", std::nullopt, std::nullopt}}) {
    WordApp app = new_app();
    UiState s;
    s.interfaceSize = c.older;
    s.uiScale.percent = c.scale;
    app.apply_prefs(s);
    EXPECT_EQ(app.pending_interface_size, c.pending) << c.older.dump();
    EXPECT_FALSE(app.ui_state.interfaceSize);
  }
}

TEST(Prefs, StartStateAndOwners) {
  WordApp app = new_app();
  UiState s;
  s.tab = "Insert";
  s.backstage = true;
  s.initials = "ABCDEFGHIJKL";
  s.author = "Huda";
  s.dictionary = {"", "   ", std::string(65, 'x'), std::string(64, 'y'), " kitab "};
  s.keyboard.assigned = {{"Mod+K", "insert.link"}, {"Mod+J", "no.such"}};
  s.ribbon.qat = std::vector<std::string>{"file.save", "gone.command"};
  s.editing.overtype = true;
  s.nuSavedView.ruler = false;
  app.apply_prefs(s);

  EXPECT_EQ(app.ui_state.tab, "Home");
  EXPECT_FALSE(app.ui_state.backstage);
  EXPECT_EQ(app.session().initials, "ABCDEFGHI");
  EXPECT_EQ(app.session().author, "Huda");
  EXPECT_EQ(app.user_dictionary, (std::vector<std::string>{std::string(64, 'y'), "kitab"}));
  EXPECT_TRUE(app.session().prefs.overtype);
  EXPECT_FALSE(app.session().view.ruler);
  EXPECT_EQ(app.key_map.assigned, (std::map<std::string, std::string>{{"Mod+K", "insert.link"}}));

  // The owners' values come back; members moved out are not kept twice.
  EXPECT_TRUE(app.ui_state.dictionary.empty());
  EXPECT_TRUE(app.ui_state.keyboard.assigned.empty());
  UiState back = app.prefs();
  EXPECT_EQ(back.initials, "ABCDEFGHI");
  EXPECT_EQ(back.author, "Huda");
  EXPECT_EQ(back.dictionary.size(), 2u);
  EXPECT_EQ(back.keyboard.assigned.size(), 1u);
  EXPECT_EQ(back.ribbon.qat, std::vector<std::string>{"file.save"});
  EXPECT_TRUE(back.editing.overtype);
  EXPECT_FALSE(back.nuSavedView.ruler);
  auto written = nlohmann::ordered_json::parse(ui_state::to_pretty(back));
  EXPECT_FALSE(written.contains("dark"));
  EXPECT_FALSE(written.contains("interfaceSize"));
}
