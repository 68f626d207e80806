// Registry integrity: every id once and reachable, the family order, the
// default shortcuts, and the Linux key map without shared keys.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/cmd/mod.h"
#include "engine/session.h"
#include "engine/shortcuts.h"

namespace folimo::engine {
namespace {

TEST(RegistryIntegrity, AllRecordsOnceInFamilyOrder) {
  auto reg = cmd::registry();
  const auto& recs = reg->records();
  ASSERT_EQ(recs.size(), 664u);
  EXPECT_EQ(recs.front().name, "text.insert");
  EXPECT_EQ(recs.back().name, "developer.removeControl");
  std::set<std::string_view> seen;
  size_t with_shortcut = 0;
  for (const auto& r : recs) {
    EXPECT_TRUE(seen.insert(r.name).second) << r.name;
    EXPECT_EQ(reg->get(r.name), &r) << r.name;
    size_t dot = r.name.find('.');
    EXPECT_TRUE(dot != std::string_view::npos && dot > 0 && r.name.find('.', dot + 1) == std::string_view::npos)
        << r.name;
    EXPECT_TRUE(r.enabled && r.run) << r.name;
    if (!r.shortcut.empty()) ++with_shortcut;
  }
  EXPECT_EQ(with_shortcut, 142u);
  // The registry follows the typed-in table id for id.
  auto texts = cmd::record_texts();
  ASSERT_EQ(texts.size(), recs.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].name, recs[i].name);
    EXPECT_EQ(texts[i].shortcut, recs[i].shortcut) << recs[i].name;
  }
  EXPECT_EQ(reg->get("select.column")->shortcut, "Mod+Shift+F8");
  EXPECT_EQ(reg->get("edit.findNext")->shortcut, "Mod+G / F3 / Shift+F4 / Mod+PageDown");
}

TEST(RegistryIntegrity, EveryRecordAnswersThroughTheRoad) {
  Session s(doc::Document::make());
  for (const auto& r : s.registry->records()) {
    auto res = s.run(r.name, Json::object());
    if (!res) {
      EXPECT_NE(res.error().kind(), CmdError::Kind::Unknown) << r.name;
    }
  }
}

TEST(LinuxKeys, NoTwoCommandsShareAKey) {
  auto reg = cmd::registry();
  std::map<std::string, std::string_view> owner;
  for (const auto& r : reg->records()) {
    for (const std::string& k : shortcuts::keys_of(shortcuts::linux_shortcut(r))) {
      EXPECT_EQ(k.find("Mod"), std::string::npos) << r.name;
      auto [it, fresh] = owner.emplace(k, r.name);
      EXPECT_TRUE(fresh) << k << " is both " << it->second << " and " << r.name;
    }
  }
}

TEST(LinuxKeys, DesktopKeysAndCollisionsGetAlternatives) {
  auto reg = cmd::registry();
  auto linux_of = [&](std::string_view id) { return shortcuts::linux_shortcut(*reg->get(id)); };
  EXPECT_EQ(linux_of("format.bold"), "Ctrl+B");
  EXPECT_EQ(linux_of("edit.findReplace"), "Ctrl+H");
  EXPECT_EQ(linux_of("styles.pane"), "Ctrl+Alt+Shift+S");
  EXPECT_EQ(linux_of("insert.dateField"), "Alt+Shift+D");
  EXPECT_EQ(linux_of("view.fullScreen"), "F11");
  EXPECT_EQ(linux_of("caret.wordLeft"), "Ctrl+Left");
  for (const auto& r : reg->records())
    for (const std::string& k : shortcuts::keys_of(shortcuts::linux_shortcut(r)))
      for (std::string_view reserved : {"Ctrl+Alt+F2", "Ctrl+Alt+L", "Alt+F1", "Alt+F7", "Alt+F8"})
        EXPECT_NE(k, reserved) << r.name;
}

}  // namespace
}  // namespace folimo::engine
