#include <gtest/gtest.h>

#include "doc/fields.h"
#include "doc/fragment.h"
#include "model_fixture.h"

using namespace folimo::doc;
using namespace fixture;

namespace {
Paragraph with_break(Paragraph p) {
  p.section = SectionProps{};
  return p;
}
std::vector<std::string> frag_texts(const Fragment& f) {
  std::vector<std::string> out;
  for (const auto& b : f.blocks) out.push_back(b.para() ? b.para()->text : "<table>");
  return out;
}
Fragment frag(std::vector<Paragraph> ps) {
  Fragment f;
  for (auto& p : ps) f.blocks.push_back(Block{std::move(p)});
  return f;
}
}  // namespace

TEST(Fragments, CopyWithinOneList) {
  Document d = doc({para({"abc"}), with_break(para({"def"})), para({"ghi"})});
  Fragment same = d.copy_range(Pos::body(1, 1), Pos::body(1, 1));
  EXPECT_EQ(frag_texts(same), std::vector<std::string>{""});
  EXPECT_FALSE(same.blocks[0].para()->section);
  EXPECT_TRUE(d.copy_range(Pos::body(1, 3), Pos::body(1, 3)).blocks[0].para()->section);

  Fragment two = d.copy_range(Pos::body(1, 3), Pos::body(0, 1));
  EXPECT_EQ(two, d.copy_range(Pos::body(0, 1), Pos::body(1, 3)));
  EXPECT_EQ(frag_texts(two), (std::vector<std::string>{"bc", "def"}));
  EXPECT_TRUE(two.blocks[1].para()->section);
  EXPECT_FALSE(d.copy_range(Pos::body(0, 0), Pos::body(1, 2)).blocks[1].para()->section);
  EXPECT_EQ(frag_texts(d.copy_range(Pos::body(0, 2), Pos::body(2, 1))), (std::vector<std::string>{"c", "def", "g"}));
  // Offsets past the text cut at its end; other stories give nothing.
  EXPECT_EQ(frag_texts(d.copy_range(Pos::body(0, 99), Pos::body(1, 99))), (std::vector<std::string>{"", "def"}));
  EXPECT_TRUE(d.copy_range(Pos::body(0, 0), Pos{StoryRef::part(1), Path{0}, 0}).blocks.empty());
}

TEST(Fragments, CopyAcrossCells) {
  Document d = doc({with_break(para({"intro"}))});
  d.body.push_back(BlockRef(table(1, 2, {with_break(para({"left"})), para({"right"})})));
  d.body.push_back(para_block(para({"after"})));
  Fragment f = d.copy_range(Pos::body(0, 2), Pos{StoryRef::body(), Path{1, 0, 1, 0}, 3});
  EXPECT_EQ(frag_texts(f), (std::vector<std::string>{"tro", "left", "rig"}));
  for (const auto& b : f.blocks) EXPECT_FALSE(b.para()->section);
  // A whole table between two body paragraphs comes along as a table.
  EXPECT_EQ(frag_texts(d.copy_range(Pos::body(0, 0), Pos::body(2, 1))),
            (std::vector<std::string>{"intro", "<table>", "a"}));
}

TEST(Fragments, CopyRepairsCutControls) {
  ContentControl c = ContentControl::make(control_kind::RichText{});
  Document d = doc({para({"a", InlineObject{obj::ControlStart{c}}, "bc", InlineObject{obj::ControlEnd{}}, "d"})});
  Fragment f = d.copy_range(Pos::body(0, 0), Pos::body(0, 6));  // the end mark is left out
  EXPECT_EQ(f.blocks[0].para()->text, "abc");
  EXPECT_TRUE(f.blocks[0].para()->objects.empty());
}

TEST(Fragments, InsertOneParagraph) {
  Document d = doc({with_break(para({"abcdef"}))});
  d.para_mut(StoryRef::body(), Path{0}).value()->props.style = "Heading1";
  Paragraph piece = with_break(para({"XY"}));
  piece.props.style = "Quote";
  auto r = d.insert_fragment(Pos::body(0, 3), frag({piece}));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, Pos::body(0, 5));
  const Paragraph& p = *d.body[0]->para();
  EXPECT_EQ(p.text, "abcXYdef");
  EXPECT_EQ(p.props.style, "Heading1");
  EXPECT_TRUE(p.section);
  EXPECT_EQ(d.body.size(), 1u);
}

TEST(Fragments, InsertSeveralBlocks) {
  struct Case {
    const char* name;
    Fragment f;
    std::vector<std::string> want;
    Pos at;
  };
  Fragment table_last = frag({para({"A"})});
  table_last.blocks.push_back(table(1, 1, {para({"t"})}));
  Fragment one_table;
  one_table.blocks.push_back(table(1, 1, {para({"t"})}));
  Fragment middle = frag({para({"A"}), para({"M"}), para({"B"})});
  Case cases[] = {
      {"two paragraphs", frag({para({"A"}), para({"B"})}), {"xA", "Byz"}, Pos::body(1, 1)},
      {"three", middle, {"xA", "M", "Byz"}, Pos::body(2, 1)},
      {"table last", table_last, {"xA", "<table>", "yz"}, Pos::body(2, 0)},
      {"one table", one_table, {"x", "<table>", "yz"}, Pos::body(2, 0)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document d = doc({with_break(para({"xyz"}))});
    auto r = d.insert_fragment(Pos::body(0, 1), c.f);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, c.at);
    EXPECT_EQ(texts(d.body), c.want);
    EXPECT_TRUE(d.body.back()->para()->section);
    EXPECT_FALSE(d.body.front()->para()->section);
  }
}

TEST(Fragments, InsertTakesFormattingOnlyIntoAnEmptyHead) {
  Paragraph a = para({"A"});
  a.props.style = "Quote";
  a.mark.bold = true;
  Paragraph b = para({"B"});
  b.props.style = "Caption";
  Fragment f = frag({a, b});
  Document plain = doc({para({"xyz"})});
  ASSERT_TRUE(plain.insert_fragment(Pos::body(0, 1), f));
  EXPECT_EQ(plain.body[0]->para()->props.style, "Quote");
  EXPECT_FALSE(plain.body[0]->para()->mark.bold);
  EXPECT_EQ(plain.body[1]->para()->props.style, "Caption");

  Document styled = doc({para({"xyz"})});
  styled.para_mut(StoryRef::body(), Path{0}).value()->props.align = Align::center;
  ASSERT_TRUE(styled.insert_fragment(Pos::body(0, 1), f));
  EXPECT_EQ(styled.body[0]->para()->props.style, std::nullopt);
}

TEST(Fragments, InsertErrors) {
  Document d = doc({para({"é"})});
  d.parts[1] = Part{PartKind::textBox, blocks({para({"box"})}), {}};
  Fragment f = frag({para({shape(1)}), para({"b"})});
  Document before = d;
  EXPECT_EQ(d.insert_fragment(Pos::body(4, 0), f).error().message(), "no paragraph at 4");
  EXPECT_EQ(d.insert_fragment(Pos::body(0, 1), f).error().message(),
            "offset 1 is not a character boundary in the paragraph");
  EXPECT_EQ(d.insert_fragment(Pos::body(0, 9), frag({para({"x"})})).error().message(),
            "offset 9 is not a character boundary in the paragraph");
  EXPECT_EQ(d, before);  // nothing adopted before the failure
  EXPECT_EQ(*d.insert_fragment(Pos::body(4, 0), Fragment{}), Pos::body(4, 0));
}

TEST(Fragments, PastingTwiceCopiesTextBoxes) {
  Document d = doc({para({"a", shape(1)})});
  d.parts[1] = Part{PartKind::textBox, blocks({para({"box"})}), {}};
  Fragment f = d.copy_range(Pos::body(0, 0), Pos::body(0, 4));
  ASSERT_EQ(f.parts.size(), 1u);
  ASSERT_TRUE(d.insert_fragment(Pos::body(0, 4), f));
  ASSERT_TRUE(d.insert_fragment(Pos::body(0, 4), f));
  const Paragraph& p = *d.body[0]->para();
  ASSERT_EQ(p.objects.size(), 3u);
  EXPECT_EQ(p.objects[1].as<obj::Shape>()->story, 3u);  // the second paste went in first
  EXPECT_EQ(p.objects[2].as<obj::Shape>()->story, 2u);
  EXPECT_EQ(d.parts[2].blocks[0]->para()->text, "box");
}

TEST(Fragments, PastedNotesAndCommentsGetTheirOwnCopies) {
  Document d = doc({para({"a", note(1), InlineObject{obj::CommentStart{0}}, "b", InlineObject{obj::CommentEnd{0}}})});
  d.parts[1] = Part{PartKind::footnote, blocks({para({"the note"})}), {}};
  d.parts[2] = Part{PartKind::comment, blocks({para({"the comment"})}), {}};
  d.comments[0] = Comment{"Ann", "A", "", std::nullopt, false, 2, std::string("1234"), std::nullopt};
  Fragment f = d.copy_range(Pos::body(0, 0), d.end_of(StoryRef::body()));
  EXPECT_EQ(f.stories.size(), 2u);
  EXPECT_EQ(f.comments.size(), 1u);

  Document other = doc({para({"x"})});
  other.parts[1] = Part{PartKind::header, blocks({para({"unrelated"})}), {}};
  other.comments[4] = Comment{};
  ASSERT_TRUE(other.insert_fragment(Pos::body(0, 1), f));
  ASSERT_TRUE(other.insert_fragment(Pos::body(0, 0), f));
  const Paragraph& p = *other.body[0]->para();
  std::vector<uint32_t> notes, comments;
  for (const auto& o : p.objects) {
    if (auto* n = o.as<obj::NoteRef>()) notes.push_back(n->id);
    if (auto* c = o.as<obj::CommentStart>()) comments.push_back(c->id);
  }
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0], notes[1]);
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_NE(comments[0], comments[1]);
  for (uint32_t n : notes) {
    EXPECT_EQ(other.parts[n].kind, PartKind::footnote);
    EXPECT_EQ(other.parts[n].blocks[0]->para()->text, "the note");
  }
  for (uint32_t c : comments) {
    ASSERT_TRUE(other.comments.count(c));
    EXPECT_GT(c, 4u);
    const Comment& rec = other.comments[c];
    EXPECT_EQ(rec.author, "Ann");
    EXPECT_EQ(rec.durableId, std::nullopt);
    EXPECT_EQ(other.parts[rec.part].kind, PartKind::comment);
    EXPECT_EQ(other.parts[rec.part].blocks[0]->para()->text, "the comment");
  }
  EXPECT_EQ(other.parts[1].blocks[0]->para()->text, "unrelated");
}

TEST(Fragments, PastedBookmarksKeepNamesUnique) {
  Document d = doc({para({InlineObject{obj::BookmarkStart{"here"}}, "ab", InlineObject{obj::BookmarkEnd{"here"}}})});
  Fragment f = d.copy_range(Pos::body(0, 0), d.end_of(StoryRef::body()));
  ASSERT_TRUE(d.insert_fragment(d.end_of(StoryRef::body()), f));
  EXPECT_EQ(d.bookmarks().size(), 1u);
  EXPECT_EQ(d.body[0]->para()->plain_text(), "abab");

  Document other = doc({para({""})});
  ASSERT_TRUE(other.insert_fragment(Pos::body(0, 0), f));
  EXPECT_EQ(other.bookmarks().size(), 1u);
}

TEST(Fragments, TextInAndOut) {
  EXPECT_EQ(frag_texts(Fragment::from_text("a\r\nb\r\r")), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(frag_texts(Fragment::from_text("")), std::vector<std::string>{""});
  EXPECT_EQ(frag_texts(Fragment::from_text("a\n")), (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(Fragment{}.to_document().body.empty());
  EXPECT_EQ(Fragment{}.plain_text(), "");
  Fragment t = frag({para({"one"})});
  t.blocks.push_back(table(1, 2, {para({"l"}), para({"r"})}));
  EXPECT_EQ(t.plain_text(), "one\nl\tr");
}
