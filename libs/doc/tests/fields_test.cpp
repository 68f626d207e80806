#include <gtest/gtest.h>

#include "doc/fields.h"
#include "doc/permission.h"
#include "model_fixture.h"

using namespace folimo::doc;
using namespace fixture;

namespace {
InlineObject fs(std::string instr, bool locked = false) {
  return InlineObject{obj::FieldStart{std::move(instr), locked, false}};
}
InlineObject fe() { return InlineObject{obj::FieldEnd{}}; }
InlineObject ps(uint32_t id, std::string group = "") { return InlineObject{obj::PermStart{id, std::move(group), ""}}; }
InlineObject pe(uint32_t id) { return InlineObject{obj::PermEnd{id}}; }
Pos at(const Path& p, uint64_t off, StoryRef s = StoryRef::body()) { return Pos{s, p, off}; }
}  // namespace

TEST(Fields, NestedAndAcrossParagraphs) {
  Document d = doc({para({fs("IF", true), fs("PAGE"), "1", fe(), fe()}), para({fs("REF a"), "x"}), para({"y", fe()})});
  auto r = d.field_ranges(StoryRef::body());
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], (fields::FieldRange{"IF", at({0}, 0), at({0}, 10), 0, true}));
  EXPECT_EQ(r[1], (fields::FieldRange{"PAGE", at({0}, 3), at({0}, 7), 1, false}));
  EXPECT_EQ(r[2], (fields::FieldRange{"REF a", at({1}, 0), at({2}, 1), 0, false}));
  EXPECT_FALSE(d.has_unbalanced_field_ranges());
  EXPECT_TRUE(d.field_ranges(StoryRef::part(3)).empty());
}

TEST(Fields, StrayMarksAndRepair) {
  // A field started in a cell cannot end after the table.
  Document d = doc({para({fe(), "a", fe(), "b"})});
  d.body.push_back(BlockRef(table(1, 1, {para({fs("X")})})));
  d.body.push_back(para_block(para({"c", fe()})));
  d.parts[2] = Part{PartKind::header, blocks({para({fs("Y"), fs("Z"), fe()})}), {}};
  auto scan = fields::scan_story(StoryRef::body(), d.body);
  EXPECT_TRUE(scan.ranges.empty());
  EXPECT_EQ(scan.stray.size(), 4u);
  EXPECT_TRUE(d.has_unbalanced_field_ranges());
  EXPECT_EQ(d.balance_field_ranges(), 5u);
  EXPECT_EQ(d.body[0]->para()->text, "ab");
  EXPECT_TRUE(d.body[0]->para()->objects.empty());
  EXPECT_EQ(d.body[1]->table()->rows[0].cells[0].blocks[0]->para()->text, "");
  EXPECT_EQ(d.body[2]->para()->text, "c");
  EXPECT_EQ(d.field_ranges(StoryRef::part(2)).size(), 1u);
  EXPECT_EQ(d.field_ranges(StoryRef::part(2))[0].instr, "Z");
  EXPECT_FALSE(d.has_unbalanced_field_ranges());
}

TEST(Fields, NestingDepthLimit) {
  Block inner = Block{para({fs("deep"), fe(), fe()})};
  for (int i = 0; i < 17; ++i) {
    Table t = Table::make(1, 1, 100);
    t.rows[0].cells[0].blocks[0] = BlockRef(inner);
    inner = Block{t};
  }
  Document d = doc({});
  d.body.push_back(BlockRef(inner));
  auto scan = fields::scan_story(StoryRef::body(), d.body);
  EXPECT_TRUE(scan.ranges.empty());
  EXPECT_TRUE(scan.stray.empty());
}

TEST(Fields, PastFieldEndsAndBookmarks) {
  Document d = doc({para({"a", fe(), fe(), InlineObject{obj::BookmarkStart{"b1"}}})});
  EXPECT_EQ(d.past_field_ends(Pos::body(0, 1)).off, 7u);
  EXPECT_EQ(d.past_field_ends(Pos::body(0, 7)).off, 7u);
  EXPECT_EQ(d.past_field_ends(Pos::body(0, 0)).off, 0u);
  EXPECT_EQ(d.past_field_ends(Pos::body(5, 1)), Pos::body(5, 1));

  d.body.push_back(BlockRef(table(1, 2, {para({"x"}), para({"y", InlineObject{obj::BookmarkStart{"b1"}}})})));
  d.parts[1] = Part{PartKind::footnote, blocks({para({InlineObject{obj::BookmarkStart{"note"}}})}), {}};
  auto marks = d.bookmarks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0], (std::pair<std::string, Pos>{"b1", Pos::body(0, 7)}));
  EXPECT_EQ(marks[1], (std::pair<std::string, Pos>{"b1", at({1, 0, 1, 0}, 1)}));
}

TEST(Permissions, Ranges) {
  Document d = doc({para({ps(7, "Everyone"), "abc", pe(7)}), para({ps(1), ps(1), "x", pe(1)}), para({"y", ps(2)}),
                    para({"z", pe(2), pe(99)})});
  d.parts[3] = Part{PartKind::header, blocks({para({ps(4), "h"}), para({"hh"})}), {}};
  auto r = d.perm_ranges();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0], (PermRange{"Everyone", "", at({0}, 3), at({0}, 6), 7}));
  EXPECT_TRUE(r[0].everyone());
  EXPECT_EQ(r[1].end, d.end_of(StoryRef::body()));  // the inner one took the end mark
  EXPECT_EQ(r[2].end, at({1}, 7));
  EXPECT_EQ(r[3].start, at({2}, 4));
  EXPECT_EQ(r[3].end, at({3}, 1));
  EXPECT_EQ(r[4].start, at({0}, 3, StoryRef::part(3)));
  EXPECT_EQ(r[4].end, at({1}, 2, StoryRef::part(3)));

  for (auto [group, want] : std::initializer_list<std::pair<const char*, bool>>{
           {"Everyone", true}, {"EVERYONE", true}, {"everyone ", false}, {"", false}, {"every", false}})
    EXPECT_EQ((PermRange{group, "", {}, {}, 0}).everyone(), want) << group;
}
