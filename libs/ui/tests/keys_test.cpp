#include "ui/keys.h"

#include <gtest/gtest.h>

#include <memory>

#include "doc/document.h"
#include "ui/app.h"

using namespace folimo;
using namespace folimo::ui;
using toolkit::Key;
using toolkit::Modifiers;
using Json = nlohmann::json;

namespace {

std::vector<std::pair<std::string, Json>>& calls() {
  static std::vector<std::pair<std::string, Json>> c;
  return c;
}

#define RECORDING(id)                                         \
  +[](engine::Session&, const Json& p) -> engine::CmdResult { \
    calls().emplace_back(id, p);                              \
    return Json::object();                                    \
  }

// A small registry whose commands only note that they ran.
std::shared_ptr<const engine::Registry> test_registry() {
  using engine::CommandSpec;
  return std::make_shared<const engine::Registry>(std::vector<CommandSpec>{
      {"caret.right", "", "", "Right", "{}", engine::always, RECORDING("caret.right"), false},
      {"caret.wordRight", "", "", "Mod+Right", "{}", engine::always, RECORDING("caret.wordRight"), false},
      {"text.backspace", "", "", "Backspace", "{}", engine::always, RECORDING("text.backspace"), false},
      {"text.delete", "", "", "Delete", "{}", engine::always, RECORDING("text.delete"), false},
      {"view.zoomIn", "", "", "Mod+=", "{}", engine::always, RECORDING("view.zoomIn"), false},
      {"edit.pasteSpecial", "", "", "Mod+Alt+V", "{}", engine::always, RECORDING("edit.pasteSpecial"), false},
      {"tools.spelling", "", "", "F7", "{}", engine::always, RECORDING("tools.spelling"), false},
      {"insert.link", "", "", "Mod+K", "{}", engine::always, RECORDING("insert.link"), false},
      {"view.fullScreen", "", "", "", "{}", engine::always, RECORDING("view.fullScreen"), false},
      {"text.insert", "", "", "", "{}", engine::always, RECORDING("text.insert"), false},
      {"text.overtype", "", "", "", "{}", engine::always, RECORDING("text.overtype"), false},
      {"para.ltr", "", "", "", "{}", engine::always, RECORDING("para.ltr"), false},
      {"para.rtl", "", "", "", "{}", engine::always, RECORDING("para.rtl"), false},
      {"edit.paste", "", "", "", "{}", engine::always, RECORDING("edit.paste"), false},
      {"edit.pasteText", "", "", "", "{}", engine::always, RECORDING("edit.pasteText"), false},
      {"edit.copy", "", "", "", "{}", engine::always, RECORDING("edit.copy"), false},
      {"view.printLayout", "", "", "", "{}", engine::always, RECORDING("view.printLayout"), false},
  });
}

struct Keys : ::testing::Test {
  void SetUp() override {
    calls().clear();
    app.session().registry = test_registry();
  }
  WordApp app{std::make_unique<engine::Session>(doc::Document::make()), {}};
};

Modifiers mods(bool command, bool alt = false, bool shift = false, bool ctrl = false, bool mac_cmd = false) {
  Modifiers m;
  m.command = command;
  m.ctrl = ctrl || command;  // the command key is Control here
  m.alt = alt;
  m.shift = shift;
  m.mac_cmd = mac_cmd;
  return m;
}

}  // namespace

TEST(KeyNames, TableAndCombo) {
  EXPECT_EQ(keys::key_name(Key::ArrowDown), "Down");
  EXPECT_EQ(keys::key_name(Key::Plus), "=");
  EXPECT_EQ(keys::key_name(Key::Equals), "=");
  EXPECT_EQ(keys::key_name(Key::Num7), "7");
  EXPECT_EQ(keys::key_name(Key::Q), "Q");
  EXPECT_EQ(keys::key_name(Key::F12), "F12");
  EXPECT_EQ(keys::key_name(Key::Slash), std::nullopt);
  EXPECT_EQ(keys::key_name(Key::Semicolon), std::nullopt);

  EXPECT_EQ(keys::combo(mods(true, true), "V", true), "Mod+Alt+V");
  EXPECT_EQ(keys::combo(mods(true, false, true), "S", true), "Mod+Shift+S");
  EXPECT_EQ(keys::combo(mods(true, false, true), "S", false), "Mod+S");
  Modifiers mac = mods(false, false, false, true, true);
  mac.command = true;
  EXPECT_EQ(keys::combo(mac, "F", true), "Mod+Ctrl+F");
  EXPECT_EQ(keys::combo(Modifiers{}, "F5", true), "F5");
}

TEST(KeyNames, ResolveUserOverBuiltIn) {
  auto reg = test_registry();
  KeyMap map;
  EXPECT_EQ(keys::resolve(map, *reg, "Mod+K"), "insert.link");
  EXPECT_EQ(keys::resolve(map, *reg, "Ctrl+K"), "insert.link");
  map.assigned["Mod+K"] = "tools.spelling";
  EXPECT_EQ(keys::resolve(map, *reg, "Mod+K"), "tools.spelling");
  map.removed.push_back("F7");
  EXPECT_EQ(keys::resolve(map, *reg, "F7"), std::nullopt);
  EXPECT_EQ(keys::resolve(map, *reg, "Mod+J"), std::nullopt);
}

TEST_F(Keys, DispatchRunsTheBoundCommand) {
  EXPECT_TRUE(keys::dispatch(app, Key::Plus, mods(true)));
  EXPECT_TRUE(keys::dispatch(app, Key::Equals, mods(true)));
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].first, "view.zoomIn");
  EXPECT_EQ(calls()[1].first, "view.zoomIn");
  EXPECT_FALSE(keys::dispatch(app, Key::Slash, mods(true)));
  EXPECT_FALSE(keys::dispatch(app, Key::J, mods(true)));
}

TEST_F(Keys, ShiftExtendsCaretCommandsAndBackspace) {
  EXPECT_TRUE(keys::dispatch(app, Key::ArrowRight, mods(true, false, true)));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0], (std::pair<std::string, Json>{"caret.wordRight", Json{{"extend", true}}}));
  EXPECT_TRUE(keys::dispatch(app, Key::Backspace, mods(false, false, true)));
  EXPECT_EQ(calls()[1].first, "text.backspace");
  EXPECT_EQ(calls()[1].second, Json::object());
  // Shift+Delete is no deletion by this rule.
  EXPECT_FALSE(keys::dispatch(app, Key::Delete, mods(false, false, true)));
  EXPECT_EQ(calls().size(), 2u);
}

TEST_F(Keys, DeletionKeepsTheTypingMarker) {
  app.spell_typing = true;
  EXPECT_TRUE(keys::dispatch(app, Key::Backspace, Modifiers{}));
  EXPECT_TRUE(app.spell_typing);
}

TEST_F(Keys, CommandAltRCollapsesTheRibbon) {
  app.key_map.assigned["Alt+R"] = "insert.link";
  Modifiers m;
  m.alt = true;
  m.mac_cmd = true;
  EXPECT_TRUE(keys::dispatch(app, Key::R, m));
  EXPECT_TRUE(app.ui_state.ribbonCollapsed);
  EXPECT_TRUE(calls().empty());
  m.shift = true;  // with Shift the key map decides
  EXPECT_FALSE(keys::dispatch(app, Key::R, m));
}

TEST_F(Keys, GlobalShortcutsOutsideTheCanvas) {
  namespace ev = toolkit::event;
  std::vector<toolkit::Event> events = {ev::KeyEv{Key::F7, std::nullopt, true, false, {}},
                                        ev::KeyEv{Key::A, std::nullopt, true, false, {}},
                                        ev::KeyEv{Key::K, std::nullopt, true, false, mods(true)},
                                        ev::KeyEv{Key::K, std::nullopt, false, false, mods(true)}};
  app.direction_gesture = DirectionGesture{true, false, DirectionGesture::Shift::right};
  keys::global_shortcuts(app, events, keys::FrameFocus{});
  EXPECT_EQ(app.direction_gesture, DirectionGesture{});
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].first, "tools.spelling");
  EXPECT_EQ(calls()[1].first, "insert.link");

  calls().clear();
  keys::global_shortcuts(app, events, keys::FrameFocus{true});
  keys::global_shortcuts(app, events, keys::FrameFocus{false, true});
  app.dialog = Dialog::open("customizeKeyboard");
  keys::global_shortcuts(app, events, keys::FrameFocus{});
  EXPECT_TRUE(calls().empty());
}

TEST_F(Keys, EscapeLeavesFullScreen) {
  keys::FrameFocus focus;
  EXPECT_FALSE(keys::leave_full_screen(app, Key::Escape, Modifiers{}, focus, false));
  app.session().view.fullScreen = true;
  EXPECT_FALSE(keys::leave_full_screen(app, Key::Escape, mods(false, false, true), focus, false));
  focus.overlay_open = true;
  EXPECT_FALSE(keys::leave_full_screen(app, Key::Escape, Modifiers{}, focus, false));
  focus.overlay_open = false;
  EXPECT_TRUE(keys::leave_full_screen(app, Key::Escape, Modifiers{}, focus, false));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0], (std::pair<std::string, Json>{"view.fullScreen", Json{{"value", false}}}));
}

namespace {

namespace ev = toolkit::event;

ev::KeyEv press(Key k, Modifiers m = {}) { return ev::KeyEv{k, std::nullopt, true, false, m}; }
ev::KeyEv release(Key k, Modifiers m = {}) { return ev::KeyEv{k, std::nullopt, false, false, m}; }
Modifiers ctrl_only() {
  Modifiers m;
  m.ctrl = true;
  return m;
}
Modifiers ctrl_shift() {
  Modifiers m = ctrl_only();
  m.shift = true;
  return m;
}

std::vector<std::string> ids() {
  std::vector<std::string> r;
  for (const auto& c : calls()) r.push_back(c.first);
  return r;
}

}  // namespace

TEST_F(Keys, TypingAndInputMethodText) {
  keys::canvas_events(app, {ev::Text{"a"}, ev::Text{"\t"}, ev::Text{""}, ev::Ime{ev::Ime::Kind::Preedit, "ع"}},
                      Modifiers{}, {}, nullptr);
  EXPECT_EQ(app.composition, "ع");
  keys::canvas_events(app, {ev::Ime{ev::Ime::Kind::Commit, "عربي"}}, Modifiers{}, {}, nullptr);
  EXPECT_TRUE(app.composition.empty());
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0], (std::pair<std::string, Json>{"text.insert", Json{{"text", "a"}}}));
  EXPECT_EQ(calls()[1].second, (Json{{"text", "عربي"}}));
  EXPECT_TRUE(app.spell_typing);
  // Text typed with the command key held is a shortcut, not typing.
  keys::canvas_events(app, {ev::Text{"b"}}, mods(true), {}, nullptr);
  EXPECT_EQ(calls().size(), 2u);
}

TEST_F(Keys, ControlWithRightShiftSetsRightToLeft) {
  struct Case {
    const char* what;
    std::vector<toolkit::Event> events;
    std::vector<std::string> ran;
  };
  Modifiers cmd_ctrl = ctrl_shift();
  cmd_ctrl.mac_cmd = true;
  for (const Case& c : std::vector<Case>{
           {"ctrl then right shift",
            {press(Key::ControlLeft, ctrl_only()), ev::ModifiersChanged{ctrl_only()},
             press(Key::ShiftRight, ctrl_shift()), ev::ModifiersChanged{ctrl_shift()},
             release(Key::ShiftRight, ctrl_only())},
            {"para.rtl"}},
           {"shift then ctrl, left",
            {press(Key::ShiftLeft, Modifiers{}), press(Key::ControlRight, ctrl_shift()),
             release(Key::ShiftLeft, ctrl_only())},
            {"para.ltr"}},
           {"a letter in between",
            {press(Key::ControlLeft, ctrl_only()), press(Key::ShiftRight, ctrl_shift()), press(Key::A, ctrl_shift()),
             release(Key::ShiftRight, ctrl_only())},
            {}},
           {"command held too",
            {press(Key::ControlLeft, ctrl_only()), press(Key::ShiftRight, cmd_ctrl),
             release(Key::ShiftRight, cmd_ctrl)},
            {}},
           {"shift alone", {press(Key::ShiftRight, Modifiers{}), release(Key::ShiftRight, Modifiers{})}, {}},
       }) {
    calls().clear();
    app.direction_gesture.clear();
    keys::canvas_events(app, c.events, Modifiers{}, {}, nullptr);
    EXPECT_EQ(ids(), c.ran) << c.what;
  }
}

TEST_F(Keys, PasteRules) {
  Modifiers cmd = mods(true);
  // Text on the clipboard: the paste event carries it; the V release adds nothing.
  app.services.clipboard_picture = [] { return std::optional<std::vector<uint8_t>>(); };
  keys::canvas_events(app, {ev::Paste{"hi"}, release(Key::V, cmd)}, cmd, {}, nullptr);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0], (std::pair<std::string, Json>{"edit.paste", Json{{"text", "hi"}}}));
  // Only a picture: no paste event, and the release of V pastes.
  calls().clear();
  keys::canvas_events(app, {release(Key::V, cmd)}, cmd, {}, nullptr);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0], (std::pair<std::string, Json>{"edit.paste", Json::object()}));
  // Alt and Shift choose plain text.
  calls().clear();
  Modifiers alt_shift = mods(true, true, true);
  keys::canvas_events(app, {ev::Paste{"x"}}, alt_shift, {}, nullptr);
  EXPECT_EQ(ids(), std::vector<std::string>{"edit.pasteText"});
  // Without the host's picture service the release does nothing.
  calls().clear();
  app.services.clipboard_picture = nullptr;
  keys::canvas_events(app, {release(Key::V, cmd)}, cmd, {}, nullptr);
  EXPECT_TRUE(calls().empty());
}

TEST_F(Keys, PageKeys) {
  keys::canvas_events(app, {press(Key::Insert)}, Modifiers{}, {}, nullptr);
  EXPECT_TRUE(calls().empty());
  app.session().prefs.insertKeyOvertype = true;
  keys::canvas_events(app, {press(Key::Insert), press(Key::F10, mods(false, false, true))}, Modifiers{}, {}, nullptr);
  EXPECT_EQ(ids(), std::vector<std::string>{"text.overtype"});
  EXPECT_TRUE(app.context_menu_request);

  // A shortcut with Alt swallows the character the system also sends.
  calls().clear();
  app.key_map.assigned["Alt+K"] = "edit.copy";
  keys::canvas_events(app, {press(Key::K, mods(false, true)), ev::Text{"˚"}, ev::Text{"k"}}, Modifiers{}, {}, nullptr);
  EXPECT_EQ(ids(), (std::vector<std::string>{"edit.copy", "text.insert"}));
  EXPECT_EQ(calls()[1].second, (Json{{"text", "k"}}));
}

TEST_F(Keys, ReadModeTurnsPages) {
  app.session().view.readMode = true;
  keys::canvas_events(app,
                      {press(Key::ArrowRight), press(Key::PageDown), press(Key::ArrowLeft),
                       press(Key::ArrowRight, mods(false, false, true))},
                      Modifiers{}, {}, nullptr);
  EXPECT_EQ(app.pending_page_turn, 1);
  keys::canvas_events(app, {press(Key::Escape), press(Key::ArrowRight)}, Modifiers{}, {}, nullptr);
  EXPECT_EQ(ids(), std::vector<std::string>{"view.printLayout"});
  EXPECT_EQ(app.pending_page_turn, 1);
}
