#include <gtest/gtest.h>

#include <QImage>

#include "toolkit/render.h"
#include "toolkit/ui.h"
#include "toolkit/window.h"

using namespace folimo::toolkit;

namespace {

RawInput input_at(std::vector<Event> events = {}, Vec2 size = {400, 300}) {
  RawInput in;
  in.screen_rect = Rect::from_min_size({0, 0}, size);
  in.events = std::move(events);
  return in;
}

event::PointerButtonEv press(Pos2 p, bool down) { return event::PointerButtonEv{p, PointerButton::Primary, down, {}}; }

}  // namespace

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override { gui_app(); }
  Context ctx;
};

TEST_F(ToolkitTest, ButtonClickedByPressAndRelease) {
  Rect button_rect;
  int clicks = 0;
  auto build = [&](Context& c) {
    central_panel(c, [&](Ui& ui) {
      Response r = ui.button("Press me");
      button_rect = r.rect;
      if (r.clicked()) ++clicks;
    });
  };
  ctx.run(input_at(), build);
  Pos2 c = button_rect.center();
  ctx.run(input_at({event::PointerMoved{c}, press(c, true)}), build);
  EXPECT_EQ(clicks, 0);
  ctx.run(input_at({press(c, false)}), build);
  EXPECT_EQ(clicks, 1);
  // A press that drags away is no click.
  ctx.run(input_at({press(c, true), event::PointerMoved{c + Vec2{40, 40}}, press(c + Vec2{40, 40}, false)}), build);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ToolkitTest, RendersArabicLabelRightToLeft) {
  ctx.set_right_to_left(true);
  Rect label_rect;
  auto build = [&](Context& c) { central_panel(c, [&](Ui& ui) { label_rect = ui.label("مرحبا بالعالم").rect; }); };
  FullOutput out = ctx.run(input_at(), build);
  EXPECT_GT(label_rect.min.x, 200) << "an Arabic interface lays out from the right";
  QImage img = render_to_image(ctx, out, {400, 300}, Color32::white());
  int dark = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 200; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 20);
}
