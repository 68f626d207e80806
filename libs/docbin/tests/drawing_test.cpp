#include <gtest/gtest.h>

#include "docbin/bytes.h"
#include "docbin/drawing.h"

namespace folimo::docbin {
namespace {

using bytes::put16;
using bytes::put32;

struct Spa {
  uint32_t cp, spid;
  int32_t l, t, r, b;
  uint16_t flags;
};

std::string plcspa(const std::vector<Spa>& spas) {
  std::string s;
  for (const auto& a : spas) put32(s, a.cp);
  put32(s, 1000);
  for (const auto& a : spas) {
    put32(s, a.spid);
    for (int32_t v : {a.l, a.t, a.r, a.b}) put32(s, static_cast<uint32_t>(v));
    put16(s, a.flags);
    put32(s, 0);
  }
  return s;
}

officeart::Node shape(uint32_t spid, uint16_t type, float rotation = 0) {
  officeart::Node n;
  n.props.spid = spid;
  n.props.shape_type = type;
  n.props.rotation = rotation;
  return n;
}

TEST(DocbinDrawing, AnchorsPlaceShapes) {
  std::unordered_map<uint32_t, officeart::Node> shapes;
  shapes.emplace(1, shape(1, 1));
  shapes.emplace(2, shape(2, 3, 90));
  auto line = shape(3, 20);
  line.props.filled = true;
  shapes.emplace(3, line);
  auto boxed = shape(4, 1);
  boxed.props.has_textbox = true;
  boxed.props.posrelh = 1;
  boxed.props.posh = 2;
  boxed.props.wrap_dist[2] = 254000;
  shapes.emplace(4, boxed);
  std::string t = plcspa({{5, 1, 1440, 0, 2880, 720, 3 << 5 | 1 << 14},
                          {5, 2, 0, 0, 2000, 1000, 0},
                          {7, 3, 0, 0, 100, 0, 1 << 5},
                          {2, 4, 0, 0, 2880, 1440, 0},
                          {9, 99, 0, 0, 10, 10, 0}});
  drawing::DrawingContext ctx;
  ctx.textboxes.emplace(4, 17);
  Pictures pics;
  auto out = drawing::anchors(t, 0, static_cast<uint32_t>(t.size()), 100, shapes, ctx, pics);
  ASSERT_EQ(out.size(), 4u);  // the unknown shape id is skipped
  EXPECT_EQ(out[0].first, 102u);
  auto* box = out[0].second.as<doc::obj::Shape>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->kind, doc::ShapeKind::textBox);
  EXPECT_EQ(box->story, 17u);
  EXPECT_EQ(box->float_.hRel, doc::Anchor::page);
  EXPECT_EQ(box->float_.hAlign, doc::FloatAlign::center);
  EXPECT_EQ(box->float_.dist, 20);
  auto* rect = out[1].second.as<doc::obj::Shape>();
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->kind, doc::ShapeKind::rectangle);
  EXPECT_EQ(rect->float_.x, 72);
  EXPECT_EQ(rect->w, 72);
  EXPECT_EQ(rect->float_.wrap, doc::Wrap::behindText);
  EXPECT_EQ(rect->fill, (doc::Rgb{255, 255, 255}));
  EXPECT_EQ(rect->stroke_width, 0.75f);
  // Turned a quarter: the FSPA holds the turned rectangle.
  auto* oval = out[2].second.as<doc::obj::Shape>();
  ASSERT_TRUE(oval);
  EXPECT_EQ(oval->w, 50);
  EXPECT_EQ(oval->h, 100);
  EXPECT_EQ(oval->float_.x, 25);
  EXPECT_EQ(oval->float_.y, -25);
  auto* l = out[3].second.as<doc::obj::Shape>();
  ASSERT_TRUE(l);
  EXPECT_FALSE(l->fill);
  EXPECT_EQ(l->float_.wrap, doc::Wrap::topAndBottom);
}

TEST(DocbinDrawing, GroupsFlattenIntoTheirCoordinates) {
  officeart::Node g;
  g.group = true;
  g.props.spid = 1;
  g.props.group_rect = std::array<int32_t, 4>{0, 0, 1000, 500};
  auto m = shape(2, 1);
  m.props.child_anchor = std::array<int32_t, 4>{500, 0, 1000, 500};
  g.members.push_back(m);
  std::unordered_map<uint32_t, officeart::Node> shapes;
  shapes.emplace(1, g);
  officeart::Node empty;
  empty.group = true;
  empty.props.spid = 2;
  shapes.emplace(2, empty);
  std::string t = plcspa({{0, 1, 0, 0, 2000, 1000, 0}, {1, 2, 0, 0, 10, 10, 0}});
  Pictures pics;
  auto out = drawing::anchors(t, 0, static_cast<uint32_t>(t.size()), 0, shapes, {}, pics);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(pics.dropped_reports, 1u);  // the group without members
  auto* grp = out[0].second.as<doc::obj::Group>();
  ASSERT_TRUE(grp);
  EXPECT_EQ(grp->ch_w, 1000);
  EXPECT_EQ(grp->ch_h, 500);
  ASSERT_EQ(grp->children.size(), 1u);
  EXPECT_EQ(grp->children[0].x, 500);
  EXPECT_EQ(grp->children[0].obj.as<doc::obj::Shape>()->w, 500);
}

}  // namespace
}  // namespace folimo::docbin
