#include <gtest/gtest.h>

#include "doc/textbox.h"
#include "model_fixture.h"

using namespace folimo::doc;
using namespace fixture;

namespace {
Part box(std::vector<Paragraph> ps, std::optional<uint32_t> next = std::nullopt) {
  Part p{PartKind::textBox, blocks(std::move(ps)), {}};
  p.body.next = next;
  return p;
}
InlineObject group_of(std::vector<GroupChild> children, float w, float h, float ch_w, float ch_h) {
  obj::Group g;
  g.w = w;
  g.h = h;
  g.ch_w = ch_w;
  g.ch_h = ch_h;
  g.children = std::move(children);
  return InlineObject{g};
}
std::optional<uint32_t> story_of(const Paragraph& p, size_t k = 0) { return p.objects[k].as<obj::Shape>()->story; }
}  // namespace

TEST(TextBoxes, PartsOfCircularBoxesOnce) {
  Document d = doc({para({"x", shape(1)})});
  d.parts[1] = box({para({shape(2)})});
  d.parts[2] = box({para({shape(1)})});
  d.parts[3] = Part{PartKind::header, blocks({para({shape(9)})}), {}};
  auto got = d.text_box_parts(d.body);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[1].blocks[0].ptr_eq(d.parts[1].blocks[0]));  // shared, not copied
  EXPECT_TRUE(d.text_box_parts(blocks({para({shape(3)}), para({shape(9)})})).empty());

  BoxBudget b;
  EXPECT_TRUE(b.enter(1));
  EXPECT_TRUE(b.enter(2));
  EXPECT_FALSE(b.enter(1));
}

TEST(TextBoxes, AdoptionCopiesEachBox) {
  Document d = doc({para({"x"})});
  d.parts[5] = box({para({"five"})}, 6);
  d.parts[6] = box({para({"six"})});
  Blocks pasted = blocks({para({shape(5)}), para({shape(5), shape(77)})});
  d.adopt_text_boxes(pasted, {});
  auto a = story_of(*pasted[0]->para()), b = story_of(*pasted[1]->para());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, 7u);
  EXPECT_EQ(*b, 8u);
  EXPECT_EQ(story_of(*pasted[1]->para(), 1), std::nullopt);  // no such box: cleared
  EXPECT_EQ(d.parts[7].body.next, std::nullopt);
  EXPECT_EQ(d.parts[7].kind, PartKind::textBox);
  // The copy shares nothing with box 5.
  d.para_mut(StoryRef::part(7), Path{0}).value()->text = "changed";
  EXPECT_EQ(d.parts[5].blocks[0]->para()->text, "five");

  // A source map wins over the document's own part of that number.
  Blocks from_source = blocks({para({shape(5)})});
  d.adopt_text_boxes(from_source, {{5, box({para({"elsewhere"})})}});
  EXPECT_EQ(d.parts[*story_of(*from_source[0]->para())].blocks[0]->para()->text, "elsewhere");
}

TEST(TextBoxes, AdoptionDepthAndBudget) {
  // Box n shows box n + 1: ten levels below the pasted paragraph.
  Document d = doc({para({"x"})});
  for (uint32_t n = 1; n <= 10; ++n) d.parts[n] = box({para({std::to_string(n), shape(n + 1)})});
  Blocks pasted = blocks({para({shape(1)})});
  d.adopt_text_boxes(pasted, {});
  size_t levels = 0;
  std::optional<uint32_t> cur = story_of(*pasted[0]->para());
  while (cur) {
    ++levels;
    cur = d.parts[*cur].blocks[0]->para()->objects[0].as<obj::Shape>()->story;
  }
  EXPECT_EQ(levels, kMaxAdoptDepth);

  Document e = doc({para({"x"})});
  e.parts[1] = box({para({"b"})});
  std::vector<Piece> many(kMaxAdoptions + 3, Piece{shape(1)});
  Blocks lots = blocks({para(many)});
  e.adopt_text_boxes(lots, {});
  const auto& objs = lots[0]->para()->objects;
  EXPECT_TRUE(objs[kMaxAdoptions - 1].as<obj::Shape>()->story);
  EXPECT_FALSE(objs[kMaxAdoptions].as<obj::Shape>()->story);
  EXPECT_EQ(e.parts.size(), kMaxAdoptions + 1);
}

TEST(TextBoxes, Chains) {
  Document d = doc({para({"x"})});
  d.parts[3] = box({para({"3"})}, 4);
  d.parts[4] = box({para({"4"})}, 5);
  d.parts[5] = box({para({"5"})});
  d.parts[6] = box({para({"6"})}, 4);
  d.parts[7] = box({para({"7"})}, 7);
  d.parts[8] = box({para({"8"})}, 99);
  d.parts[9] = Part{PartKind::header, blocks({para({"h"})}), {}};
  d.parts[9].body.next = 10;
  d.parts[10] = box({para({"10"})});
  EXPECT_EQ(d.text_box_chains(), (std::vector<std::vector<uint32_t>>{{3, 4, 5}}));
  EXPECT_EQ(d.text_box_chain(5), (std::vector<uint32_t>{3, 4, 5}));
  EXPECT_EQ(d.text_box_chain(6), std::nullopt);
  EXPECT_EQ(d.text_box_chain(7), std::nullopt);

  Document l = doc({para({"x"})});
  for (uint32_t n = 1; n <= 300; ++n) l.parts[n] = box({para({})}, n < 300 ? std::optional(n + 1) : std::nullopt);
  auto chains = l.text_box_chains();
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_EQ(chains[0].size(), kMaxBoxChain);
  EXPECT_EQ(chains[0].back(), 256u);
  EXPECT_EQ(l.text_box_chain(257), std::nullopt);
}

TEST(TextBoxes, AnchorSizesAndNotes) {
  GroupChild member{100, 0, shape(4, 100, 40)};
  GroupChild plain{0, 0, shape(std::nullopt, 5, 5)};
  Paragraph p = para({"ab", group_of({plain, member}, 200, 80, 400, 0)});
  Paragraph in_cell = para({shape(2, 30, 20)});
  Paragraph later_in_cell = para({shape(2, 31, 21)});
  Document d = doc({para({"x"})});
  d.body.push_back(BlockRef(table(1, 2, {in_cell, later_in_cell})));
  d.body.push_back(para_block(p));
  d.parts[2] = box({para({"two", note(11)})});
  d.parts[4] = box({para({note(12), shape(2)})});
  d.parts[9] = box({para({"shown by nothing"})});

  EXPECT_EQ(d.text_box_anchor(4), (Pos{StoryRef::body(), Path{2}, 5}));
  EXPECT_EQ(d.text_box_anchor(2), (Pos{StoryRef::body(), Path{1, 0, 0, 0}, 3}));
  EXPECT_EQ(d.text_box_anchor(9), std::nullopt);

  auto sizes = d.text_box_sizes({2, 4, 9});
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[4], (std::pair<float, float>{50, 40}));  // 100 wide at a scale of 200 / 400; height unscaled
  EXPECT_EQ(sizes[2], (std::pair<float, float>{31, 21}));  // the later cell comes first

  BoxBudget budget;
  EXPECT_EQ(d.notes_in_text_box(4, budget), (std::vector<uint32_t>{12, 11}));
  EXPECT_TRUE(budget.stack.empty());
  EXPECT_TRUE(d.notes_in_text_box(7, budget).empty());
}

TEST(TextBoxes, PruneRemovesBoxesNothingShows) {
  Document d = doc({para({"x", shape(1)})});
  d.parts[1] = box({para({shape(2)})});
  d.parts[2] = box({para({"inner"})});
  d.parts[3] = Part{PartKind::header, blocks({para({shape(5)})}), {}};
  d.parts[5] = box({para({"in header"})});
  d.parts[7] = box({para({"gone"})});
  d.parts[8] = box({para({"loop"}), para({shape(9)})});
  d.parts[9] = box({para({shape(8)})});
  d.parts[1].body.next = 7;
  EXPECT_EQ(d.prune_text_boxes(), 3u);
  EXPECT_EQ(d.parts.count(7), 0u);
  EXPECT_EQ(d.parts.count(8), 0u);
  EXPECT_EQ(d.parts[1].body.next, std::nullopt);
  EXPECT_EQ(d.parts.size(), 4u);
  EXPECT_EQ(d.prune_text_boxes(), 0u);
}
