// Typing, deleting and the editing keys through the command road.

#include <gtest/gtest.h>

#include "engine/cmd/editing.h"
#include "engine/cmd/text.h"
#include "engine/cmd/text_codes.h"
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
  EXPECT_EQ(s.sel.focus, Pos::body(2, 4));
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
  auto family = cmd::text::specs();
  ASSERT_EQ(family.size(), 21u);
  for (const auto& r : family) {
    ASSERT_EQ(s.registry->get(r.name)->run, r.run) << r.name;
    EXPECT_FALSE(r.enabled(s)) << r.name;
  }
}

}  // namespace
}  // namespace folimo::engine

namespace folimo::engine {
namespace {

using cmd::text::alt_code_char;

TEST(CharCodes, AltCodesThroughCodePages) {
  struct Case {
    const char* code;
    std::optional<char32_t> want;
  };
  const Case cases[] = {
      {"0233", U'\u00E9'},    {"130", U'\u00E9'},      {"0128", U'\u20AC'}, {"9731", U'\u2603'},
      {"1", U'\u263A'},       {"01", std::nullopt},    {"0", std::nullopt}, {"000", std::nullopt},
      {"0129", std::nullopt}, {"55296", std::nullopt}, {"00000065", U'A'},  {"12345678", std::nullopt},
      {"", std::nullopt},     {"12a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(alt_code_char(c.code, 1252, 437), c.want) << c.code;
  // Page 866 reads byte 128 as Cyrillic A.
  EXPECT_EQ(alt_code_char("128", 1252, 866), U'\u0410');
  EXPECT_EQ(cmd::text::windows_code_pages("en_GB.UTF-8").second, 850);
  EXPECT_EQ(cmd::text::windows_code_pages("en_US").second, 437);
  EXPECT_EQ(cmd::text::windows_code_pages("ru_RU"), (std::pair<uint16_t, uint16_t>{1251, 866}));
  EXPECT_EQ(cmd::text::windows_code_pages("sr_RS@latn").first, 1250);
  EXPECT_EQ(cmd::text::windows_code_pages(std::nullopt), (std::pair<uint16_t, uint16_t>{1252, 437}));
}

TEST_F(Text, TypeCodeCommand) {
  s.doc = doc::Document::from_text("");
  caret(0, 0);
  auto r = s.run("text.typeCode", Json{{"code", "0233"}, {"ansi", 1252.9}});
  ASSERT_TRUE(r) << s.last_error;
  EXPECT_EQ((*r)["char"], "\u00E9");
  EXPECT_EQ(s.run("text.typeCode", Json{{"code", "1"}, {"ansi", 1259}}).error().message(),
            "bad parameters: ansi must be one of [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]");
  EXPECT_EQ(s.run("text.typeCode", Json{{"code", "01"}}).error().message(), "\"01\" isn't a character code");
  EXPECT_EQ(s.run("text.typeCode", Json::object()).error().message(), "bad parameters: `code` (string) is required");
  ASSERT_TRUE(s.run("text.typeCode", Json{{"code", "128"}, {"oem", 866}, {"ansi", "x"}}));
  EXPECT_EQ(body(), "\u00E9\u0410");
}

TEST_F(Text, ToggleUnicode) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"00e9", "\u00E9"}, {"U+00E9", "\u00E9"}, {"\u00E9", "00E9"},
      {"x", "0078"},      {"abc", "\u0ABC"},    {"110000", "1\U00010000"},
  };
  for (const auto& c : cases) {
    s.doc = doc::Document::from_text(c.text);
    caret(0, std::string_view(c.text).size());
    ASSERT_TRUE(s.run("text.toggleUnicode", Json::object())) << c.text << ": " << s.last_error;
    EXPECT_EQ(body(), c.want) << c.text;
  }
  s.doc = doc::Document::from_text("AB xy");
  s.sel = Selection{Pos::body(0, 0), Pos::body(0, 2)};
  ASSERT_TRUE(s.run("text.toggleUnicode", Json::object()));
  EXPECT_EQ(body(), "\u00AB xy");
  s.sel = Selection{Pos::body(0, 3), Pos::body(0, 5)};
  EXPECT_EQ(s.run("text.toggleUnicode", Json::object()).error().message(),
            "select a character code (like 00E9) or one character");
  caret(0, 0);
  EXPECT_EQ(s.run("text.toggleUnicode", Json::object()).error().message(), "no character or code before the caret");
}

}  // namespace
}  // namespace folimo::engine

namespace folimo::engine {
namespace {

// A paragraph break inside a control locked against editing.
doc::Document locked_doc(doc::ControlLock lock) {
  doc::Document d = doc::Document::from_text("ab\ncd");
  doc::ContentControl c = doc::ContentControl::make(doc::control_kind::RichText{});
  c.lock = lock;
  c.showingPlaceholder = false;
  auto* p0 = d.para_mut(doc::StoryRef::body(), doc::Path{{0}}).value();
  EXPECT_TRUE(p0->insert_object(1, doc::InlineObject{doc::obj::ControlStart{c}}, {}));
  auto* p1 = d.para_mut(doc::StoryRef::body(), doc::Path{{1}}).value();
  EXPECT_TRUE(p1->insert_object(1, doc::InlineObject{doc::obj::ControlEnd{}}, {}));
  return d;
}

TEST_F(Text, UntrackedJoinsHonourLockedControls) {
  for (const char* cmd : {"text.backspace", "text.delete"}) {
    s.doc = locked_doc(doc::ControlLock::contentLocked);
    bool back = std::string_view(cmd) == "text.backspace";
    caret(back ? 1 : 0, back ? 0 : s.doc.para(doc::StoryRef::body(), doc::Path{{0}})->text.size());
    auto r = s.run(cmd, Json::object());
    ASSERT_FALSE(r) << cmd;
    EXPECT_EQ(s.doc.paragraph_count(), 2u) << cmd;
    // Unlocked, the same key joins.
    s.doc = locked_doc(doc::ControlLock::unlocked);
    ASSERT_TRUE(s.run(cmd, Json::object())) << cmd << ": " << s.last_error;
    EXPECT_EQ(s.doc.paragraph_count(), 1u) << cmd;
  }
}

}  // namespace
}  // namespace folimo::engine

namespace folimo::engine {
namespace {

struct Auto : Text {
  void SetUp() override {
    s.doc = doc::Document::from_text("");
    caret(0, 0);
  }
  void type_each(std::string_view text) {
    for (char c : text) type(std::string(1, c));
  }
};

TEST_F(Auto, Dashes) {
  struct Case {
    const char* typed;
    const char* want;
  };
  const Case cases[] = {
      {"a -- b ", "a \u2013 b "}, {"a - b ", "a \u2013 b "},  {"well--known ", "well\u2014known "},
      {"a --b ", "a --b "},       {"x -- y z ", "x -- y z "}, {"x -- y -- z ", "x -- y \u2013 z "},
  };
  for (const auto& c : cases) {
    SetUp();
    // Everything but the last space goes in as typed, without autoformat.
    std::string_view typed = c.typed;
    ASSERT_TRUE(s.run("text.insert", Json{{"text", typed.substr(0, typed.size() - 1)}, {"raw", true}}));
    type(" ");
    EXPECT_EQ(body(), c.want) << c.typed;
    EXPECT_EQ(s.sel.focus.off, std::string_view(c.want).size()) << c.typed;
  }
}

TEST_F(Auto, UndoGivesBackTheTypedTextThenTheKeystroke) {
  type_each("a -- b");
  type(" ");
  EXPECT_EQ(body(), "a \u2013 b ");
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(body(), "a -- b ");
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(body(), "");
  // A space after an ordinary word pushes no AutoFormat step.
  type_each("word ");
  EXPECT_EQ(s.undo_stack.back()->label, "Typing");
}

TEST_F(Auto, ListMarkers) {
  type_each("1. ");
  EXPECT_EQ(body(), "");
  auto first = para(0).props.numbering;
  ASSERT_TRUE(first);
  EXPECT_EQ(para(0).props.style, "ListParagraph");
  key("text.newParagraph");
  key("text.newParagraph");  // leaves the list
  type_each("1. ");
  ASSERT_TRUE(para(1).props.numbering);
  EXPECT_NE(para(1).props.numbering->num, first->num);
  // Bullets reuse the list of their kind.
  key("text.newParagraph");
  key("text.newParagraph");
  type_each("* ");
  key("text.newParagraph");
  key("text.newParagraph");
  type_each("* ");
  EXPECT_EQ(para(2).props.numbering->num, para(3).props.numbering->num);
  // Not at the start of an empty paragraph: nothing.
  s.doc = doc::Document::from_text("x");
  caret(0, 1);
  type_each("1. ");
  EXPECT_EQ(body(), "x1. ");
  EXPECT_FALSE(para(0).props.numbering);
}

TEST_F(Auto, BorderLinesOnEnter) {
  s.doc = doc::Document::from_text("above\n---");
  caret(1, 3);
  key("text.newParagraph");
  ASSERT_TRUE(para(0).props.borders && para(0).props.borders->bottom);
  EXPECT_EQ(para(0).props.borders->bottom->style, doc::BorderStyle::single);
  EXPECT_EQ(para(0).props.borders->bottom->width, 0.75f);
  EXPECT_EQ(body(), "above\n");
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(body(), "above\n---\n");
  s.doc = doc::Document::from_text("___");
  caret(0, 3);
  key("text.newParagraph");
  EXPECT_EQ(para(0).props.borders->bottom->style, doc::BorderStyle::thick);
  EXPECT_FALSE(para(1).props.borders);
  for (const char* t : {"--", "-=-"}) {
    s.doc = doc::Document::from_text(t);
    caret(0, std::string_view(t).size());
    key("text.newParagraph");
    EXPECT_FALSE(para(0).props.borders) << t;
  }
}

TEST_F(Auto, TableRulers) {
  s.doc = doc::Document::from_text("+---+-+");
  caret(0, 7);
  key("text.newParagraph");
  const doc::Table* t = s.doc.table(doc::StoryRef::body(), doc::Path{{0}});
  ASSERT_TRUE(t);
  ASSERT_EQ(t->grid.size(), 2u);
  EXPECT_FLOAT_EQ(t->grid[0], 3 * t->grid[1]);
  for (const char* bad : {"++", "+-+-", "+- +"}) {
    s.doc = doc::Document::from_text(bad);
    caret(0, std::string_view(bad).size());
    key("text.newParagraph");
    EXPECT_FALSE(s.doc.table(doc::StoryRef::body(), doc::Path{{0}})) << bad;
  }
  std::string r63 = "+", r64 = "+";
  for (int i = 0; i < 63; ++i) r63 += "-+";
  r64 = r63 + "-+";
  for (const auto& [ruler, made] : {std::pair{r63, true}, std::pair{r64, false}}) {
    s.doc = doc::Document::from_text(ruler);
    caret(0, ruler.size());
    key("text.newParagraph");
    EXPECT_EQ(s.doc.table(doc::StoryRef::body(), doc::Path{{0}}) != nullptr, made) << ruler.size();
  }
}

}  // namespace
}  // namespace folimo::engine

namespace folimo::engine {
namespace {

TEST_F(Text, LanguageDetectionTagsTypedScripts) {
  s.doc = doc::Document::from_text("hello ");
  caret(0, 6);
  type("\u0643\u062A\u0627\u0628");
  EXPECT_EQ(para(0).props_at(8).lang, "ar-SA");
  type(" ");
  EXPECT_EQ(para(0).props_at(15).lang, "ar-SA");
  type("ok");
  EXPECT_EQ(para(0).props_at(17).lang, "en-US");
  // Latin text in an untouched English paragraph gets no tag.
  s.doc = doc::Document::from_text("x");
  caret(0, 1);
  type("word");
  EXPECT_FALSE(para(0).props_at(3).lang);
  // Detection off, or text that is not proofed: no tags.
  s.prefs.detectLanguage = false;
  type("\u0643");
  EXPECT_FALSE(para(0).props_at(6).lang);
  s.prefs.detectLanguage = true;
  s.typing = doc::CharProps{};
  s.typing->noProof = true;
  type("\u0643");
  EXPECT_FALSE(para(0).props_at(8).lang);
}

}  // namespace
}  // namespace folimo::engine

namespace folimo::engine {
namespace {

// "above", a 2 x 2 table of "a".."d", then the given paragraphs.
doc::Document with_table(std::string_view after) {
  doc::Document d = doc::Document::from_text(std::string("above\n") + std::string(after));
  doc::Table t = doc::Table::make(2, 2, 200);
  const char* texts[] = {"a", "b", "c", "d"};
  size_t k = 0;
  for (auto& r : t.rows)
    for (auto& c : r.cells) c.blocks[0] = doc::BlockRef(doc::Block{doc::Paragraph::with_text(texts[k++], {})});
  d.body.insert(d.body.begin() + 1, doc::BlockRef(doc::Block{std::move(t)}));
  return d;
}

Pos cell(uint32_t row, uint32_t col, uint64_t off) {
  return Pos{doc::StoryRef::body(), doc::Path{{1, row, col, 0}}, off};
}

TEST_F(Text, TabMovesThroughCellsAndAppendsRows) {
  s.doc = with_table("");
  s.sel = Selection::caret(cell(0, 0, 0));
  key("text.tab");
  EXPECT_EQ(s.sel, (Selection{cell(0, 1, 0), cell(0, 1, 1)}));
  s.sel = Selection::caret(cell(1, 1, 1));
  key("text.tab");
  EXPECT_EQ(s.doc.table(doc::StoryRef::body(), doc::Path{{1}})->rows.size(), 3u);
  EXPECT_EQ(s.sel.anchor, cell(2, 0, 0));
  key("text.backTab");
  EXPECT_EQ(s.sel, Selection::caret(cell(1, 1, 0)));
  s.sel = Selection::caret(cell(0, 0, 0));
  key("text.backTab");
  EXPECT_EQ(s.sel, Selection::caret(cell(0, 0, 0)));
}

TEST_F(Text, BackspaceAfterTable) {
  // An empty paragraph between the table and more text goes.
  s.doc = with_table("\nmore");
  caret(2, 0);
  key("text.backspace");
  EXPECT_EQ(s.sel, Selection::caret(cell(1, 1, 1)));
  EXPECT_EQ(s.doc.body.size(), 3u);
  // The story's last paragraph stays; only the caret moves.
  s.doc = with_table("");
  caret(2, 0);
  key("text.backspace");
  EXPECT_EQ(s.sel, Selection::caret(cell(1, 1, 1)));
  EXPECT_EQ(s.doc.body.size(), 3u);
}

}  // namespace
}  // namespace folimo::engine
