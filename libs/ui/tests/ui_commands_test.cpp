#include <gtest/gtest.h>

#include <memory>

#include "doc/document.h"
#include "ui/app.h"
#include "ui/i18n/lang.h"
#include "ui/links.h"

using namespace folimo;
using namespace folimo::ui;
using Json = nlohmann::json;

namespace {

struct UiCommands : ::testing::Test {
  WordApp app{std::make_unique<engine::Session>(doc::Document::make()), {}};
  Json ok(std::string_view id, Json params = Json::object()) {
    auto r = app.run(id, std::move(params));
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error());
    return r.value_or(Json());
  }
  std::string refused(std::string_view id, Json params) {
    auto r = app.run(id, std::move(params));
    EXPECT_FALSE(r) << id;
    return r ? std::string() : r.error();
  }
};

}  // namespace

TEST_F(UiCommands, TabsAndFileView) {
  EXPECT_EQ(ok("ui.tab", Json{{"tab", "Insert"}}), (Json{{"tab", "Insert"}}));
  EXPECT_EQ(ok("ui.tab", Json{{"tab", "File"}}), (Json{{"tab", "Insert"}}));
  EXPECT_TRUE(app.ui_state.backstage);
  EXPECT_EQ(ok("ui.tab"), (Json{{"tab", "Home"}}));
  EXPECT_FALSE(app.ui_state.backstage);
  EXPECT_EQ(ok("ui.backstage", Json{{"value", "yes"}, {"page", "open"}}), (Json{{"backstage", true}}));
  EXPECT_EQ(app.ui_state.backstagePage, "open");
  EXPECT_EQ(refused("ui.caretAnimation", Json{{"value", "yes"}}), "`value` must be true or false");
  EXPECT_EQ(refused("ui.keytips", Json{{"value", 1}}), "`value` must be a boolean");
  app.ui_state.keytip_mode = 1;
  app.ui_state.keytip_buffer = "H";
  EXPECT_EQ(ok("ui.keytips", Json{{"value", false}}), (Json{{"enabled", false}}));
  EXPECT_EQ(app.ui_state.keytip_mode, 0);
  EXPECT_TRUE(app.ui_state.keytip_buffer.empty());
  EXPECT_EQ(ok("ui.collapseRibbon"), (Json{{"collapsed", true}}));
}

TEST_F(UiCommands, AppearanceAndLayout) {
  EXPECT_EQ(ok("ui.theme", Json{{"value", "  DARK "}}), (Json{{"theme", "dark"}, {"dark", true}}));
  EXPECT_EQ(refused("ui.theme", Json{{"value", "dusk"}}), "unknown theme \"dusk\"; use light, dark or system");
  app.ui_state.theme = Appearance::System;
  app.desktop_dark = Tri::yes;
  EXPECT_EQ(ok("ui.dark"), (Json{{"dark", false}, {"theme", "light"}}));
  EXPECT_EQ(ok("ui.animations", Json{{"value", "Off"}}),
            (Json{{"animations", "off"}, {"enabled", false}, {"system", nullptr}}));
  app.ui_state.animations = Animations::System;
  app.services.animations_allowed = [] { return false; };
  EXPECT_EQ(ok("ui.animations"), (Json{{"animations", "system"}, {"enabled", false}, {"system", false}}));
  EXPECT_EQ(ok("ui.layout", Json{{"value", " Menu"}}), (Json{{"layout", "menu"}}));
  EXPECT_EQ(refused("ui.layout", Json{{"value", "grid"}}), "unknown layout \"grid\"; use workspace, classic or menu");
}

TEST_F(UiCommands, LanguageAndInterfaceSize) {
  Json r = ok("ui.language", Json{{"value", "AR"}});
  EXPECT_EQ(r["language"], "ar");
  EXPECT_EQ(r["effective"], "ar");
  EXPECT_EQ(r["available"].size(), kLanguageCount);
  EXPECT_EQ(refused("ui.language", Json{{"value", "xx"}}).rfind("unknown language `xx`; use auto or one of en, ", 0),
            0u);

  struct Case {
    Json value;
    std::optional<uint16_t> percent;
  };
  for (const Case& c : std::vector<Case>{
           {"125 %", 125}, {"150%%", 150}, {" AUTO ", std::nullopt}, {10, 50}, {1000, 300}, {99.5, 100}}) {
    app.ui_state.uiScale = InterfaceSize{200};
    ok("ui.interfaceSize", Json{{"percent", c.value}});
    EXPECT_EQ(app.ui_state.uiScale.percent, c.percent) << c.value.dump();
  }
  for (const Json& bad : {Json(true), Json(nullptr), Json("big"), Json("inf"), Json("nan")})
    EXPECT_EQ(refused("ui.interfaceSize", Json{{"percent", bad}}),
              "`percent` must be \"auto\" or a number from 50 to 300")
        << bad.dump();
  EXPECT_EQ(ok("ui.interfaceSize", Json{{"value", 150}}), (Json{{"auto", false}, {"percent", 150}}));
  app.native_ppp = 2;
  EXPECT_EQ(ok("ui.interfaceSize", Json{{"value", "auto"}}), (Json{{"auto", true}, {"percent", 200}}));
}

TEST_F(UiCommands, DialogsAndRefusals) {
  EXPECT_EQ(ok("ui.dialog", Json{{"name", "symbol"}}), (Json{{"dialog", "symbol"}}));
  EXPECT_EQ(ok("ui.dialog"), (Json{{"dialog", nullptr}}));
  EXPECT_FALSE(app.dialog);
  EXPECT_EQ(ok("ui.contextMenu"), (Json{{"pending", "contextMenu"}}));
  EXPECT_TRUE(app.context_menu_request);
  EXPECT_NE(refused("ui.makeDefaultApp", Json::object()).find("can't change system defaults"), std::string::npos);
  // Unknown interface ids end at the session.
  EXPECT_EQ(refused("ui.nothing", Json::object()), "unknown command `ui.nothing`");
}

TEST_F(UiCommands, SaveChangesPrompt) {
  EXPECT_EQ(refused("ui.saveChanges", Json{{"answer", "dontSave"}}), "no Save Changes prompt is open");
  EXPECT_EQ(refused("ui.saveChanges", Json{{"answer", "DontSave"}}),
            "`answer` must be save, saveAs, later, dontSave or cancel");

  app.session().changed = true;
  EXPECT_EQ(ok("file.new"), (Json{{"pending", "saveChanges"}}));
  EXPECT_EQ(ok("ui.saveChanges", Json{{"answer", "cancel"}}), (Json{{"done", false}}));
  EXPECT_FALSE(app.dialog);
  EXPECT_TRUE(app.session().changed);

  // Keeping the changes for later needs local recovery; the prompt comes back with the reason.
  ok("file.new");
  std::string why = refused("ui.saveChanges", Json{{"answer", "later"}});
  EXPECT_EQ(why,
            "Couldn't save Document1, so it is still open and nothing was lost: Local recovery is unavailable; "
            "leave the document open or save it first.");
  ASSERT_TRUE(app.dialog);
  EXPECT_EQ(std::get<SaveChangesPrompt>(app.dialog->kind).message, why);

  // A prompt about another tab drops the command.
  app.workspace.active_tab = 7;
  EXPECT_EQ(refused("ui.saveChanges", Json{{"answer", "dontSave"}}),
            "the document the prompt asked about has been replaced");
  app.workspace.active_tab = 0;

  // Don't Save runs the held-back command as the user gave it.
  app.session().registry = std::make_shared<const engine::Registry>(
      std::vector<engine::CommandSpec>{{"file.new", "", "", "", "{}", engine::always,
                                        +[](engine::Session& s, const Json&) -> engine::CmdResult {
                                          s.set_document(doc::Document::make());
                                          return Json{{"new", true}};
                                        },
                                        false}});
  ok("file.new");
  uint64_t before = app.session().doc_generation;
  EXPECT_EQ(ok("ui.saveChanges", Json{{"answer", "dontSave"}}), (Json{{"done", true}, {"result", {{"new", true}}}}));
  EXPECT_GT(app.session().doc_generation, before);
  EXPECT_FALSE(app.dialog);
}

TEST(Links, OnlyWebAndMailLinksLeaveTheProgram) {
  struct Case {
    const char* url;
    bool opens;
  };
  for (const Case& c :
       {Case{"https://example.org/a?b=c", true}, Case{"HTTP://example.org", true},
        Case{"mailto:someone@example.org", true}, Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
        Case{"/usr/bin/xterm", false}, Case{"https://example.org/ --new-window", false}, Case{"http:relative", false},
        Case{"mailto:", false}, Case{"", false}})
    EXPECT_EQ(links::may_open(c.url), c.opens) << c.url;
}
