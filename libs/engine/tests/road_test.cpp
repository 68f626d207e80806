// The command road: lookup, availability, protection, undo steps with the
// typing merge and the 500-step limit, rollback, repeat and macros.

#include <gtest/gtest.h>

#include "engine/cmd/mod.h"
#include "engine/p.h"
#include "engine/session.h"

namespace folimo::engine {
namespace {

CmdResult insert_x(Session& s, const Json& params) {
  std::string text = p::str(params, "text").value_or("x");
  auto at = s.doc.insert_text(s.sel.focus, text, {});
  if (!at) return std::unexpected(CmdError(at.error()));
  s.sel = Selection::caret(*at);
  return cmd::sel_result(s);
}
CmdResult fail_after_edit(Session& s, const Json&) {
  (void)s.doc.insert_text(s.sel.focus, "zzz", {});
  return std::unexpected(CmdError::bad_params("`text` is empty"));
}
CmdResult throws(Session&, const Json&) { throw std::runtime_error("boom"); }
CmdResult noop(Session&, const Json&) { return Json::object(); }
CmdResult move_right(Session& s, const Json&) {
  s.sel = Selection::caret(s.doc.clamp(Pos{s.sel.focus.story, s.sel.focus.path, s.sel.focus.off + 1}));
  return cmd::sel_result(s);
}
std::optional<std::string> never(const Session&) { return std::string("no table here"); }

RegistryRef test_registry() {
  return std::make_shared<const Registry>(std::vector<CommandSpec>{
      {"text.insert", "Insert Text", "", "", "{}", always, insert_x, true},
      {"format.bold", "Bold", "", "", "{}", always, insert_x, true},
      {"test.fail", "Fail", "", "", "{}", always, fail_after_edit, true},
      {"test.throw", "Throw", "", "", "{}", always, throws, true},
      {"view.noop", "Noop", "", "", "{}", always, noop, false},
      {"caret.right", "Right", "", "", "{}", always, move_right, false},
      {"table.x", "Table", "", "", "{}", never, noop, true},
      {"file.save", "Save", "", "", "{}", always, insert_x, true},
  });
}

struct Road : ::testing::Test {
  Session s{doc::Document::from_text("hello")};
  void SetUp() override { s.registry = test_registry(); }
  std::string body() const { return s.doc.story_text(doc::StoryRef::body(), doc::TextView::Plain); }
};

TEST_F(Road, UnknownAndUnavailableCommandsTouchNothing) {
  auto r = s.run("Text.Insert", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "unknown command `Text.Insert`");
  r = s.run("", {});
  EXPECT_EQ(r.error().message(), "unknown command ``");
  r = s.run("table.x", {});
  EXPECT_EQ(r.error().message(), "not available: table.x: no table here");
  EXPECT_EQ(s.last_error, "not available: table.x: no table here");
  EXPECT_TRUE(s.undo_stack.empty());
  EXPECT_EQ(s.edit_count, 1u);
}

TEST_F(Road, TypingMergesIntoOneStep) {
  for (const char* c : {"a", "b", "c"}) ASSERT_TRUE(s.run("text.insert", {{"text", c}}));
  ASSERT_EQ(s.undo_stack.size(), 1u);
  EXPECT_EQ(s.undo_stack.back()->label, "Typing");
  EXPECT_TRUE(s.undo());
  EXPECT_EQ(body(), "hello");
}

TEST_F(Road, CaretMoveOrOtherCommandEndsTyping) {
  s.run("text.insert", {{"text", "a"}});
  s.run("view.noop", {});  // selection unchanged: typing continues
  s.run("text.insert", {{"text", "b"}});
  EXPECT_EQ(s.undo_stack.size(), 1u);
  s.run("caret.right", {});
  s.run("text.insert", {{"text", "c"}});
  EXPECT_EQ(s.undo_stack.size(), 2u);
  s.run("format.bold", {});
  s.run("text.insert", {{"text", "d"}});
  ASSERT_EQ(s.undo_stack.size(), 4u);
  EXPECT_EQ(s.undo_stack[2]->label, "Bold");
  EXPECT_EQ(s.undo_stack[3]->label, "Typing");
}

TEST_F(Road, FailureRollsBackEverything) {
  s.run("format.bold", {});
  auto before_doc = s.doc;
  auto before_sel = s.sel;
  uint64_t count = s.edit_count;
  auto r = s.run("test.fail", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "bad parameters: `text` is empty");
  EXPECT_TRUE(s.doc == before_doc);
  EXPECT_EQ(s.sel, before_sel);
  EXPECT_EQ(s.undo_stack.size(), 1u);
  EXPECT_EQ(s.edit_count, count);
  EXPECT_EQ(s.last_error, "bad parameters: `text` is empty");
  EXPECT_TRUE(s.undo());  // undoes the bold
  EXPECT_EQ(body(), "hello");
}

TEST_F(Road, ThrowingHandlerBecomesFailed) {
  auto r = s.run("test.throw", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "test.throw panicked: boom");
  EXPECT_TRUE(s.undo_stack.empty());
}

TEST_F(Road, UndoLimitDropsOldest) {
  for (int i = 0; i < 501; ++i) ASSERT_TRUE(s.run("format.bold", {{"text", "y"}}));
  EXPECT_EQ(s.undo_stack.size(), kUndoLimit);
  EXPECT_EQ(s.undo_dropped, 1u);
  EXPECT_EQ(s.undo_steps(1000), 500u);
  EXPECT_EQ(body(), "yhello");
}

TEST_F(Road, SecretsNeverStored) {
  s.recording.emplace("m", std::vector<StoredCommand>{});
  Json params = {{"value", true}, {"password", "p"}, {"inner", {{"openPassword", "q"}, {"list", {{{"password", 1}}}}}}};
  s.run("format.bold", params);
  ASSERT_TRUE(s.repeat);
  EXPECT_EQ(s.repeat->second.dump(), R"({"inner":{"list":[{}]},"value":true})");
  ASSERT_EQ(s.recording->second.size(), 1u);
  EXPECT_EQ(s.recording->second[0].second, s.repeat->second);
}

TEST_F(Road, TrackedChangesProtectionSwitchesTrackingEvenOnRefusal) {
  s.doc.settings.protection = "trackedChanges";
  uint64_t count = s.edit_count;
  EXPECT_FALSE(s.run("test.fail", {}));
  EXPECT_TRUE(s.doc.settings.trackChanges);
  EXPECT_GT(s.edit_count, count);
  EXPECT_TRUE(s.is_modified());
}

TEST_F(Road, ReadOnlyProtectionRefusesChangesButNotFiles) {
  s.doc.settings.protection = "readOnly";
  auto r = s.run("format.bold", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "not available: format.bold: the document is protected (read only)");
  EXPECT_TRUE(s.run("file.save", {}));
  EXPECT_TRUE(s.run("view.noop", {}));
}

TEST_F(Road, EditPositionsAndGoBack) {
  s.doc = doc::Document::from_text("a\nb\nc\nd\ne");
  for (uint32_t i = 0; i < 5; ++i) {
    s.sel = Selection::caret(Pos::body(i, 0));
    s.run("format.bold", {});
  }
  ASSERT_EQ(s.edit_positions.size(), 4u);
  EXPECT_EQ(s.edit_positions.front().path, doc::Path::top(1));
  // Caret at the newest: back goes to the one before, and so on.
  EXPECT_EQ(s.go_back()->path, doc::Path::top(3));
  EXPECT_EQ(s.go_back()->path, doc::Path::top(2));
}

TEST_F(Road, MergeNextJoinsPreviousStep) {
  s.run("format.bold", {});
  s.merge_next = true;
  s.run("format.bold", {});
  EXPECT_EQ(s.undo_stack.size(), 1u);
  EXPECT_FALSE(s.merge_next);
}

TEST_F(Road, CleanStateFollowsUndo) {
  EXPECT_FALSE(s.is_modified());
  s.run("text.insert", {{"text", "a"}});
  EXPECT_TRUE(s.is_modified());
  s.undo();
  EXPECT_FALSE(s.is_modified());
  s.redo();
  EXPECT_TRUE(s.is_modified());
}

TEST_F(Road, SnapshotRestoreCancelsPreview) {
  auto snap = s.edit_snapshot();
  s.run("format.bold", {});
  s.restore(snap);
  EXPECT_EQ(body(), "hello");
  EXPECT_TRUE(s.undo_stack.empty());
  EXPECT_FALSE(s.is_modified());
}

TEST(Registry, LaterDuplicateWinsAndEmptyRegistryFindsNothing) {
  Registry empty;
  EXPECT_EQ(empty.get("text.insert"), nullptr);
  Registry dup({{"a.b", "First", "", "", "", always, noop, false}, {"a.b", "Second", "", "", "", always, noop, false}});
  EXPECT_EQ(dup.get("a.b")->title, "Second");
  EXPECT_EQ(dup.records().size(), 2u);
}

TEST(Registry, UnbuiltFamiliesRefuseThroughTheRoad) {
  Session s(doc::Document::make());
  auto r = s.run("mailings.start", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), CmdError::Kind::NotAvailable);
  EXPECT_EQ(r.error().message(), "not available: mailings.start: this command is not available yet");
}

TEST(CmdErrorText, DocErrorKeepsItsWording) {
  CmdError e(doc::DocError::other("no story 7"));
  EXPECT_EQ(e.message(), "no story 7");
  EXPECT_EQ(e.kind(), CmdError::Kind::Failed);
}

}  // namespace
}  // namespace folimo::engine
