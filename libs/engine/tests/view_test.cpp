// View commands: switches, zoom and its steps in f32, fit modes, numeral
// mode, window requests and the view state.

#include <gtest/gtest.h>

#include "engine/session.h"

namespace folimo::engine {
namespace {

struct View : ::testing::Test {
  Session s{doc::Document::make()};
  Json run(std::string_view name, const Json& params = Json::object()) {
    auto r = s.run(name, params);
    EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().message());
    return r ? *r : Json();
  }
};

TEST_F(View, SwitchesSetOrFlip) {
  EXPECT_EQ(run("view.ruler"), (Json{{"value", false}}));
  EXPECT_EQ(run("view.ruler", {{"value", true}}), (Json{{"value", true}}));
  EXPECT_EQ(run("view.ruler", {{"value", true}}), (Json{{"value", true}}));
  EXPECT_EQ(run("view.ruler", {{"value", "yes"}}), (Json{{"value", false}}));
  EXPECT_EQ(run("view.ruler", {{"value", 1}}), (Json{{"value", true}}));
  EXPECT_EQ(run("table.viewGridlines"), (Json{{"value", false}}));
  EXPECT_TRUE(s.undo_stack.empty());
}

TEST_F(View, ZoomStepsInSinglePrecision) {
  struct Case {
    float from;
    const char* cmd;
    float to;
  };
  for (const Case& c : std::vector<Case>{{1.0f, "view.zoomIn", 1.1f},
                                         {1.25f, "view.zoomIn", 1.4f},
                                         {1.26f, "view.zoomIn", 1.4f},
                                         {5.0f, "view.zoomIn", 5.0f},
                                         {0.1f, "view.zoomOut", 0.1f},
                                         {0.15f, "view.zoomOut", 0.1f}}) {
    s.view.zoom = c.from;
    Json r = run(c.cmd);
    EXPECT_EQ(s.view.zoom, c.to) << c.from << " " << c.cmd;
    EXPECT_EQ(r["zoom"].get<double>(), static_cast<double>(c.to));
    EXPECT_EQ(r["fit"], "");
  }
  s.view.zoom = 1.0f;
  EXPECT_EQ(run("view.zoomIn").dump(), R"({"fit":"","zoom":1.100000023841858})");
  s.view.zoom = 5.3f;
  auto r = s.run("view.zoomOut", Json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "bad parameters: zoom must be 10–500%");
  EXPECT_EQ(s.view.zoom, 5.3f);
}

TEST_F(View, FitModesAndZoomErrors) {
  s.view.zoom = 1.5f;
  run("view.onePage");
  EXPECT_EQ(s.view.fit, "onePage");
  EXPECT_TRUE(s.view.singleColumn);
  EXPECT_EQ(s.view.zoom, 1.5f);
  run("view.multiplePages");
  EXPECT_TRUE(s.view.multiPage);
  run("view.zoom100");
  EXPECT_EQ(s.view.fit, "");
  EXPECT_FALSE(s.view.multiPage);
  EXPECT_EQ(s.view.zoom, 1.0f);
  EXPECT_EQ(s.run("view.zoom", {{"value", "huge"}}).error().message(), "bad parameters: zoom percent or fit mode");
  run("view.zoom");
  EXPECT_EQ(s.ui_requests.back(), (Json{{"open", "zoom"}}));
  // The plain-text view keeps its own zoom.
  s.view.mode = layout::ViewMode::plain;
  Json r = run("view.zoom", {{"value", 1000}});
  EXPECT_EQ(s.prefs.plainZoom, 5.0f);
  EXPECT_EQ(r["fit"], "");
  EXPECT_EQ(s.run("view.zoom", {{"value", true}}).error().message(), "bad parameters: zoom percent");
}

TEST_F(View, NumeralModeAndRequests) {
  EXPECT_EQ(run("view.numeral", {{"value", "HINDI"}}), (Json{{"value", "hindi"}}));
  EXPECT_EQ(s.view.numeral, layout::NumeralMode::hindi);
  auto r = s.run("view.numeral", {{"value", "latin"}});
  EXPECT_EQ(r.error().message(), "bad parameters: numeral mode: arabic|hindi|context|system");
  EXPECT_EQ(run("view.numeral"), (Json{{"value", "hindi"}}));
  Json sel = run("view.split");
  run("view.split");
  EXPECT_EQ(s.ui_requests.size(), 2u);
  EXPECT_EQ(s.ui_requests[0], (Json{{"toggle", "split"}}));
  EXPECT_TRUE(sel.contains("anchor"));
  Json st = run("view.state");
  EXPECT_EQ(st["numeral"], "hindi");
  EXPECT_EQ(st["mode"], "print");
}

}  // namespace
}  // namespace folimo::engine
