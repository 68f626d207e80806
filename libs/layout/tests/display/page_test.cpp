#include <gtest/gtest.h>

#include <memory>

#include "fixture.h"
#include "layout/display/page.h"
#include "layout/para/layout.h"

using namespace folimo::layout;
using namespace folimo::layout::display;
namespace doc = folimo::doc;
using layout_test::fmt;

namespace {

struct Fixture {
  doc::Document d = layout_test::blank();

  explicit Fixture(std::vector<doc::Paragraph> paras) {
    d.body.clear();
    for (auto& p : paras) d.body.push_back(doc::para_block(std::move(p)));
  }
  std::shared_ptr<const para::ParaLayout> layout(const doc::Paragraph& p, float width = 300) const {
    auto env = layout_test::env(width);
    env.doc = &d;
    return std::make_shared<const para::ParaLayout>(para::layout_para(p, env));
  }
  Placed lines_of(uint32_t i, float x, float y, float width = 300) const {
    auto pl = layout(*d.body[i]->para(), width);
    return Placed{Lines{doc::StoryRef::body(), doc::Path{i}, pl, 0, pl->lines.size(), x, y}};
  }
};

Page page_of(std::vector<Placed> items) {
  Page p;
  p.items = std::move(items);
  p.w = 612;
  p.h = 792;
  p.body = {72, 72, 468, 648};
  p.number = 1;
  return p;
}

template <class T>
std::vector<T> all(const DrawList& l) {
  std::vector<T> out;
  for (const Draw& d : l)
    if (auto* t = d.as<T>()) out.push_back(*t);
  return out;
}

std::string long_text() { return "one two three four five six seven eight nine ten eleven twelve thirteen"; }

}  // namespace

TEST(DisplayPage, ListsInOrderWithDimming) {
  Fixture f({doc::Paragraph::with_text("body", fmt()), doc::Paragraph::with_text("head", fmt())});
  Page page = page_of({f.lines_of(0, 72, 100)});
  auto body_only = page_display(f.d, page, {});
  ASSERT_EQ(body_only.size(), 1u);
  page.header_items.push_back(f.lines_of(1, 72, 20));
  DisplayOptions o;
  o.dim_body = true;
  auto out = page_display(f.d, page, o);
  auto runs = all<Draw::Glyphs>(out);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "head");
  EXPECT_EQ(runs[0].alpha, 1);
  EXPECT_EQ(runs[1].text, "body");
  EXPECT_FLOAT_EQ(runs[1].alpha, 0.45f);
}

TEST(DisplayPage, ClippedCellsClipTheirLines) {
  Fixture f({doc::Paragraph::with_text("cell", fmt())});
  auto pl = f.layout(*f.d.body[0]->para());
  Placed in_cell{Lines{doc::StoryRef::body(), doc::Path{0, 0, 1, 0}, pl, 0, 1, 80, 100}};
  Placed cell{Cell{{70, 90, 50, 30}, false, doc::Path{0}, 0, 1, doc::StoryRef::body(), true}};
  auto out = page_display(f.d, page_of({cell, in_cell}), {});
  ASSERT_EQ(out.size(), 1u);
  ASSERT_TRUE(out[0].is<Draw::Clip>());
  EXPECT_EQ(out[0].as<Draw::Clip>()->rect, (Rect{70, 90, 50, 30}));
  std::get<Cell>(cell.v).clip = false;
  out = page_display(f.d, page_of({cell, in_cell}), {});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].is<Draw::Glyphs>());
}

TEST(DisplayPage, PlacedItemsBecomeDraws) {
  Fixture f({doc::Paragraph::with_text("x", fmt())});
  doc::Border thick{doc::BorderStyle::thick, 0.5f, std::nullopt, 0};
  doc::Border thin{doc::BorderStyle::single, 0.1f, doc::Rgb{1, 2, 3}, 0};
  Image turned{{0, 0, 10, 10}, "a.png", {}, {}, {}, 0, {360, false, false}};
  Image mirrored{{0, 0, 10, 10}, "b.png", {}, {}, {}, 0, {0, true, false}};
  auto out = page_display(f.d,
                          page_of({Placed{Rule{0, 0, 10, 0, thick}}, Placed{Rule{0, 0, 10, 0, thin}}, Placed{turned},
                                   Placed{mirrored}, Placed{Fill{{1, 2, 3, 4}, {9, 9, 9}}}}),
                          {});
  ASSERT_EQ(out.size(), 5u);
  EXPECT_FLOAT_EQ(out[0].as<Draw::Line>()->width, 1.5f);
  EXPECT_EQ(out[0].as<Draw::Line>()->color, (Rgb{0, 0, 0}));
  EXPECT_FLOAT_EQ(out[1].as<Draw::Line>()->width, 0.25f);
  EXPECT_TRUE(out[2].is<Draw::Image>());
  ASSERT_TRUE(out[3].is<Draw::Spun>());
  EXPECT_EQ(out[3].as<Draw::Spun>()->centre, (std::pair<float, float>{5, 5}));
  EXPECT_FALSE(out[4].as<Draw::Fill>()->backdrop);
}

TEST(DisplayPage, ChangeBarsStandBesideChangedLines) {
  auto changed = doc::Paragraph::with_text(long_text(), fmt());
  changed.props.fmtChange = doc::PropChange<doc::ParaProps>{};
  auto inserted_mark = doc::Paragraph::with_text(long_text(), fmt());
  inserted_mark.mark.ins = 0;
  Fixture f({changed, inserted_mark});
  f.d.revisions.push_back({});
  struct Case {
    size_t para;
    bool mirror;
    uint32_t number;
    ChangeBar where;
    float x;
    bool every_line;
  } cases[] = {
      {0, true, 1, ChangeBar::outside, 72 + 468 + 9, true}, {0, true, 2, ChangeBar::outside, 72 - 9, true},
      {0, false, 1, ChangeBar::outside, 72 - 9, true},      {0, false, 2, ChangeBar::right, 72 + 468 + 9, true},
      {1, false, 1, ChangeBar::left, 72 - 9, false},
  };
  for (const Case& c : cases) {
    f.d.settings.mirrorMargins = c.mirror;
    Placed item = f.lines_of(uint32_t(c.para), 72, 100, 150);
    size_t nlines = std::get<Lines>(item.v).para->lines.size();
    ASSERT_GT(nlines, 1u);
    Page page = page_of({item});
    page.number = c.number;
    DisplayOptions o;
    o.markup.changedLines = c.where;
    auto bars = all<Draw::Line>(page_display(f.d, page, o));
    ASSERT_EQ(bars.size(), c.every_line ? nlines : 1u) << c.para;
    EXPECT_FLOAT_EQ(bars[0].x0, c.x);
    EXPECT_EQ(bars[0].color, (Rgb{0x50, 0x50, 0x50}));
    o.markup.changedLines = ChangeBar::none;
    EXPECT_TRUE(all<Draw::Line>(page_display(f.d, page, o)).empty());
  }
}

TEST(DisplayPage, VerticalTextIsTurnedWithoutLinks) {
  auto linked = fmt();
  linked.link = "https://example.com/";
  Fixture f({doc::Paragraph::with_text("abc", linked)});
  for (auto [turn, code] :
       {std::pair{doc::TextDirection::down, turn::down}, std::pair{doc::TextDirection::up, turn::up}}) {
    Placed item = f.lines_of(0, 100, 200);
    std::get<Lines>(item.v).turn = turn;
    auto out = page_display(f.d, page_of({item}), {});
    ASSERT_EQ(out.size(), 1u);
    auto* t = out[0].as<Draw::Turned>();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->turn, code);
    EXPECT_EQ(t->origin, (std::pair<float, float>{100, 200}));
    EXPECT_FALSE(t->draws[0].as<Draw::Glyphs>()->link);
  }
  // Horizontal runs keep their link target as plain data.
  auto out = page_display(f.d, page_of({f.lines_of(0, 100, 200)}), {});
  EXPECT_EQ(out[0].as<Draw::Glyphs>()->link, "https://example.com/");
}

TEST(DisplayPage, WarpedTextBoxIsDrawnOnceAsArt) {
  Fixture f({doc::Paragraph::with_text("anchor", fmt())});
  doc::obj::Shape box;
  box.kind = doc::ShapeKind::textBox;
  box.w = 200;
  box.h = 100;
  box.story = 5;
  box.extra.warp = doc::TextWarp{"textArchUp", {}};
  ASSERT_TRUE(f.d.body[0]->para() != nullptr);
  doc::Paragraph anchored = *f.d.body[0]->para();
  ASSERT_TRUE(anchored.insert_object(0, doc::InlineObject{box}, fmt()).has_value());
  f.d.body[0] = doc::para_block(anchored);
  auto p1 = f.layout(doc::Paragraph::with_text("Art", fmt()));
  auto p2 = f.layout(doc::Paragraph::with_text("Text", fmt()));
  Placed l1{Lines{doc::StoryRef::part(5), doc::Path{0}, p1, 0, 1, 110, 110}};
  Placed l2{Lines{doc::StoryRef::part(5), doc::Path{1}, p2, 0, 1, 110, 130}};
  Object frame;
  frame.rect = {100, 100, 200, 100};
  frame.story = doc::StoryRef::body();
  frame.path = doc::Path{0};
  frame.off = 0;
  frame.text_box = 5;
  auto out = page_display(f.d, page_of({Placed{frame}, l1, l2}), {});
  auto art = all<Draw::ArtText>(out);
  auto hidden = all<Draw::Glyphs>(out);
  ASSERT_EQ(art.size(), 2u);
  ASSERT_EQ(hidden.size(), 2u);
  EXPECT_EQ(hidden[0].alpha, 0);
  EXPECT_EQ(hidden[1].glyphs.size(), 4u);
  // Plain text boxes are drawn as lines.
  box.extra.warp = doc::TextWarp{"textPlain", {}};
  anchored = doc::Paragraph::with_text("anchor", fmt());
  ASSERT_TRUE(anchored.insert_object(0, doc::InlineObject{box}, fmt()).has_value());
  f.d.body[0] = doc::para_block(anchored);
  out = page_display(f.d, page_of({Placed{frame}, l1, l2}), {});
  EXPECT_TRUE(all<Draw::ArtText>(out).empty());
  EXPECT_EQ(all<Draw::Glyphs>(out)[0].alpha, 1);
}

TEST(DisplayPage, WarpedTextOfOnlySpacesStaysUnwarped) {
  Fixture f({doc::Paragraph::with_text("x", fmt())});
  auto pl = f.layout(doc::Paragraph::with_text("   ", fmt()));
  Placed l{Lines{doc::StoryRef::part(2), doc::Path{0}, pl, 0, 1, 10, 10}};
  DrawList out;
  warped_text(f.d, {&l}, {0, 0, 100, 50}, doc::TextWarp{"textWave1", {}}, {}, 1, out);
  EXPECT_TRUE(all<Draw::ArtText>(out).empty());
}

TEST(DisplayPage, ObjectPreviewWithItsText) {
  Fixture f({doc::Paragraph::with_text("x", fmt())});
  doc::obj::Shape box;
  box.kind = doc::ShapeKind::textBox;
  box.w = 100;
  box.h = 50;
  box.story = 3;
  box.stroke = doc::Rgb{1, 1, 1};
  doc::InlineObject obj{box};
  auto pl = f.layout(doc::Paragraph::with_text("inside", fmt()));
  Page page = page_of({Placed{Lines{doc::StoryRef::part(3), doc::Path{0}, pl, 0, 1, 5, 5}},
                       Placed{Lines{doc::StoryRef::part(4), doc::Path{0}, pl, 0, 1, 5, 5}}});
  auto bare = object_display(f.d, page, obj, {0, 0, 100, 50}, false, 3, {});
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_TRUE(bare[0].is<Draw::Shape>());
  auto with = object_display(f.d, page, obj, {0, 0, 100, 50}, true, 3, {});
  ASSERT_EQ(with.size(), 2u);
  EXPECT_TRUE(with[1].is<Draw::Glyphs>());
}
