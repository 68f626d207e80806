#include <gtest/gtest.h>

#include "fixture.h"
#include "layout/display/balloons.h"
#include "layout/snapshot.h"

using namespace folimo::layout;
using namespace folimo::layout::display;
namespace doc = folimo::doc;
using layout_test::fmt;

namespace {

doc::InlineObject start(uint32_t id) { return doc::InlineObject{doc::obj::CommentStart{id}}; }

struct Commented {
  doc::Document d = layout_test::blank();

  Commented() { d.body.clear(); }
  void para(std::string text, std::vector<std::pair<size_t, uint32_t>> starts = {}) {
    auto p = doc::Paragraph::with_text(text, fmt());
    std::sort(starts.begin(), starts.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto [at, id] : starts) EXPECT_TRUE(p.insert_object(at, start(id), fmt()).has_value());
    d.body.push_back(doc::para_block(p));
  }
  void comment(uint32_t id, std::string author, std::optional<uint32_t> parent = std::nullopt,
               std::optional<std::string> text = std::nullopt) {
    doc::Comment c;
    c.author = std::move(author);
    c.parent = parent;
    c.part = 100 + id;
    d.comments[id] = c;
    if (text) {
      doc::Part part;
      part.kind = doc::PartKind::comment;
      part.blocks.push_back(doc::para_block(doc::Paragraph::with_text(*text, fmt())));
      d.parts[c.part] = part;
    }
  }
  std::shared_ptr<const DocLayout> layout(bool balloons = true) {
    LayoutCache cache;
    LayoutOptions o;
    o.balloons = balloons;
    return layout_snapshot(d, cache, o);
  }
};

size_t count_fills(const Page& p, doc::Rgb color) {
  size_t n = 0;
  for (const Placed& it : p.items)
    if (auto* f = std::get_if<Fill>(&it.v); f && f->color == color) ++n;
  return n;
}

std::vector<Rect> cards(const Page& p) {
  std::vector<Rect> out;
  for (const Placed& it : p.items)
    if (auto* f = std::get_if<Fill>(&it.v); f && f->color == doc::Rgb{0xFF, 0xFF, 0xFF} && f->rect.w == 198)
      out.push_back(f->rect);
  return out;
}

}  // namespace

TEST(Balloons, ThreadsRepliesAndAnchors) {
  Commented c;
  c.para("first paragraph", {{0, 1}, {6, 1}, {8, 3}});
  c.para("second", {{2, 2}, {3, 9}});
  c.comment(1, "A");
  c.comment(2, "B", 1);   // reply to 1: not anchored on its own
  c.comment(3, "C", 77);  // parent missing: a root of its own
  c.comment(4, "D", 4);   // names itself
  c.comment(5, "E", 2);   // reply to a reply
  EXPECT_EQ(balloons::thread_root(c.d, 5), 1u);
  EXPECT_EQ(balloons::thread_root(c.d, 4), 4u);
  auto r = balloons::replies(c.d);
  EXPECT_EQ(r.size(), 1u);
  EXPECT_EQ(r[1], (std::vector<uint32_t>{2, 5}));
  auto a = balloons::anchors(c.d);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].first, 1u);
  EXPECT_EQ(a[0].second, doc::Pos::body(0, 0));
  EXPECT_EQ(a[1].first, 3u);
}

TEST(Balloons, NoAnchorsLeavesPagesAlone) {
  Commented c;
  c.para("no marks here");
  c.comment(1, "A");
  auto l = c.layout();
  EXPECT_FLOAT_EQ(l->pages[0].balloon_width, 0);
  auto plain = c.layout(false);
  EXPECT_FLOAT_EQ(l->pages[0].w, plain->pages[0].w);
}

TEST(Balloons, CardsWidenPagesAndStack) {
  Commented c;
  c.para("one line with three comments", {{0, 1}, {4, 2}, {9, 3}});
  c.comment(1, "A", std::nullopt, "a remark");
  c.comment(2, "   ");
  c.comment(3, "A");
  auto plain = c.layout(false);
  auto l = c.layout();
  const Page& p = l->pages[0];
  EXPECT_FLOAT_EQ(p.w, plain->pages[0].w + 216);
  EXPECT_FLOAT_EQ(p.balloon_width, 216);
  auto rects = cards(p);
  ASSERT_EQ(rects.size(), 3u);
  for (const Rect& r : rects) EXPECT_FLOAT_EQ(r.x, plain->pages[0].w + 9);
  EXPECT_FLOAT_EQ(rects[1].y, rects[0].y + rects[0].h + 6);
  EXPECT_FLOAT_EQ(rects[2].y, rects[1].y + rects[1].h + 6);
  // The second author (by first comment) takes the second colour.
  EXPECT_EQ(count_fills(p, doc::Rgb{0x1E, 0x6E, 0xB0}), 1u);
  EXPECT_EQ(count_fills(p, doc::Rgb{0xB0, 0x1E, 0x8F}), 2u);
  // A comment without text: padding, author line, gap, padding.
  EXPECT_GT(rects[1].h, 12);
  EXPECT_LT(rects[1].h, rects[0].h);
}

TEST(Balloons, CardsThatFindNoRoomAreLeftOut) {
  Commented c;
  for (uint32_t i = 0; i < 60; ++i) {
    c.para("line " + std::to_string(i), {{0, i + 1}});
    c.comment(i + 1, "A", std::nullopt, "a remark long enough to take a few lines in the card, surely more than one");
  }
  auto l = c.layout();
  const Page& p = l->pages[0];
  auto rects = cards(p);
  ASSERT_FALSE(rects.empty());
  EXPECT_LT(rects.size(), 60u);
  for (const Rect& r : rects) EXPECT_LE(r.y + r.h, std::max(p.h - 12, 30.0f) + 0.01f);
}
