#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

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

// Texts drawn together in batches, shapes skipped outside their clip: the
// image must be the one that drawing each text on its own gives.
TEST_F(ToolkitTest, BatchedPaintingMatchesShapeByShape) {
  auto build = [&](Context& c) {
    central_panel(c, [&](Ui& ui) {
      ui.horizontal_wrapped([&](Ui& row) {
        for (int i = 0; i < 12; ++i) {
          row.label("Label " + std::to_string(i));
          row.label_colored("فقرة " + std::to_string(i), Color32::rgb(200, 30, 30));
          if (i % 4 == 0) row.button("Go");
        }
      });
      ScrollArea::vertical().id_source("rows").max_height(80).show(ui, [&](Ui& inner) {
        for (int i = 0; i < 40; ++i) inner.label("Row " + std::to_string(i) + " مراجعة");
      });
    });
  };
  ctx.run(input_at(), build);
  FullOutput out = ctx.run(input_at(), build);
  QImage batched = render_to_image(ctx, out, {400, 300}, Color32::white());
  QImage single(batched.size(), batched.format());
  single.fill(Qt::white);
  {
    QPainter p(&single);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const auto& s : out.shapes) {
      const auto* text = std::get_if<shape::Text>(&s.shape);
      if (!text) {
        paint_shapes(p, ctx, {s}, out.pixels_per_point);
        continue;
      }
      p.save();
      p.scale(out.pixels_per_point, out.pixels_per_point);
      p.setClipRect(QRectF(s.clip.min.x, s.clip.min.y, s.clip.width(), s.clip.height()));
      p.setPen(to_qcolor(text->color));
      text->galley->draw(p, text->pos);
      p.restore();
    }
  }
  EXPECT_EQ(batched, single);
  int dark = 0;
  for (int y = 0; y < batched.height(); ++y)
    for (int x = 0; x < batched.width(); ++x)
      if (qGray(batched.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 500);
}

// Skipping the background under opaque panels must not show in the image,
// also where a panel's edge falls inside a pixel.
TEST_F(ToolkitTest, FramePaintedOverBackgroundAsFilledFirst) {
  auto build = [&](Context& c) {
    side_panel(c, "side", true, 120.5f, [&](Ui& ui) { ui.label("Side"); });
    central_panel(c, [&](Ui& ui) { ui.button("Go"); });
  };
  ctx.run(input_at(), build);
  FullOutput out = ctx.run(input_at(), build);
  QImage full(400, 300, QImage::Format_RGB32), bare(400, 300, QImage::Format_RGB32);
  full.fill(Qt::red);
  bare.fill(Qt::red);
  Color32 bg = Color32::rgb(20, 200, 20);
  {
    QPainter p(&full);
    p.fillRect(full.rect(), to_qcolor(bg));
    paint_shapes(p, ctx, out.shapes, 1.0f);
  }
  {
    QPainter p(&bare);
    paint_frame(p, ctx, out.shapes, 1.0f, bare.rect(), bg);
  }
  EXPECT_EQ(full, bare);
}
