// Typing, deleting and the editing keys through the command road.

#include <gtest/gtest.h>

#include "engine/cmd/editing.h"
#include "engine/cmd/text.h"
#include "engine/session.h"

namespace folimo::engine {
namespace {

using doc::Pos;

struct Text : ::testing::Test {
  Session s{doc::Document::from_text("abcd")};
  std::string body() const { return s.doc.story_text(doc::StoryRef::body(), doc::TextView::Plain); }
  const doc::Paragraph& para(uint32_t i) const { return *s.doc.para(doc::StoryRef::body(), doc::Path{{i}}); }
  void caret(uint32_t block, uint64_t off) { s.sel = Selection::caret(Pos::body(block, off)); }
  void type(std::string_view t) { ASSERT_TRUE(s.run("text.insert", Json{{"text", t}})) << s.last_error; }
  void key(std::string_view name) { ASSERT_TRUE(s.run(name, Json::object())) << s.last_error; }
};

TEST(NowIso, CivilDates) {
  EXPECT_EQ(cmd::iso_of(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(cmd::iso_of(951782400), "2000-02-29T00:00:00Z");
  EXPECT_EQ(cmd::iso_of(-5), "1970-01-01T00:00:00Z");
  EXPECT_EQ(cmd::now_iso().size(), 20u);
}

TEST_F(Text, KeystrokesMergeIntoOneTypingStep) {
  caret(0, 4);
  type("x");
  type("y");
  type("z");
  EXPECT_EQ(body(), "abcdxyz");
  ASSERT_EQ(s.undo_stack.size(), 1u);
  EXPECT_EQ(s.undo_stack.back()->label, "Typing");
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(body(), "abcd");
}

TEST_F(Text, ParagraphSeparatorsSplitAndVerticalTabBecomesLineBreak) {
  caret(0, 4);
  type("x\ry\r\nz\x0Bw");
  EXPECT_EQ(body(), "abcdx\ny\n\nz\nw");
  EXPECT_EQ(para(2).text, "\nz\nw");
  EXPECT_EQ(s.sel.focus, Pos::body(2, 5));
}

TEST_F(Text, TrackedTypingAndDeletion) {
  s.doc.settings.trackChanges = true;
  caret(0, 4);
  type("e");
  ASSERT_EQ(s.doc.revisions.size(), 1u);
  EXPECT_EQ(s.doc.revisions[0].kind, doc::RevisionKind::insert);
  EXPECT_EQ(para(0).props_at(5).ins, 0u);
  // Another author's text is only marked; our own insertion goes for real.
  s.sel = Selection{Pos::body(0, 1), Pos::body(0, 5)};
  key("text.delete");
  EXPECT_EQ(body(), "abcd");
  auto del = para(0).props_at(2).del;
  ASSERT_TRUE(del);
  EXPECT_EQ(s.doc.revisions[*del].kind, doc::RevisionKind::delete_);
  EXPECT_FALSE(para(0).props_at(1).del);
  EXPECT_EQ(s.sel.focus, Pos::body(0, 1));
}

TEST_F(Text, TrackedDeleteAtParagraphEndKeepsBothParagraphs) {
  s.doc = doc::Document::from_text("ab\ncd");
  s.author = "Other";
  s.doc.settings.trackChanges = true;
  caret(0, 2);
  key("text.delete");
  EXPECT_EQ(body(), "ab\ncd");
  EXPECT_TRUE(para(0).mark.del);
  EXPECT_EQ(s.sel.focus, Pos::body(1, 0));
  key("text.delete");
  EXPECT_TRUE(para(1).props_at(1).del);
}

TEST_F(Text, OvertypeAndSelectionReplacement) {
  s.prefs.overtype = true;
  caret(0, 0);
  type("XY");
  EXPECT_EQ(body(), "XYcd");
  s.prefs.overtype = false;
  s.prefs.typingReplacesSelection = false;
  s.sel = Selection{Pos::body(0, 2), Pos::body(0, 4)};
  type("Z");
  EXPECT_EQ(body(), "XYZcd");
  EXPECT_EQ(s.sel.focus, Pos::body(0, 3));
  // A fixed character always replaces the range.
  s.sel = Selection{Pos::body(0, 0), Pos::body(0, 2)};
  key("text.pageBreak");
  EXPECT_EQ(para(0).text, "\fZcd");
}

TEST_F(Text, TypographicQuotes) {
  s.doc = doc::Document::from_text("");
  caret(0, 0);
  type("\"");
  type("a");
  type("\"");
  type("(");
  type("'");
  EXPECT_EQ(body(), "\u201Ca\u201D(\u2018");
  ASSERT_TRUE(s.run("text.insert", Json{{"text", "\""}, {"raw", true}}));
  EXPECT_EQ(body(), "\u201Ca\u201D(\u2018\"");
  EXPECT_FALSE(s.run("text.insert", Json{{"text", 3}}));
}

TEST(Generators, RandAndLorem) {
  const std::string s1 = "A blank page leaves room for a new idea.";
  const std::string s2 = "The morning light falls across a notebook on the desk.";
  const std::string s3 = "Small changes in spacing can give a story a different rhythm.";
  const std::string p53 = s1 + " " + s2 + " " + s3 + "\r";
  std::string five;
  for (int i = 0; i < 5; ++i) five += p53;
  struct Case {
    const char* text;
    std::optional<std::string> want;
  };
  const std::string l1 = "Lorem ipsum dolor sit amet, consectetur adipiscing elit.";
  const Case cases[] = {
      {"=rand()", five},
      {"=rand(0)", five},
      {"=rand(201)", five},
      {"=rand(3,x)", five},
      {"=rand(2,1)", s1 + "\r" + s1 + "\r"},
      {"=rand( 1 , 2 )", s1 + " " + s2 + "\r"},
      {"x =rand()", std::nullopt},
      {"=rand(()", std::nullopt},
      {"=lorem(", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cmd::text::generated_text(c.text), c.want) << c.text;
  auto lorem = cmd::text::generated_text("=lorem(1,4)");
  ASSERT_TRUE(lorem);
  EXPECT_TRUE(lorem->starts_with(l1 + " Sed do"));
  EXPECT_TRUE(lorem->ends_with(" " + l1 + "\r"));
}

TEST_F(Text, EnterExpandsRand) {
  s.doc = doc::Document::from_text("=rand(2,1)");
  caret(0, 10);
  key("text.newParagraph");
  EXPECT_EQ(body(), "A blank page leaves room for a new idea.\nA blank page leaves room for a new idea.\n");
  EXPECT_EQ(s.sel.focus, Pos::body(2, 0));
  // Not at the end: an ordinary split.
  s.doc = doc::Document::from_text("=rand()");
  caret(0, 3);
  key("text.newParagraph");
  EXPECT_EQ(body(), "=ra\nnd()");
}

TEST_F(Text, EnterInEmptyListItemLeavesLevelThenList) {
  s.doc = doc::Document::from_text("item\n");
  s.doc.para_mut(doc::StoryRef::body(), doc::Path{{1}}).value()->props.numbering = doc::NumRef{1, 1};
  caret(1, 0);
  key("text.newParagraph");
  EXPECT_EQ(para(1).props.numbering, (doc::NumRef{1, 0}));
  key("text.newParagraph");
  EXPECT_EQ(para(1).props.numbering, (doc::NumRef{0, 0}));
  EXPECT_EQ(body(), "item\n");
}

TEST_F(Text, BackspaceAtListParagraphStart) {
  s.doc = doc::Document::from_text("one\ntwo");
  auto* p = s.doc.para_mut(doc::StoryRef::body(), doc::Path{{1}}).value();
  p->props.style = "ListParagraph";
  p->props.numbering = doc::NumRef{1, 0};
  caret(1, 0);
  key("text.backspace");
  EXPECT_EQ(para(1).props.numbering, (doc::NumRef{0, 0}));
  EXPECT_EQ(para(1).props.indentFirst, 0.0f);
  key("text.backspace");
  EXPECT_FALSE(para(1).props.style);
  EXPECT_FALSE(para(1).props.numbering);
  key("text.backspace");
  EXPECT_EQ(body(), "onetwo");
  EXPECT_EQ(s.sel.focus, Pos::body(0, 3));
}

TEST_F(Text, BackspaceClearsFirstLineIndent) {
  s.doc = doc::Document::from_text("a\nb");
  s.doc.para_mut(doc::StoryRef::body(), doc::Path{{1}}).value()->props.indentFirst = 36.0f;
  caret(1, 0);
  key("text.backspace");
  EXPECT_EQ(para(1).props.indentFirst, 0.0f);
  EXPECT_EQ(body(), "a\nb");
}

TEST_F(Text, WordDeletes) {
  s.doc = doc::Document::from_text("hello world");
  caret(0, 11);
  key("text.deleteWordBack");
  EXPECT_EQ(body(), "hello ");
  s.doc = doc::Document::from_text("hello world");
  caret(0, 0);
  key("text.deleteWordForward");
  EXPECT_EQ(body(), "world");
}

TEST_F(Text, TabInListsAndText) {
  s.doc = doc::Document::from_text("item");
  s.doc.para_mut(doc::StoryRef::body(), doc::Path{{0}}).value()->props.numbering = doc::NumRef{1, 8};
  caret(0, 0);
  key("text.tab");
  EXPECT_EQ(para(0).props.numbering->level, 8);
  caret(0, 2);
  key("text.tab");
  EXPECT_EQ(body(), "it\tem");
  key("text.backTab");
  EXPECT_EQ(para(0).props.numbering->level, 7);
}

TEST_F(Text, FixedCharactersAreTrackedLikeTyping) {
  s.doc.settings.trackChanges = true;
  caret(0, 4);
  key("text.emDash");
  EXPECT_EQ(para(0).text, "abcd\u2014");
  EXPECT_TRUE(para(0).props_at(7).ins);
  for (const auto& r : s.registry->records()) {
    if (!r.name.starts_with("text.")) continue;
    EXPECT_FALSE(r.enabled(s)) << r.name;
  }
}

}  // namespace
}  // namespace folimo::engine
