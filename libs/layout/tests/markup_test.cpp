#include "layout/display/markup.h"

#include <gtest/gtest.h>

#include <vector>

namespace folimo::layout::display {
namespace {

doc::Revision rev(std::string author, doc::RevisionKind kind = doc::RevisionKind::insert) {
  doc::Revision r;
  r.kind = kind;
  r.author = std::move(author);
  return r;
}

TEST(MarkupOptionsTest, Defaults) {
  MarkupOptions o;
  EXPECT_TRUE(o.comments && o.ink && o.insertionsDeletions && o.formatting && o.trackFormatting);
  EXPECT_EQ(o.balloons, BalloonMode::commentsAndFormatting);
  EXPECT_EQ(o.commentDisplay, CommentDisplay::margin);
  EXPECT_EQ(o.insertMark, InsertMark::underline);
  EXPECT_EQ(o.deleteMark, DeleteMark::strikethrough);
  EXPECT_EQ(o.changedLines, ChangeBar::outside);
  EXPECT_FALSE(o.insertColor || o.deleteColor || o.changedLinesColor);
  EXPECT_EQ(FormattingMarks{}, (FormattingMarks{false, false, false, false}));
  EXPECT_EQ(doc::enum_text(BalloonMode::inline_), "inline");
}

TEST(MarkupOptionsTest, MarkWordsAreExact) {
  EXPECT_EQ(insert_mark::parse("bold"), InsertMark::bold);
  EXPECT_EQ(insert_mark::parse("Bold"), std::nullopt);
  EXPECT_EQ(insert_mark::parse("colorOnly"), InsertMark::colorOnly);
  EXPECT_EQ(insert_mark::parse("none"), InsertMark::none);
  EXPECT_EQ(insert_mark::parse(" bold"), std::nullopt);
  EXPECT_EQ(delete_mark::parse("doubleStrikethrough"), DeleteMark::doubleStrikethrough);
  EXPECT_EQ(delete_mark::parse("double"), std::nullopt);
  EXPECT_EQ(delete_mark::parse("hash"), DeleteMark::hash);
  EXPECT_EQ(delete_mark::parse("none"), std::nullopt);
}

TEST(AuthorIndexTest, OrderOfFirstAppearance) {
  std::vector<doc::Revision> revs = {rev("A"), rev("B"), rev("A")};
  EXPECT_EQ(author_index(revs, "A"), 0u);
  EXPECT_EQ(author_index(revs, "B"), 1u);
  EXPECT_EQ(author_index(revs, "C"), 0u);
  EXPECT_EQ(author_index(revs, "a"), 0u);  // bytewise
  EXPECT_EQ(author_color(author_index(revs, "A")), doc::rgb("B01E8F"));
  EXPECT_EQ(author_color(author_index(revs, "B")), doc::rgb("1E6EB0"));

  std::vector<doc::Revision> seven;
  for (const char* a : {"a", "b", "a", "c", "d", "e", "f", "g"}) seven.push_back(rev(a));
  EXPECT_EQ(author_index(seven, "g"), 6u);
  EXPECT_EQ(author_color(author_index(seven, "g")), kAuthorColors[0]);
  EXPECT_EQ(author_color(author_index(seven, "f")), doc::rgb("0E7C86"));
}

TEST(RevisionColorTest, MovesOptionsAuthorsAndUnknownNumbers) {
  std::vector<doc::Revision> revs = {rev("A"), rev("B", doc::RevisionKind::delete_), rev("B")};
  revs.push_back(rev("B"));
  revs.back().move_name = "move1";
  MarkupOptions o;
  EXPECT_EQ(revision_color(o, revs, 0, ChangeSide::insertion), kAuthorColors[0]);
  EXPECT_EQ(revision_color(o, revs, 1, ChangeSide::deletion), kAuthorColors[1]);
  EXPECT_EQ(revision_color(o, revs, 3, ChangeSide::insertion), kMoveColor);
  EXPECT_EQ(revision_color(o, revs, 99, ChangeSide::deletion), kAuthorColors[0]);

  o.insertColor = doc::rgb("112233");
  o.deleteColor = doc::rgb("445566");
  EXPECT_EQ(revision_color(o, revs, 2, ChangeSide::insertion), doc::rgb("112233"));
  EXPECT_EQ(revision_color(o, revs, 1, ChangeSide::deletion), doc::rgb("445566"));
  EXPECT_EQ(revision_color(o, revs, 3, ChangeSide::deletion), kMoveColor);
  EXPECT_EQ(revision_color(o, revs, 99, ChangeSide::insertion), doc::rgb("112233"));
  EXPECT_EQ(revision_color(o, {}, 0, ChangeSide::deletion), doc::rgb("445566"));
}

}  // namespace
}  // namespace folimo::layout::display
