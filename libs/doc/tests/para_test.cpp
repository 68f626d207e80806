#include <gtest/gtest.h>

#include "doc/para.h"

using namespace folimo::doc;

namespace {
CharProps bold() {
  CharProps c;
  c.bold = true;
  return c;
}
CharProps italic() {
  CharProps c;
  c.italic = true;
  return c;
}
const std::string A = "\xEF\xBF\xBC";
}  // namespace

TEST(Paragraph, ConstructionAndLookup) {
  auto e = Paragraph::with_text("", bold());
  EXPECT_TRUE(e.runs.empty());
  EXPECT_EQ(e.mark, bold());
  EXPECT_EQ(&e.props_at(0), &e.mark);
  auto p = Paragraph::with_text("a" + A + "b", {});
  EXPECT_EQ(p.text, "ab");
  EXPECT_EQ(p.runs.size(), 1u);
  Paragraph q = Paragraph::with_text("abc", bold());
  q.runs = {{2, bold()}, {1, italic()}};
  EXPECT_EQ(q.props_at(1), bold());
  EXPECT_EQ(q.props_at(2), bold());
  EXPECT_EQ(q.props_at(3), italic());
  EXPECT_NE(Paragraph().stamp, Paragraph().stamp);
  Paragraph copy = q;
  EXPECT_EQ(copy.stamp, q.stamp);
}

TEST(Paragraph, InsertText) {
  auto p = Paragraph::with_text("é", {});
  auto s = p.stamp;
  EXPECT_EQ(p.insert_text(0, "", {}).value(), 0u);
  EXPECT_EQ(p.insert_text(0, A + A, {}).value(), 0u);
  EXPECT_EQ(p.stamp, s);
  auto bad = p.insert_text(1, "x", {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "offset 1 is not a character boundary in the paragraph");
  EXPECT_EQ(p.insert_text(2, "x", {}).value(), 1u);
  EXPECT_NE(p.stamp, s);
  EXPECT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(p.insert_text(0, "B", bold()).value(), 1u);
  EXPECT_EQ(p.runs.size(), 2u);
  EXPECT_EQ(p.text, "Béx");
}

TEST(Paragraph, ObjectsAndDelete) {
  Paragraph p = Paragraph::with_text("abc", {});
  ASSERT_TRUE(p.insert_object(1, InlineObject{obj::BookmarkStart{"one"}}, {}));
  ASSERT_TRUE(p.insert_object(p.text.size(), InlineObject{obj::BookmarkStart{"three"}}, {}));
  ASSERT_TRUE(p.insert_object(4, InlineObject{obj::BookmarkStart{"two"}}, {}));
  ASSERT_EQ(p.objects.size(), 3u);
  EXPECT_EQ(p.objects[1].as<obj::BookmarkStart>()->name, "two");
  EXPECT_EQ(p.object_at(4)->as<obj::BookmarkStart>()->name, "two");
  EXPECT_EQ(p.object_at(0), nullptr);
  // Delete the range holding the first two anchors.
  ASSERT_TRUE(p.delete_(1, 7));
  EXPECT_EQ(p.objects.size(), 1u);
  EXPECT_EQ(p.objects[0].as<obj::BookmarkStart>()->name, "three");
  EXPECT_EQ(p.anchor_count(), p.objects.size());

  Paragraph b = Paragraph::with_text("bold", bold());
  b.mark.ins = 4;
  ASSERT_TRUE(b.delete_(4, 0));
  EXPECT_TRUE(b.runs.empty());
  EXPECT_TRUE(b.mark.bold);
  EXPECT_EQ(b.mark.ins, 4u);
}

TEST(Paragraph, DeleteExceptKeepsMarks) {
  Paragraph p = Paragraph::with_text("xxyyzz", {});
  ASSERT_TRUE(p.insert_object(2, InlineObject{obj::BookmarkStart{"b"}}, {}));
  ASSERT_TRUE(p.insert_object(7, InlineObject{obj::BookmarkEnd{"b"}}, {}));
  // text: xx A yy A zz
  ASSERT_TRUE(p.delete_except(1, 11, {2, 7}));
  EXPECT_EQ(p.text, "x" + A + A + "z");
  EXPECT_EQ(p.objects.size(), 2u);
}

TEST(Paragraph, SplitAndAppend) {
  Paragraph p = Paragraph::with_text("link", {});
  p.runs[0].props.link = "http://x";
  p.runs[0].props.style = "Hyperlink";
  p.section = SectionProps{};
  auto second = p.split_off(4).value();
  EXPECT_TRUE(second.text.empty());
  EXPECT_FALSE(second.mark.link);
  EXPECT_FALSE(second.mark.style);
  EXPECT_TRUE(second.section);
  EXPECT_FALSE(p.section);

  Paragraph q = Paragraph::with_text("ab", bold());
  q.mark = italic();
  ASSERT_TRUE(q.insert_object(1, InlineObject{obj::BookmarkStart{"m"}}, bold()));
  auto all = q.split_off(0).value();
  EXPECT_TRUE(q.text.empty());
  EXPECT_TRUE(q.objects.empty());
  EXPECT_EQ(all.objects.size(), 1u);
  EXPECT_EQ(all.mark, italic());

  Paragraph r = Paragraph::with_text("x", {});
  r.section = SectionProps{};
  r.append(Paragraph::with_text("y", {}));
  EXPECT_TRUE(r.section);
  EXPECT_EQ(r.text, "xy");
  EXPECT_EQ(r.runs.size(), 1u);
}

TEST(Paragraph, FormatAndViews) {
  Paragraph p = Paragraph::with_text("abcdef", {});
  auto s = p.stamp;
  ASSERT_TRUE(p.format(2, 2, [](CharProps& c) { c.bold = true; }));
  EXPECT_EQ(p.stamp, s);
  ASSERT_TRUE(p.format(2, 4, [](CharProps& c) { c.bold = true; }));
  EXPECT_EQ(p.runs.size(), 3u);
  EXPECT_NE(p.stamp, s);
  EXPECT_EQ(p.text_without({{5, 8}, {0, 2}}), "cde");
  Paragraph f = Paragraph::with_text("3", {});
  ASSERT_TRUE(f.insert_object(0, InlineObject{obj::Field{"PAGE", "12", false, false, false, ""}}, {}));
  EXPECT_EQ(f.plain_text(), "123");
  EXPECT_EQ(f.text_without({{0, 3}}), "3");
  CharProps sym;
  sym.font = "Symbol";
  Paragraph g = Paragraph::with_text("\xEF\x81\x81", sym);  // U+F041
  EXPECT_EQ(g.shown_text(), "\xCE\x91");                    // Greek capital alpha
}

TEST(Paragraph, NormalizeRepairsRuns) {
  Paragraph p;
  p.text = "h\xC3\xA9llo";
  p.runs = {{0, bold()}, {2, bold()}, {1, bold()}, {100, italic()}};
  auto before = p.stamp;
  p.normalize();
  EXPECT_NE(p.stamp, before);  // changed runs: a fresh stamp
  auto after = p.stamp;
  p.normalize();
  EXPECT_EQ(p.stamp, after);  // nothing to repair: the stamp stays
  ASSERT_EQ(p.runs.size(), 2u);
  EXPECT_EQ(p.runs[0].len, 4u);  // the cut inside é moves to its end; equal runs merge
  EXPECT_EQ(p.runs[1].len, 2u);
  Paragraph q;
  q.text = "abc";
  q.mark = italic();
  q.normalize();
  ASSERT_EQ(q.runs.size(), 1u);
  EXPECT_EQ(q.runs[0].props, italic());
}
