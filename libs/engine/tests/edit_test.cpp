// The edit family: undo commands, clipboard, paste, find and replace, go to.

#include <gtest/gtest.h>

#include "doc/table.h"
#include "engine/cmd/mod.h"
#include "engine/session.h"

namespace folimo::engine {
namespace {

using doc::Pos;

struct Edit : ::testing::Test {
  Session s{doc::Document::from_text("one two one\nthree one")};
  std::string body() const { return s.doc.story_text(doc::StoryRef::body(), doc::TextView::Plain); }
  CmdResult run(std::string_view name, Json params = Json::object()) { return s.run(name, params); }
  void select(Pos a, Pos b) { s.sel = Selection{a, b}; }
};

TEST_F(Edit, UndoCommandsAndHistory) {
  s.sel = Selection::caret(Pos::body(0, 0));
  ASSERT_TRUE(run("text.insert", {{"text", "a"}}));
  ASSERT_TRUE(run("text.newParagraph"));
  ASSERT_TRUE(run("text.emDash"));
  auto h = run("edit.undoHistory");
  ASSERT_TRUE(h);
  EXPECT_EQ((*h)["depth"], 3);
  EXPECT_EQ((*h)["undo"][0], "Em Dash");
  EXPECT_EQ((*h)["undo"][2], "Typing");
  EXPECT_TRUE((*h)["redo"].is_null());

  auto r = run("edit.undoTo", {{"count", 2.9}});
  ASSERT_TRUE(r) << s.last_error;
  EXPECT_EQ((*r)["undone"], 2);
  EXPECT_EQ((*r)["depth"], 1);
  EXPECT_EQ(run("edit.undoTo", {{"count", 0}}).error().message(), "bad parameters: `count` must be 1 or more");
  EXPECT_EQ(run("edit.undoTo", {{"count", -1}}).error().message(),
            "bad parameters: `count` (whole number, 1 or more) is required");
  ASSERT_TRUE(run("edit.redo"));
  EXPECT_EQ(body(), "a\none two one\nthree one");
  ASSERT_TRUE(run("edit.undoTo", {{"count", 10}}));
  EXPECT_EQ(body(), "one two one\nthree one");
  EXPECT_EQ(run("edit.undoTo", {{"count", 1}}).error().message(),
            "not available: edit.undoTo: there is nothing to undo");
  EXPECT_TRUE(run("edit.undo"));
}

TEST_F(Edit, UndoRefusedAcrossProtectionChange) {
  s.sel = Selection::caret(Pos::body(0, 0));
  ASSERT_TRUE(run("text.insert", {{"text", "a"}}));
  s.doc.settings.protection = "readOnly";
  auto r = run("edit.undo");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "not available: edit.undo: use Stop Protection to lift the document's protection");
}

TEST_F(Edit, FindReplaceTabs) {
  EXPECT_EQ(*run("edit.findReplace"), (Json{{"open", "replace"}}));
  EXPECT_EQ(run("edit.findReplace", {{"tab", "Find"}}).error().message(),
            "bad parameters: `tab` is find, replace or goto, not `Find`");
  EXPECT_EQ(s.ui_requests.back(), (Json{{"open", "replace"}}));
}

TEST_F(Edit, CopyCutAndPasteOwnFragment) {
  s.sel = Selection::caret(Pos::body(0, 0));
  EXPECT_EQ(*run("edit.copy"), (Json{{"text", ""}}));
  EXPECT_FALSE(s.clipboard);
  EXPECT_EQ(run("edit.cut").error().message(), "not available: edit.cut: nothing is selected");

  select(Pos::body(0, 4), Pos::body(1, 5));
  auto c = run("edit.cut");
  ASSERT_TRUE(c) << s.last_error;
  EXPECT_EQ((*c)["text"], "two one\nthree");
  EXPECT_EQ(body(), "one  one");
  s.sel = Selection::caret(Pos::body(0, 8));
  // The system clipboard's text equals our copy: our own fragment is pasted.
  ASSERT_TRUE(run("edit.paste", {{"text", "two one\r\nthree"}}));
  EXPECT_EQ(body(), "one  onetwo one\nthree");
  ASSERT_TRUE(run("edit.undo"));
  ASSERT_TRUE(run("edit.undo"));
  EXPECT_EQ(body(), "one two one\nthree one");
}

TEST_F(Edit, PasteRefusesMarkupAndEmptyClipboard) {
  EXPECT_EQ(run("edit.paste").error().message(), "the clipboard is empty");
  auto r = run("edit.paste", {{"html", "<p>x</p>"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), CmdError::Kind::NotAvailable);
  EXPECT_EQ(body(), "one two one\nthree one");
}

TEST_F(Edit, PasteTextLineEnds) {
  s.doc = doc::Document::from_text("");
  s.sel = Selection::caret(Pos::body(0, 0));
  EXPECT_EQ(run("edit.pasteText", {{"text", ""}}).error().message(), "the clipboard is empty");
  ASSERT_TRUE(run("edit.pasteText", {{"text", "a\r\nb\nc\rd"}}));
  EXPECT_EQ(body(), "a\nb\nc\nd");
}

TEST_F(Edit, PasteFragmentWithListAndTableIntoList) {
  doc::Document src = doc::Document::from_text("before\nitem\nafter");
  src.para_mut(doc::StoryRef::body(), doc::Path{{1}}).value()->props.numbering = doc::NumRef{2, 1};
  doc::Table t = doc::Table::make(1, 2, 200);
  src.body.insert(src.body.begin() + 2, doc::BlockRef(doc::Block{std::move(t)}));
  Session from{std::move(src)};
  from.sel = Selection{from.doc.start_of(doc::StoryRef::body()), from.doc.end_of(doc::StoryRef::body())};
  ASSERT_TRUE(from.run("edit.copy", Json::object()));

  s.doc = doc::Document::from_text("listed");
  s.doc.para_mut(doc::StoryRef::body(), doc::Path{{0}}).value()->props.numbering = doc::NumRef{1, 0};
  s.clipboard = from.clipboard;
  s.sel = Selection::caret(Pos::body(0, 6));
  ASSERT_TRUE(run("edit.paste")) << s.last_error;
  size_t tables = 0, lists = 0;
  for (const auto& b : s.doc.body) {
    if (b->table()) ++tables;
    if (const auto* p = b->para(); p && p->props.numbering) ++lists;
  }
  EXPECT_EQ(tables, 1u);
  EXPECT_EQ(lists, 2u);
  const auto* first = s.doc.para(doc::StoryRef::body(), doc::Path{{0}});
  EXPECT_EQ(first->text, "listedbefore");
  EXPECT_EQ(first->props.numbering, (doc::NumRef{1, 0}));
  EXPECT_NE(body().find("item"), std::string::npos);
}

TEST_F(Edit, FindStepsAndWraps) {
  s.sel = Selection::caret(Pos::body(0, 5));
  auto f = run("edit.find", {{"text", "one"}});
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)["count"], 3);
  EXPECT_EQ(s.sel, (Selection{Pos::body(0, 8), Pos::body(0, 11)}));
  auto n = run("edit.findNext");
  EXPECT_EQ((*n)["index"], 2);
  n = run("edit.findNext");
  EXPECT_EQ((*n)["index"], 0);
  n = run("edit.findPrevious");
  EXPECT_EQ((*n)["index"], 2);
  EXPECT_EQ(run("edit.findNext", {{"text", "zzz"}}).error().message(), "no matches");
}

TEST_F(Edit, FindSkipsTrackedDeletions) {
  s.doc.settings.trackChanges = true;
  s.author = "Other";
  select(Pos::body(0, 4), Pos::body(0, 8));
  ASSERT_TRUE(run("text.delete"));
  EXPECT_EQ(body(), "one two one\nthree one");
  auto f = run("edit.find", {{"text", "one"}});
  EXPECT_EQ((*f)["count"], 3);
  // "one " + deleted "two " + "one": the text around the deletion is searched apart.
  f = run("edit.find", {{"text", "one one"}});
  EXPECT_EQ((*f)["count"], 0);
}

TEST_F(Edit, ReplaceAndReplaceAll) {
  s.sel = Selection::caret(Pos::body(0, 0));
  auto r = run("edit.replace", {{"text", "one"}, {"with", "1"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(body(), "one two one\nthree one");
  r = run("edit.replace");
  EXPECT_EQ(body(), "1 two one\nthree one");
  EXPECT_EQ((*r)["remaining"], 2);
  r = run("edit.replaceAll", {{"text", " "}, {"with", "^p"}});
  ASSERT_TRUE(r) << s.last_error;
  EXPECT_EQ((*r)["replaced"], 3);
  EXPECT_EQ(body(), "1\ntwo\none\nthree\none");
  EXPECT_EQ(s.last_error, "All done. We made 3 replacements.");
  ASSERT_TRUE(run("edit.undo"));
  EXPECT_EQ(body(), "1 two one\nthree one");
  r = run("edit.replaceAll", {{"text", "^p"}, {"with", "+"}});
  EXPECT_EQ(body(), "1 two one+three one");
}

TEST_F(Edit, GotoParagraphAndBookmark) {
  ASSERT_TRUE(run("edit.goto", {{"paragraph", 2}}));
  EXPECT_EQ(s.sel.focus, Pos::body(1, 0));
  ASSERT_TRUE(run("edit.goto", {{"paragraph", 0}}));
  EXPECT_EQ(s.sel.focus, Pos::body(0, 0));
  ASSERT_TRUE(run("edit.goto", {{"bookmark", "_top"}}));
  EXPECT_EQ(run("edit.goto", {{"bookmark", "nope"}}).error().message(), "no bookmark `nope`");
  ASSERT_TRUE(run("edit.goto", {{"page", -1}}));
  EXPECT_EQ(s.ui_requests.back(), (Json{{"open", "goto"}}));
  EXPECT_EQ(run("edit.goBack").error().message(), "no edits to go back to yet");
}

}  // namespace
}  // namespace folimo::engine

#include "engine/cmd/painter.h"

namespace folimo::engine {
namespace {

TEST_F(Edit, PainterFromDeletedTextCopiesNoRevisionMarks) {
  s.doc.settings.trackChanges = true;
  s.author = "Other";
  select(Pos::body(0, 0), Pos::body(0, 3));
  // Make the source bold by hand and delete it under tracking.
  ASSERT_TRUE(s.doc.format_range(Pos::body(0, 0), Pos::body(0, 3), [](doc::CharProps& c) { c.bold = true; }));
  ASSERT_TRUE(run("text.delete"));
  ASSERT_TRUE(s.doc.para(doc::StoryRef::body(), doc::Path{{0}})->props_at(1).del);
  s.sel = Selection::caret(Pos::body(0, 1));
  cmd::edit::Painter picked = cmd::edit::painter_pick(s);
  EXPECT_EQ(picked.chr.bold, true);
  EXPECT_FALSE(picked.chr.del);
  EXPECT_FALSE(picked.chr.ins);
  select(Pos::body(1, 0), Pos::body(1, 5));
  ASSERT_TRUE(cmd::edit::paint(s, picked));
  const auto& target = s.doc.para(doc::StoryRef::body(), doc::Path{{1}})->props_at(2);
  EXPECT_EQ(target.bold, true);
  EXPECT_FALSE(target.del);
}

// The session keeps the painter's pick and the clipboard history between commands.
TEST_F(Edit, PainterAndClipboardPaneThroughTheRoad) {
  ASSERT_TRUE(s.doc.format_range(Pos::body(0, 0), Pos::body(0, 3), [](doc::CharProps& c) { c.bold = true; }));
  s.sel = Selection::caret(Pos::body(0, 1));
  ASSERT_TRUE(run("edit.copyFormat"));
  select(Pos::body(1, 0), Pos::body(1, 3));
  ASSERT_TRUE(run("edit.pasteFormat"));
  EXPECT_EQ(s.doc.para(doc::StoryRef::body(), doc::Path{{1}})->props_at(1).bold, true);
  // A one-shot pick is spent.
  EXPECT_FALSE(run("edit.pasteFormat"));

  select(Pos::body(0, 0), Pos::body(0, 3));
  ASSERT_TRUE(run("edit.copy"));
  auto items = run("edit.clipboardItems");
  ASSERT_TRUE(items) << items.error().message();
  EXPECT_EQ(s.clip_history.items.size(), 1u);
}

TEST_F(Edit, PainterRangeAndCaret) {
  ASSERT_TRUE(s.doc.format_range(Pos::body(0, 0), Pos::body(0, 3), [](doc::CharProps& c) {
    c.italic = true;
    c.link = "https://example.org";
  }));
  s.doc.para_mut(doc::StoryRef::body(), doc::Path{{0}}).value()->props.indentLeft = 10.0f;
  s.sel = Selection::caret(Pos::body(0, 1));
  cmd::edit::Painter picked = cmd::edit::painter_pick(s);
  // Mid-paragraph range: characters only, and the target keeps its own link state.
  select(Pos::body(1, 2), Pos::body(1, 5));
  ASSERT_TRUE(cmd::edit::paint(s, picked));
  const auto* p1 = s.doc.para(doc::StoryRef::body(), doc::Path{{1}});
  EXPECT_EQ(p1->props_at(3).italic, true);
  EXPECT_FALSE(p1->props_at(3).link);
  EXPECT_FALSE(p1->props.indentLeft);
  // A caret paints the word around it, link included, and the paragraph.
  s.sel = Selection::caret(Pos::body(1, 7));
  ASSERT_TRUE(cmd::edit::paint(s, picked));
  p1 = s.doc.para(doc::StoryRef::body(), doc::Path{{1}});
  EXPECT_EQ(p1->props_at(8).link, "https://example.org");
  EXPECT_EQ(p1->props.indentLeft, 10.0f);
}

}  // namespace
}  // namespace folimo::engine

#include "engine/cmd/clip_history.h"

namespace folimo::engine {
namespace {

using cmd::edit::ClipHistory;

doc::Fragment frag(std::string_view text) { return doc::Fragment::from_text(text); }

TEST(ClipHistoryTest, EntriesAndLimits) {
  ClipHistory h;
  h.add(frag("A"), "A");
  h.add(frag("A"), "A");
  EXPECT_EQ(h.items.size(), 1u);
  h.add(frag("B"), "B");
  h.add(frag("A"), "A");
  ASSERT_EQ(h.items.size(), 3u);
  EXPECT_EQ(h.items[0].text, "A");
  EXPECT_EQ(h.items[1].text, "B");
  for (int i = 0; i < 30; ++i) h.add(frag(std::to_string(i)), std::to_string(i));
  EXPECT_EQ(h.items.size(), cmd::edit::kClipItems);
  EXPECT_EQ(h.items[0].text, "29");
  // Too large for one entry: not recorded.
  std::string big(2'100'000, 'x');
  h.add(frag(big), big);
  EXPECT_EQ(h.items[0].text, "29");
  // The total limit drops old entries, but never the last one.
  ClipHistory t;
  std::string mid(2'000'000, 'y');
  for (int i = 0; i < 8; ++i) t.add(frag(mid + char('a' + i)), mid + char('a' + i));
  uint64_t total = 0;
  for (const auto& it : t.items) total += it.size;
  EXPECT_LE(total, cmd::edit::kClipTotalLimit);
  EXPECT_EQ(t.items.size(), 6u);
}

TEST(ClipHistoryTest, PreviewDescribeAndIndex) {
  cmd::edit::ClipItem item{frag("x"), "  one \t two\n\nthree  ", 0};
  EXPECT_EQ(item.preview(), "one two three");
  item.text = std::string(200, 'w');
  EXPECT_EQ(item.preview(), std::string(120, 'w') + "\u2026");
  ClipHistory h;
  h.add(frag("\u0643\u062A\u0627\u0628"), "\u0643\u062A\u0627\u0628");
  Json d = h.describe();
  EXPECT_EQ(d[0]["chars"], 4);
  EXPECT_EQ(d[0]["objects"], 0);
  h.add(frag("b"), "b");
  h.add(frag("c"), "c");
  EXPECT_EQ(*cmd::edit::clip_index(h, Json{{"index", 1.7}}), 1u);
  EXPECT_EQ(cmd::edit::clip_index(h, Json{{"index", -1}}).error().message(),
            "bad parameters: `index` (number, 0 = newest) is required");
  EXPECT_EQ(cmd::edit::clip_index(h, Json{{"index", 5}}).error().message(),
            "bad parameters: no clipboard item 5 (there are 3)");
}

}  // namespace
}  // namespace folimo::engine
