#include "ui/control.h"

#include <gtest/gtest.h>

#include <memory>

#include "doc/document.h"
#include "ui/app.h"

using namespace folimo;
using namespace folimo::ui;
using Json = nlohmann::json;

namespace {

std::vector<std::string>& ran() {
  static std::vector<std::string> r;
  return r;
}

struct Control : ::testing::Test {
  void SetUp() override {
    ran().clear();
    app.session().registry = std::make_shared<const engine::Registry>(std::vector<engine::CommandSpec>{
        {"format.bold", "Bold", "Home › Font", "Mod+B", "{}", engine::always,
         +[](engine::Session&, const Json&) -> engine::CmdResult {
           ran().push_back("format.bold");
           return Json{{"bold", true}};
         },
         true},
        {"file.close", "", "", "", "{}", engine::always,
         +[](engine::Session&, const Json&) -> engine::CmdResult {
           ran().push_back("file.close");
           return Json::object();
         },
         false},
        {"file.new", "", "", "", "{}", engine::always,
         +[](engine::Session&, const Json&) -> engine::CmdResult {
           ran().push_back("file.new");
           return Json::object();
         },
         false},
        {"edit.paste", "Paste", "Home › Clipboard", "Mod+V", "{\"text\"?: string}", engine::always,
         +[](engine::Session&, const Json&) -> engine::CmdResult { return Json::object(); }, true},
    });
  }
  Json call(std::string method, Json params = Json::object()) {
    auto out = control::handle(app, control::ControlRequest{nullptr, std::move(method), std::move(params)});
    return std::get<Json>(out);
  }
  WordApp app{std::make_unique<engine::Session>(doc::Document::make()), {}};
};

}  // namespace

TEST_F(Control, RunsCommandsByNameOrId) {
  EXPECT_EQ(call("command", Json{{"command", 5}, {"id", "format.bold"}}),
            (Json{{"ok", true}, {"result", {{"bold", true}}}}));
  EXPECT_EQ(call("format.bold"), (Json{{"ok", true}, {"result", {{"bold", true}}}}));
  EXPECT_EQ(call("command", Json::object()), (Json{{"ok", false}, {"error", "missing `command`"}}));
  EXPECT_EQ(call("no.such")["error"], "unknown command `no.such`");
  EXPECT_EQ(call("no.such").dump().substr(0, 9), "{\"error\":");
}

TEST_F(Control, UnsavedDocumentsAreNotDroppedSilently) {
  app.session().changed = true;
  for (const auto& [method, params] : std::vector<std::pair<std::string, Json>>{
           {"command", Json{{"command", "file.close"}}},
           {"command", Json{{"command", "file.close"}, {"params", {{"force", "yes"}}}}},
           {"file.close", Json::object()},
           {"file.new", Json::object()},
           {"app.quit", Json::object()}})
    EXPECT_EQ(call(method, params)["error"], control::kUnsavedRefusal) << method << params.dump();
  EXPECT_TRUE(ran().empty());
  EXPECT_FALSE(app.quit_confirmed);

  EXPECT_EQ(call("command", Json{{"command", "file.close"}, {"params", {{"force", true}}}})["ok"], true);
  EXPECT_EQ(call("file.new", Json{{"force", true}})["ok"], true);
  EXPECT_EQ(ran(), (std::vector<std::string>{"file.close", "file.new"}));
  EXPECT_EQ(call("app.quit", Json{{"force", true}}), (Json{{"ok", true}, {"result", Json::object()}}));
  EXPECT_TRUE(app.quit_confirmed);
}

TEST_F(Control, ListsCommands) {
  Json all = call("engine.commands")["result"];
  EXPECT_EQ(all.size(), 4u);
  Json found = call("engine.commands", Json{{"search", "PASTE"}})["result"];
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], (Json{{"enabled", true},
                            {"id", "edit.paste"},
                            {"label", "Paste"},
                            {"location", "Home › Clipboard"},
                            {"params", "{\"text\"?: string}"},
                            {"shortcut", "Mod+V"}}));
  EXPECT_EQ(call("engine.commands", Json{{"search", ""}})["result"].size(), 4u);
}

TEST_F(Control, NoDocumentAndSyntheticInput) {
  app.placeholder_document = app.session().doc_generation;
  EXPECT_EQ(call("document.inspect")["error"], control::kNoDocument);
  EXPECT_EQ(call("ui.text", Json{{"text", "hi"}}), (Json{{"ok", true}, {"result", {{"queued", true}}}}));
  EXPECT_EQ(call("ui.move", Json{{"x", 3}})["error"], "missing x/y");
  EXPECT_EQ(call("ui.resize", Json{{"width", 800}, {"height", "tall"}})["error"], "missing width/height");
  EXPECT_EQ(call("ui.resize", Json{{"width", 800}, {"height", 600}})["ok"], true);
  EXPECT_EQ(app.window_size_request, (toolkit::Vec2{800, 600}));
  EXPECT_EQ(app.synthetic_events.size(), 1u);
}
