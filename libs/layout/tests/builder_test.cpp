// The page builder, block layout in a box and the paragraph cache key.
#include <gtest/gtest.h>

#include "fixture.h"
#include "layout/box.h"
#include "layout/builder.h"
#include "layout/model.h"

using namespace folimo::layout;
namespace doc = folimo::doc;

namespace {

std::vector<Rule> rules(const Page& p) {
  std::vector<Rule> out;
  for (const auto& it : p.items)
    if (const auto* r = std::get_if<Rule>(&it.v)) out.push_back(*r);
  return out;
}

doc::Border border(float space) {
  doc::Border b;
  b.width = 1;
  b.space = space;
  return b;
}

}  // namespace

TEST(PageBuilder, DecorationsOfANewPage) {
  doc::SectionProps s;  // 612 x 792, margins 72
  s.columns.count = 2;
  s.columns.space = 36;
  s.columns.separator = true;
  s.pageBorders.emplace();
  s.pageBorders->top = border(10);
  s.pageBorders->left = border(5);
  s.pageBorders->right = doc::Border{doc::BorderStyle::none, 1, std::nullopt, 3};
  s.pgOffsetFrom = doc::PageBorderOffset::page;
  PageBuilder b;
  b.section = &s;
  b.new_page(0, 72);
  const Page& p = b.pages.back();
  auto r = rules(p);
  ASSERT_EQ(r.size(), 3u);  // top, left, then the column separator
  EXPECT_EQ(p.border_count, 2u);
  // Undrawn sides end 24 points from their edge.
  EXPECT_FLOAT_EQ(r[0].y0, 10);
  EXPECT_FLOAT_EQ(r[0].x0, 5);
  EXPECT_FLOAT_EQ(r[0].x1, 612 - 24);
  EXPECT_FLOAT_EQ(r[1].y1, 792 - 24);
  // The separator runs midway through the gap from the body top to its bottom.
  EXPECT_FLOAT_EQ(r[2].x0, 306);
  EXPECT_FLOAT_EQ(r[2].y0, 72);
  EXPECT_FLOAT_EQ(r[2].y1, 720);
  EXPECT_FLOAT_EQ(r[2].border.width, 0.5f);
  // A footer taller than the room leaves the body 36 points.
  b.foot_top = 80;
  b.new_page(0, 72);
  EXPECT_FLOAT_EQ(b.body_bottom, 108);
  EXPECT_EQ(b.pages.back().number, 2u);
  // A restart numbers the next page.
  b.restart_pending = true;
  b.restart_number = 5;
  b.new_page(0, 72);
  EXPECT_EQ(b.pages.back().number, 5u);
}

TEST(PageBuilder, VerticalAlignmentMovesOnlyTheBody) {
  doc::SectionProps s;
  for (auto [align, moved] :
       {std::pair{doc::PageVAlign::center, 300.0f}, {doc::PageVAlign::bottom, 600.0f}, {doc::PageVAlign::top, 0.0f}}) {
    s.valign = align;
    PageBuilder b;
    b.section = &s;
    b.new_page(0, 72);
    b.pages.back().items.push_back(Placed{Fill{Rect{0, 72, 10, 10}, {}}});
    b.y = 120;  // 600 points free above 720
    b.apply_valign();
    EXPECT_FLOAT_EQ(std::get<Fill>(b.pages.back().items.back().v).rect.y, 72 + moved) << int(align);
  }
  // Justified: the free space goes between paragraphs.
  s.valign = doc::PageVAlign::justify;
  PageBuilder b;
  b.section = &s;
  b.new_page(0, 72);
  for (int i = 0; i < 3; ++i) {
    b.para_starts.push_back(b.pages.back().items.size());
    b.pages.back().items.push_back(Placed{Fill{Rect{0, 72.0f + float(i) * 10, 10, 10}, {}}});
  }
  b.y = 720 - 30;
  b.apply_valign();
  const auto& items = b.pages.back().items;
  EXPECT_FLOAT_EQ(std::get<Fill>(items[0].v).rect.y, 72);
  EXPECT_FLOAT_EQ(std::get<Fill>(items[1].v).rect.y, 82 + 15);
  EXPECT_FLOAT_EQ(std::get<Fill>(items[2].v).rect.y, 92 + 30);
}

TEST(PageBuilder, SnapshotsCopyNoPages) {
  PageBuilder b;
  Ctx ctx;
  Snap s = Snap::take(b, ctx);
  EXPECT_EQ(s.pages, 0u);
  EXPECT_EQ(s.items, 0u);
  EXPECT_EQ(s.last_front, 0u);
  doc::SectionProps sect;
  b.section = &sect;
  b.new_page(0, 72);
  b.pages.back().items.push_back(Placed{Fill{}});
  Snap t = Snap::take(b, ctx);
  EXPECT_TRUE(t.builder.pages.empty());
  EXPECT_EQ(t.pages, 1u);
  EXPECT_EQ(t.items, 1u);
  EXPECT_EQ(b.pages.size(), 1u);
}

TEST(BoxLayout, SpacingBetweenParagraphs) {
  struct Case {
    const char* name;
    const char* second_style;
    bool contextual;
    bool sum;
    float gap;
  };
  const Case cases[] = {
      {"same style, contextual: no space", "Normal", true, false, 0},
      {"other style: the larger spacing", "Quote", true, false, 12},
      {"summed spacing", "Quote", false, true, 18},
  };
  for (const auto& c : cases) {
    doc::Document d = layout_test::blank();
    d.settings.sumParagraphSpacing = c.sum;
    doc::Blocks blocks;
    auto a = layout_test::para("first");
    a.props.spaceAfter = 6;
    a.props.contextualSpacing = c.contextual;
    auto b = layout_test::para("second");
    b.props.style = c.second_style;
    b.props.spaceBefore = 12;
    b.props.contextualSpacing = c.contextual;
    if (std::string(c.second_style) == "Normal") b.props.style.reset();
    blocks.push_back(doc::para_block(a));
    blocks.push_back(doc::para_block(b));
    Ctx ctx;
    ctx.doc = &d;
    auto box = layout_box(ctx, doc::StoryRef::body(), blocks, {}, 200, nullptr, 0, FloatFrame::none());
    ASSERT_EQ(box.items.size(), 2u) << c.name;
    const auto& first = std::get<Lines>(box.items[0].v);
    const auto& second = std::get<Lines>(box.items[1].v);
    EXPECT_NEAR(second.y - first.para->height, c.gap, 0.01) << c.name;
  }
  Ctx ctx;
  ctx.doc = &layout_test::blank();
  auto empty = layout_box(ctx, doc::StoryRef::body(), {}, {}, 200, nullptr, 0, FloatFrame::none());
  EXPECT_TRUE(empty.items.empty());
  EXPECT_EQ(empty.height, 0);
}

TEST(ParagraphKey, EverythingThatChangesTheResult) {
  doc::Document d = layout_test::blank();
  LayoutCache cache;
  Ctx ctx;
  ctx.doc = &d;
  ctx.cache = &cache;
  auto p = layout_test::para("x");
  auto key = [&](const doc::Paragraph& q, float w = 100) { return ctx.para_key(q, nullptr, {}, w, nullptr).first; };
  const Key base = key(p);
  EXPECT_EQ(key(p), base);
  EXPECT_FALSE(key(p, 0.0f) == key(p, -0.0f));
  // The header and footer shift.
  ctx.hf_shift = {true, 300};
  EXPECT_FALSE(key(p) == base);
  ctx.hf_shift = {false, 0};
  // Title and author shown by fields with no stored result.
  doc::obj::Field f;
  f.instr = "TITLE";
  ASSERT_TRUE(p.insert_object(0, doc::InlineObject{f}, layout_test::fmt()));
  ctx.fields.title = std::make_shared<const std::string>("One");
  const Key one = key(p);
  ctx.fields.title = std::make_shared<const std::string>("Two");
  EXPECT_FALSE(key(p) == one);
  // A page field makes the page part of the key.
  doc::obj::Field page;
  page.instr = "PAGE";
  ASSERT_TRUE(p.insert_object(0, doc::InlineObject{page}, layout_test::fmt()));
  ctx.fields.page = 3;
  const Key three = key(p);
  ctx.fields.page = 4;
  EXPECT_FALSE(key(p) == three);
  // Cell formattings are remembered; the 65th empties the memo.
  for (int i = 0; i < 65; ++i) {
    table::CellText c;
    c.para.spaceAfter = float(i);
    ctx.para_key(p, &c, {}, 100, nullptr);
  }
  EXPECT_EQ(ctx.cells.size(), 1u);
}

TEST(Fingerprints, FixedEncoding) {
  // A string is its bytes then 0xFF; integers in their own width.
  EXPECT_EQ(hash_of(std::string("ab")), hash_of(std::string_view("ab")));
  EXPECT_NE(hash_of(uint32_t(1)), hash_of(uint64_t(1)));
  EXPECT_NE(hash_of(std::string("a"), std::string("b")), hash_of(std::string("ab"), std::string()));
  EXPECT_EQ(hash_of(true, uint64_t(7)), hash_of(true, uint64_t(7)));
}
