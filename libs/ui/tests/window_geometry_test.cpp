#include "ui/window_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace folimo::ui;
namespace tk = folimo::toolkit;
namespace wg = folimo::ui::window_geometry;

namespace {

tk::Rect rect(float x, float y, float w, float h) { return tk::Rect::from_min_size({x, y}, {w, h}); }

tk::ViewportInfo window(float x, float y, float w, float h, std::optional<tk::Vec2> monitor = tk::Vec2{2560, 1440}) {
  tk::ViewportInfo vp;
  vp.inner_rect = rect(x, y, w, h);
  vp.monitor_size = monitor;
  return vp;
}

}  // namespace

TEST(WindowGeometry, TrackKeepsPreviousWhileHiddenOrUnsized) {
  WindowGeometry prev{tk::Vec2{10, 20}, 900, 700, false, tk::Vec2{1920, 1080}};
  tk::ViewportInfo vp = window(0, 0, 1000, 800);
  vp.minimized = true;
  EXPECT_EQ(wg::track(prev, vp, {1000, 800}), prev);
  vp.minimized.reset();
  vp.fullscreen = true;
  EXPECT_EQ(wg::track(std::nullopt, vp, {1000, 800}), std::nullopt);
  EXPECT_EQ(wg::track(prev, window(0, 0, 0, 800), {1000, 800}), prev);
}

TEST(WindowGeometry, TrackClampsSizeAndDropsUnusableParts) {
  auto g = wg::track(std::nullopt, window(5, 6, 500, 300), {});
  ASSERT_TRUE(g);
  EXPECT_EQ(g->width, 760);
  EXPECT_EQ(g->height, 480);
  EXPECT_EQ(g->position, (tk::Vec2{5, 6}));
  EXPECT_EQ(g->monitor, (tk::Vec2{2560, 1440}));

  g = wg::track(std::nullopt, window(0, 0, 20000, 900), {});
  EXPECT_EQ(g->width, 16384);
  EXPECT_EQ(g->height, 900);

  g = wg::track(std::nullopt, window(40000, 0, 1000, 800, tk::Vec2{20000, 1200}), {});
  EXPECT_FALSE(g->position);
  EXPECT_FALSE(g->monitor);
  EXPECT_EQ(g->width, 1000);

  tk::ViewportInfo none;  // no inner rectangle: the drawing area's size, no position
  g = wg::track(std::nullopt, none, {1200, 900});
  EXPECT_FALSE(g->position);
  EXPECT_EQ(g->width, 1200);

  tk::ViewportInfo max = window(0, 0, 2560, 1400);
  max.maximized = true;
  g = wg::track(std::nullopt, max, {});
  EXPECT_EQ(g->width, 2560);
  EXPECT_FALSE(g->maximized);
}

TEST(WindowGeometry, FitsAWindowTooLargeForItsMonitor) {
  tk::ViewportInfo vp = window(0, 28, 1440, 892, tk::Vec2{1440, 900});
  vp.outer_rect = rect(0, 0, 1440, 920);
  WindowGeometry g{tk::Vec2{0, 28}, 1440, 892, false, std::nullopt};
  auto fit = wg::fit_on_monitor(g, vp);
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->first, (tk::Pos2{48, 48}));
  EXPECT_EQ(fit->second, (tk::Vec2{1344, 776}));

  g.maximized = true;
  EXPECT_FALSE(wg::fit_on_monitor(g, vp));
  g.maximized = false;
  vp.monitor_size.reset();
  EXPECT_FALSE(wg::fit_on_monitor(g, vp));

  // Without a stored position a window that fits but reaches the edge is moved too.
  tk::ViewportInfo edge = window(600, 400, 800, 500, tk::Vec2{1440, 900});
  WindowGeometry placed{tk::Vec2{600, 400}, 800, 500, false, std::nullopt};
  EXPECT_FALSE(wg::fit_on_monitor(placed, edge));
  placed.position.reset();
  auto moved = wg::fit_on_monitor(placed, edge);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->second, (tk::Vec2{800, 500}));
  EXPECT_EQ(moved->first, (tk::Pos2{320, 200}));
}

TEST(WindowGeometry, CleaningAndRecentringAtStart) {
  WindowGeometry stored{tk::Vec2{50, 60}, 1000, 700, false, tk::Vec2{2560, 1440}};
  auto g = wg::clean(stored);
  ASSERT_TRUE(g);
  EXPECT_EQ(wg::recentre(*g, {1440, 900}), (tk::Pos2{220, 100}));
  EXPECT_FALSE(wg::recentre(*g, {2560, 1440}));
  EXPECT_FALSE(wg::fit_on_monitor(*g, window(50, 60, 1000, 700, tk::Vec2{1440, 900})));

  EXPECT_FALSE(wg::clean(WindowGeometry{std::nullopt, 0, 700, false, std::nullopt}));
  EXPECT_FALSE(wg::clean(WindowGeometry{std::nullopt, NAN, 700, false, std::nullopt}));
  g = wg::clean(WindowGeometry{tk::Vec2{1e6f, 0}, 100, 20000, true, tk::Vec2{0, 900}});
  EXPECT_FALSE(g->position);
  EXPECT_FALSE(g->monitor);
  EXPECT_EQ(g->width, 760);
  EXPECT_EQ(g->height, 16384);
  EXPECT_TRUE(g->maximized);
}

TEST(WindowGeometry, JsonForms) {
  WindowGeometry g{tk::Vec2{10.5f, 20}, 1000, 700, false, std::nullopt};
  EXPECT_EQ(wg::to_json(g).dump(),
            R"({"position":[10.5,20.0],"width":1000.0,"height":700.0,"maximized":false,"monitor":null})");
  EXPECT_EQ(wg::from_json(nlohmann::json::parse(wg::to_json(g).dump())), g);
  auto arr = wg::from_json(nlohmann::json::parse(R"([null, 800, 600, true])"));
  ASSERT_TRUE(arr);
  EXPECT_TRUE(arr->maximized);
  auto missing = wg::from_json(nlohmann::json::parse(R"({"other": 1})"));
  EXPECT_EQ(missing->width, 0);
  for (const char* bad : {R"({"position":[1]})", R"({"width":"9"})", R"({"maximized":1})", R"([1,2,3,4,5,6])", "3"})
    EXPECT_FALSE(wg::from_json(nlohmann::json::parse(bad))) << bad;
}
