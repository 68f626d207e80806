#include <gtest/gtest.h>

#include <memory>

#include "doc/document.h"
#include "ui/app.h"

using namespace folimo;
using namespace folimo::ui;
using Json = nlohmann::json;

namespace {

engine::CmdResult done(engine::Session&, const Json&) { return Json::object(); }

// A session whose commands answer at once, so the road is tested apart from the editing commands.
std::unique_ptr<engine::Session> new_session() {
  auto s = std::make_unique<engine::Session>(doc::Document::make());
  std::vector<engine::CommandSpec> records;
  for (const char* id :
       {"para.tabs", "view.ruler", "text.insert", "file.new", "file.close", "file.recover", "mailings.finish"})
    records.push_back({id, "", "", "", "{}", engine::always, done, false});
  s->registry = std::make_shared<const engine::Registry>(std::move(records));
  return s;
}

// A command that fails the way opening a protected file does.
engine::CmdResult protected_open(engine::Session&, const Json&) {
  return std::unexpected(engine::CmdError::failed("this document is protected with a password"));
}

}  // namespace

TEST(Road, KeepsEverything) {
  struct Case {
    const char* path;
    bool keeps;
  };
  for (const Case& c : {Case{"/tmp/Report.DOCX", true}, Case{"/home/a.b/c.d/notes.json", true}, Case{"x.odt", true},
                        Case{"plain.txt", false}, Case{"README", false}, Case{"/home/u/.docx", false}, Case{"/", false},
                        Case{"", false}, Case{"dir/..", false}})
    EXPECT_EQ(road::keeps_everything(c.path), c.keeps) << c.path;
}

TEST(Road, WorksWithoutDocument) {
  EXPECT_TRUE(road::works_without_document("file.open"));
  EXPECT_TRUE(road::works_without_document("help."));
  EXPECT_TRUE(road::works_without_document("help.about"));
  EXPECT_FALSE(road::works_without_document("help"));
  EXPECT_FALSE(road::works_without_document("file.save"));
  EXPECT_FALSE(road::works_without_document("UI.tab"));
}

TEST(Road, DialogsForMissingParameters) {
  struct Case {
    const char* id;
    const char* params;
    std::optional<std::string> dialog;
  };
  for (const Case& c : std::vector<Case>{
           {"para.tabs", "{}", "tabs"},
           {"para.tabs", "null", "tabs"},
           {"para.tabs", R"({"tabs": []})", std::nullopt},
           {"list.define", R"({"levels": null})", std::nullopt},
           {"list.define", R"({"other": 1})", "defineList"},
           {"chart.type", R"({"type": null})", "changeChartType"},
           {"insert.chart", R"({"type": null, "data": [1]})", std::nullopt},
           {"mailings.rules", R"({"rule": "skipIf"})", "ruleSkipIf"},
           {"mailings.rules", R"({"rule": "if"})", "ruleIf"},
           {"mailings.rules", R"({"rule": 3})", "ruleIf"},
           {"mailings.rules", R"({"rule": "ask"})", std::nullopt},
           {"mailings.rules", R"({"rule": "IF", "field": "Name"})", std::nullopt},
           {"tools.templates", R"({"path": "x"})", "templates"},
           {"insert.bookmark", R"({"name": null})", "bookmark"},
       })
    EXPECT_EQ(road::dialog_for_missing(c.id, Json::parse(c.params)), c.dialog) << c.id << " " << c.params;
}

TEST(Road, RunOpensTheDialogOnlyWhenTheCommandIsAvailable) {
  WordApp app(new_session(), {});
  auto r = app.run("para.tabs", Json::object());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"pending", "tabs"}}));
  ASSERT_TRUE(app.dialog);
  EXPECT_EQ(app.dialog->name(), "tabs");

  // A command the registry does not know goes on to the session and is refused there.
  app.dialog.reset();
  app.session().registry = std::make_shared<const engine::Registry>(std::vector<engine::CommandSpec>{});
  r = app.run("para.tabs", Json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "unknown command `para.tabs`");
  EXPECT_FALSE(app.dialog);
  EXPECT_EQ(app.status_shown(WordApp::now_ms()), "unknown command `para.tabs`");
}

TEST(Road, RefusalsWhileClosingAndWithoutDocument) {
  WordApp app(new_session(), {});
  app.workspace.closing = true;
  auto r = app.run("text.insert", Json{{"text", "a"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Wait for the current operation to finish.");
  EXPECT_EQ(app.run("File.save", Json::object()).error(), "Wait for the current operation to finish.");
  EXPECT_NE(app.run("ui.documents.answer", Json::object()).error(), "Wait for the current operation to finish.");
  app.workspace.closing = false;

  app.placeholder_document = app.session().doc_generation;
  r = app.run("text.insert", Json{{"text", "a"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No document is open. Create a document or open one first.");
  EXPECT_EQ(app.status_shown(WordApp::now_ms()), r.error());
  // Commands that work without a document pass this guard.
  auto ruler = app.run("view.ruler", Json::object());
  EXPECT_TRUE(ruler || ruler.error() != r.error());
}

TEST(Road, UnsavedChangesHoldTheCommandBack) {
  WordApp app(new_session(), {});
  app.session().changed = true;
  for (const auto& [id, params] :
       std::vector<std::pair<std::string, Json>>{{"file.new", Json::object()},
                                                 {"file.open", Json{{"path", "/tmp/x.docx"}}},
                                                 {"file.close", Json::object()},
                                                 {"file.recover", Json{{"restore", "abc"}}},
                                                 {"mailings.finish", Json{{"path", 3}}}}) {
    app.dialog.reset();
    auto r = app.run(id, params);
    ASSERT_TRUE(r) << id;
    EXPECT_EQ(*r, (Json{{"pending", "saveChanges"}})) << id;
    auto* p = std::get_if<SaveChangesPrompt>(&app.dialog->kind);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->command, id);
    EXPECT_EQ(p->params, params);
    EXPECT_EQ(p->name, "Document1");
  }
  EXPECT_FALSE(road::held_for_unsaved("file.open", Json::object()));
  EXPECT_FALSE(road::held_for_unsaved("mailings.envelopes", Json{{"add", true}}));
  EXPECT_TRUE(road::held_for_unsaved("mailings.envelopes", Json{{"add", 1}}));
}

TEST(Road, PasswordPromptOnlyOnTheUsersRoad) {
  WordApp app(new_session(), {});
  app.session().registry = std::make_shared<const engine::Registry>(
      std::vector<engine::CommandSpec>{{"file.open", "", "", "", "{}", engine::always, protected_open, false}});
  Json params{{"path", "/home/u/Secret Plans.docx"}};
  auto r = app.run("file.open", params);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (Json{{"pending", "password"}}));
  auto* p = std::get_if<PasswordPrompt>(&app.dialog->kind);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->file_name, "Secret Plans.docx");
  EXPECT_EQ(p->params, params);

  // The control channel's road gets the error itself.
  app.dialog.reset();
  r = app.execute("file.open", params);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("protected with a password"), std::string::npos);
  EXPECT_FALSE(app.dialog);
}

TEST(Road, CaretCommandsEndTheTypedWord) {
  WordApp app(new_session(), {});
  app.spell_typing = true;
  (void)app.run("caret.nowhere", Json::object());
  EXPECT_FALSE(app.spell_typing);
  app.spell_typing = true;
  (void)app.run("caret", Json::object());
  EXPECT_TRUE(app.spell_typing);
}

TEST(Road, StartupOpenErrorsAreKept) {
  WordApp app(new_session(), {});
  auto r = app.open_startup_document(Json{{"path", "/nonexistent/file.docx"}});
  ASSERT_FALSE(r);
  ASSERT_EQ(app.startup_errors.size(), 1u);
  EXPECT_EQ(app.startup_errors.front(), r.error());
}

TEST(Road, DocumentNames) {
  WordApp app(new_session(), {});
  EXPECT_EQ(app.title_stem(), "Document1");
  EXPECT_EQ(app.default_save_name(), "Document1.docx");
  app.session().path = "/home/u/Report.final.DOCM";
  EXPECT_EQ(app.title_stem(), "Report.final");
  EXPECT_EQ(app.prompt_name(), "Report.final.DOCM");
  EXPECT_EQ(app.default_save_name(), "Report.final.DOCM");
  app.session().path = "/home/u/.hidden";
  EXPECT_EQ(app.title_stem(), ".hidden");
  app.session().path = "/home/u/notes.odt";
  EXPECT_EQ(app.default_save_name(), "notes.docx");
}

TEST(Road, ControlClickAndSyntheticInput) {
  WordApp app(new_session(), {});
  namespace ev = toolkit::event;
  toolkit::Modifiers ctrl;
  ctrl.ctrl = true;
  toolkit::RawInput raw;
  raw.events = {ev::PointerButtonEv{{1, 1}, toolkit::PointerButton::Primary, true, ctrl},
                ev::PointerButtonEv{{1, 1}, toolkit::PointerButton::Primary, false, {}},
                ev::PointerButtonEv{{1, 1}, toolkit::PointerButton::Primary, true, {}}};
  app.raw_input_hook(raw);
  EXPECT_EQ(std::get<ev::PointerButtonEv>(raw.events[0]).button, toolkit::PointerButton::Secondary);
  EXPECT_EQ(std::get<ev::PointerButtonEv>(raw.events[1]).button, toolkit::PointerButton::Secondary);
  EXPECT_EQ(std::get<ev::PointerButtonEv>(raw.events[2]).button, toolkit::PointerButton::Primary);

  // Keys move up to the first release; a click moves alone, after a move to its place.
  app.synthetic_events = {ev::KeyEv{toolkit::Key::A, std::nullopt, true, false, {}},
                          ev::KeyEv{toolkit::Key::A, std::nullopt, false, false, {}},
                          ev::PointerButtonEv{{5, 6}, toolkit::PointerButton::Primary, true, {}}};
  toolkit::RawInput frame;
  app.raw_input_hook(frame);
  EXPECT_EQ(frame.events.size(), 2u);
  EXPECT_EQ(app.synthetic_events.size(), 1u);
  toolkit::RawInput next;
  app.raw_input_hook(next);
  ASSERT_EQ(next.events.size(), 2u);
  EXPECT_EQ(std::get<ev::PointerMoved>(next.events[0]).pos, (toolkit::Pos2{5, 6}));
  EXPECT_TRUE(app.synthetic_events.empty());
}
