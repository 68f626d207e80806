#include <gtest/gtest.h>

#include <cmath>

#include "doc/connector.h"

using namespace folimo::doc;
using namespace folimo::doc::connector;
using folimo::geom::Spin;

namespace {
GroupChild member(float x, float y, ShapeKind kind, float w, float h, uint32_t id) {
  obj::Shape s;
  s.kind = kind;
  s.w = w;
  s.h = h;
  s.extra.id = id;
  return GroupChild{x, y, InlineObject{s}};
}
obj::Shape& shape_of(GroupChild& c) { return *c.obj.as<obj::Shape>(); }
}  // namespace

TEST(Connectors, Sites) {
  EXPECT_EQ(sites(ShapeKind::rectangle, 100, 50), (std::vector<Point>{{50, 0}, {0, 25}, {50, 50}, {100, 25}}));
  EXPECT_EQ(sites(ShapeKind::line, 30, 40), (std::vector<Point>{{0, 0}, {30, 40}}));
  EXPECT_EQ(sites(ShapeKind::triangle, 4, 2).size(), 6u);
  EXPECT_EQ(sites(ShapeKind::ellipse, 2, 2).size(), 8u);
  EXPECT_EQ(sites(ShapeKind::rightTriangle, 4, 2)[5], (Point{2, 1}));
  EXPECT_EQ(sites(ShapeKind::diamond, INFINITY, NAN), (std::vector<Point>{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
}

TEST(Connectors, SitePoints) {
  Frame f{10, 20, 100, 50};
  auto rotated = site_point(ShapeKind::rectangle, f, Spin{90, false, false}, 3);
  ASSERT_TRUE(rotated);
  EXPECT_NEAR(rotated->first, 60, 1e-4);
  EXPECT_NEAR(rotated->second, 95, 1e-4);
  EXPECT_EQ(site_point(ShapeKind::rectangle, f, Spin{0, true, false}, 1), (Point{110, 45}));
  EXPECT_EQ(site_point(ShapeKind::rectangle, f, Spin{0, false, true}, 0), (Point{60, 70}));
  EXPECT_EQ(site_point(ShapeKind::rectangle, f, Spin{}, 4), std::nullopt);
  EXPECT_EQ(site_point(ShapeKind::rectangle, f, Spin{-270, false, false}, 3), rotated);
  EXPECT_EQ(site_point(ShapeKind::rectangle, f, Spin{NAN, false, false}, 3), (Point{110, 45}));
  EXPECT_EQ(site_point(ShapeKind::rectangle, {INFINITY, 0, 1, 1}, Spin{}, 0), std::nullopt);

  // Exactly between the top (0) and the left (1) sites of a square: the lower index.
  auto n = nearest_site(ShapeKind::rectangle, {0, 0, 100, 100}, Spin{}, 25, 25);
  ASSERT_TRUE(n);
  EXPECT_EQ(std::get<1>(*n), 0u);
  n = nearest_site(ShapeKind::rectangle, {0, 0, 100, 100}, Spin{}, 99, 60);
  EXPECT_EQ(std::get<1>(*n), 3u);
  EXPECT_EQ(std::get<0>(*n), (Point{100, 50}));
  EXPECT_FLOAT_EQ(std::get<2>(*n), std::hypot(1.0f, 10.0f));
  EXPECT_EQ(nearest_site(ShapeKind::rectangle, {NAN, 0, 10, 10}, Spin{}, 0, 0), std::nullopt);
}

TEST(Connectors, SegmentsAndRoute) {
  EXPECT_EQ(connector_segs(ShapeKind::rectangle, 10, 10), std::nullopt);
  EXPECT_EQ(
      connector_segs(ShapeKind::elbowConnector, 10, 4),
      (std::vector<PathSeg>{path_seg::Move{0, 0}, path_seg::Line{5, 0}, path_seg::Line{5, 4}, path_seg::Line{10, 4}}));
  EXPECT_EQ(connector_segs(ShapeKind::curvedConnector, NAN, 4),
            (std::vector<PathSeg>{path_seg::Move{0, 0}, path_seg::Cubic{0, 0, 0, 4, 0, 4}}));
  EXPECT_EQ(route(100, 50, 20, 80), (Route{{20, 50, 80, 30}, true, false}));
  EXPECT_EQ(route(NAN, 5, 10, 0), (Route{{0, 0, 10, 5}, false, true}));
}

TEST(Connectors, RerouteGroup) {
  auto conn = member(0, 0, ShapeKind::straightConnector, 10, 10, 3);
  shape_of(conn).extra.start = ConnEnd{1, 3};  // right middle of box 1
  shape_of(conn).extra.end = ConnEnd{2, 1};    // left middle of box 2
  std::vector<GroupChild> g{member(0, 0, ShapeKind::rectangle, 100, 50, 1),
                            member(200, 100, ShapeKind::rectangle, 100, 50, 2), conn};
  EXPECT_TRUE(reroute_group(g));
  EXPECT_EQ(g[2].x, 100);
  EXPECT_EQ(g[2].y, 25);
  EXPECT_EQ(shape_of(g[2]).w, 100);
  EXPECT_EQ(shape_of(g[2]).h, 100);
  EXPECT_FALSE(reroute_group(g));

  // Box 2 moves to the left of box 1: the connector flips.
  g[1].x = -300;
  EXPECT_TRUE(reroute_group(g));
  EXPECT_EQ(g[2].x, -300);
  EXPECT_TRUE(shape_of(g[2]).float_.flipH);
  EXPECT_FALSE(shape_of(g[2]).float_.flipV);
  EXPECT_FALSE(reroute_group(g));

  // Already in place but rotated: rotation is cleared once.
  shape_of(g[2]).float_.rot = 30;
  EXPECT_TRUE(reroute_group(g));
  EXPECT_EQ(shape_of(g[2]).float_.rot, 0);
  EXPECT_FALSE(reroute_group(g));

  // An end naming no connectable member stays where it is; a connector without ends is left alone.
  auto loose = member(5, 6, ShapeKind::elbowConnector, 7, 8, 0);
  shape_of(loose).extra.start = ConnEnd{42, 0};
  auto free = member(1, 1, ShapeKind::curvedConnector, 2, 2, 0);
  shape_of(free).float_.rot = 45;
  std::vector<GroupChild> h{member(0, 0, ShapeKind::ellipse, 10, 10, 9), loose, free};
  EXPECT_FALSE(reroute_group(h));
  EXPECT_EQ(shape_of(h[2]).float_.rot, 45);
  std::vector<GroupChild> none{free};
  EXPECT_FALSE(reroute_group(none));
}
