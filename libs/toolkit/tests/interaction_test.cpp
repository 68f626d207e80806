#include <gtest/gtest.h>

#include <thread>

#include "harness.h"

using namespace folimo::toolkit;
using folimo::toolkit::testing::Harness;
using folimo::toolkit::testing::shift;

TEST(Interaction, CheckboxRadioAndCollapsing) {
  bool on = false;
  int choice = 0;
  Rect box, second, header;
  bool body_shown = false;
  Harness h([&](Ui& ui) {
    box = ui.checkbox(on, "Bold").rect;
    ui.radio_value(choice, 0, "First");
    second = ui.radio_value(choice, 1, "Second").rect;
    body_shown = false;
    header = ui.collapsing("More", [&](Ui&) { body_shown = true; }).rect;
  });
  h.frame();
  h.click(box.center());
  EXPECT_TRUE(on);
  h.click(second.center());
  EXPECT_EQ(choice, 1);
  EXPECT_FALSE(body_shown);
  h.click(header.center());
  h.frame();
  EXPECT_TRUE(body_shown);
  auto tree = h.ctx.accessibility_tree();
  bool checked_box = false;
  for (const auto& n : tree->nodes)
    if (n.role == Role::CheckBox && n.name == "Bold") checked_box = n.toggled.value_or(false);
  EXPECT_TRUE(checked_box);
}

TEST(Interaction, TabMovesFocusAndSpaceActivates) {
  int a = 0, b = 0;
  Harness h([&](Ui& ui) {
    if (ui.button("A").clicked()) ++a;
    if (ui.button("B").clicked()) ++b;
  });
  h.frame();
  h.frame({Harness::key(Key::Tab)});
  h.frame({Harness::key(Key::Tab)});
  h.frame({Harness::key(Key::Space)});
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  h.frame({Harness::key(Key::Tab, shift())});
  h.frame({Harness::key(Key::Enter)});
  EXPECT_EQ(a, 1);
  auto tree = h.ctx.accessibility_tree();
  ASSERT_TRUE(tree->focus);
  EXPECT_EQ(tree->find(*tree->focus)->name, "A");
}

TEST(Interaction, SliderAndDragValue) {
  float v = 0, d = 10;
  Rect slider, drag;
  Harness h([&](Ui& ui) {
    slider = ui.slider(v, 0, 100).rect;
    drag = ui.drag_value(d, 1, 0, 20).rect;
  });
  h.frame();
  Pos2 end{slider.max.x - 1, slider.center().y};
  h.frame({event::PointerMoved{end}});
  h.frame({event::PointerButtonEv{end, PointerButton::Primary, true, {}}});
  h.frame({event::PointerButtonEv{end, PointerButton::Primary, false, {}}});
  EXPECT_GT(v, 90);
  Pos2 c = drag.center();
  h.frame({event::PointerMoved{c}});
  h.frame({event::PointerButtonEv{c, PointerButton::Primary, true, {}}});
  h.frame({event::PointerMoved{c + Vec2{8, 0}}});
  h.frame({event::PointerMoved{c + Vec2{100, 0}}});
  h.frame({event::PointerButtonEv{c + Vec2{100, 0}, PointerButton::Primary, false, {}}});
  EXPECT_FLOAT_EQ(d, 20) << "dragging far right reaches the upper bound";
}

TEST(Interaction, MenusPopupsAndSubmenus) {
  int clicked = 0;
  Rect file, sub;
  bool sub_open = false;
  Harness h([&](Ui& ui) {
    ui.menu_bar([&](Ui& bar) {
      file = bar.menu_button("File",
                             [&](Ui& m) {
                               sub_open = false;
                               sub = m.menu_button("Recent", [&](Ui& s) {
                                        sub_open = true;
                                        s.button("a.docx");
                                      }).rect;
                               if (m.button("Quit").clicked()) {
                                 ++clicked;
                                 m.close_menu();
                               }
                             })
                 .rect;
    });
  });
  h.frame();
  h.click(file.center());
  h.frame();
  EXPECT_TRUE(h.ctx.memory().any_popup_open());
  h.frame({event::PointerMoved{sub.center()}});
  h.frame();
  EXPECT_TRUE(sub_open);
  // A click outside every popup closes them.
  h.click({500, 350});
  EXPECT_FALSE(h.ctx.memory().any_popup_open());
  h.click(file.center());
  h.frame();
  EXPECT_TRUE(h.ctx.memory().any_popup_open());
  h.frame({Harness::key(Key::Escape)});
  EXPECT_FALSE(h.ctx.memory().any_popup_open());
}

TEST(Interaction, ComboBoxAndModal) {
  std::string chosen = "A";
  std::string typed = "x";
  Rect combo, option_b;
  bool modal_open = true;
  Harness h([&](Ui& ui) {
    combo = ui.combo_box("c", chosen, [&](Ui& list) {
                for (const char* o : {"A", "B"}) {
                  Response r = list.selectable_label(chosen == o, o);
                  if (std::string(o) == "B") option_b = r.rect;
                  if (r.clicked()) chosen = o;
                }
              }).rect;
    ui.editable_combo_box("e", typed, {"one", "two"});
  });
  h.frame();
  h.click(combo.center());
  h.frame();
  h.click(option_b.center());
  h.frame();
  EXPECT_EQ(chosen, "B");
  EXPECT_FALSE(h.ctx.memory().any_popup_open());

  Rect inside;
  h.body = [&](Ui& ui) {
    ui.label("behind");
    if (modal_open) {
      ModalResponse m = modal(ui.ctx(), "dlg", "Dialog", [&](Ui& d) { inside = d.button("Inside").rect; });
      if (m.should_close) modal_open = false;
    }
  };
  h.frame();
  h.frame();
  h.click(inside.center());
  EXPECT_TRUE(modal_open) << "a click inside the window keeps it";
  h.click({5, 5});
  EXPECT_FALSE(modal_open) << "a click on the backdrop closes it";
}

TEST(Interaction, TooltipAfterDelay) {
  Rect b;
  Harness h([&](Ui& ui) { b = ui.button("Hover").on_hover_text("Explains").rect; });
  h.frame();
  auto has_tip = [&](const FullOutput& out) {
    for (const auto& s : out.shapes)
      if (auto* t = std::get_if<shape::Text>(&s.shape); t && t->galley->job().text == "Explains") return true;
    return false;
  };
  FullOutput out = h.frame({event::PointerMoved{b.center()}});
  EXPECT_FALSE(has_tip(out));
  EXPECT_LT(out.repaint_after, 1.0) << "asks to be woken when the delay is over";
  out = h.frame({}, 0.6);
  EXPECT_TRUE(has_tip(out));
}

TEST(Interaction, ScrollAreaWheelAnimationAndRows) {
  size_t first_shown = 0, last_shown = 0;
  ScrollArea::Output so;
  std::optional<Vec2> jump;
  Harness h([&](Ui& ui) {
    ScrollArea sa = ScrollArea::vertical().max_height(200);
    if (jump) sa.scroll_offset(*jump);
    jump.reset();
    so = sa.show_rows(ui, 20, 1000, [&](Ui& rows, size_t a, size_t b) {
      first_shown = a;
      last_shown = b;
      for (size_t i = a; i < b; ++i) rows.allocate_space({100, 20});
    });
  });
  h.frame();
  EXPECT_EQ(first_shown, 0u);
  EXPECT_LT(last_shown, 20u) << "only visible rows are built";
  h.frame({event::PointerMoved{{100, 100}}});
  h.frame({event::MouseWheel{WheelUnit::Line, {0, -2}, {}, TouchPhase::None}});
  float after_one = so.offset.y;
  for (int i = 0; i < 30; ++i) h.frame();
  EXPECT_GT(so.offset.y, after_one) << "the wheel's delta is given out over several frames";
  EXPECT_NEAR(so.offset.y, 100, 1);
  jump = Vec2{0, 1e6f};
  h.frame();
  float mid = so.offset.y;
  for (int i = 0; i < 30; ++i) h.frame();
  EXPECT_LT(mid, so.offset.y);
  EXPECT_NEAR(so.offset.y, so.content_size.y - 200, 1) << "animated to the end, clamped";
  EXPECT_GT(first_shown, 900u);
  // An explicit offset without animation takes effect in the same frame.
  h.body = [&](Ui& ui) {
    so = ScrollArea::vertical().max_height(200).scroll_offset({0, 40}).animated(false).show(ui, [](Ui& in) {
      for (int i = 0; i < 50; ++i) in.allocate_space({100, 20});
    });
  };
  h.frame();
  EXPECT_FLOAT_EQ(so.offset.y, 40);
}

TEST(Interaction, RepaintRequestsFromOtherThreads) {
  Harness h([](Ui& ui) { ui.label("x"); });
  std::atomic<int> wakes{0};
  std::atomic<double> last_delay{-1};
  h.ctx.set_request_repaint_callback([&](double d) {
    ++wakes;
    last_delay = d;
  });
  std::thread([&] { h.ctx.request_repaint_after(0.5); }).join();
  EXPECT_EQ(wakes, 1);
  EXPECT_DOUBLE_EQ(last_delay, 0.5);
  FullOutput out = h.frame();
  EXPECT_TRUE(std::isinf(out.repaint_after)) << "requests made before a frame are served by that frame";
  h.body = [](Ui& ui) { ui.ctx().request_repaint_after(0.25); };
  out = h.frame();
  EXPECT_GT(out.repaint_after, 0.2);
  EXPECT_LE(out.repaint_after, 0.25);
  h.body = [](Ui& ui) { ui.ctx().request_repaint(); };
  EXPECT_EQ(h.frame().repaint_after, 0);
  h.ctx.set_request_repaint_callback(nullptr);
}

TEST(Interaction, AnimationTime) {
  Harness h;
  float v = 0;
  h.body = [&](Ui& ui) { v = ui.ctx().animate_bool(Id::from("a"), true, 0.2f); };
  FullOutput out = h.frame();
  EXPECT_FLOAT_EQ(v, 1) << "the first value is the target itself";
  h.body = [&](Ui& ui) { v = ui.ctx().animate_bool(Id::from("a"), false, 0.2f); };
  out = h.frame({}, 0.05);
  EXPECT_FLOAT_EQ(v, 1);
  EXPECT_EQ(out.repaint_after, 0);
  h.frame({}, 0.1);
  EXPECT_NEAR(v, 0.5, 0.01);
  h.frame({}, 0.2);
  EXPECT_FLOAT_EQ(v, 0);
}

TEST(Interaction, LongTouchFiresOnceWhileHeldStill) {
  int long_touches = 0, clicks = 0;
  Rect b;
  Harness h([&](Ui& ui) {
    Response r = ui.button("Hold");
    b = r.rect;
    long_touches += r.long_touched();
    clicks += r.clicked();
  });
  h.frame();
  h.frame({event::PointerMoved{b.center()}});
  FullOutput out = h.frame({event::PointerButtonEv{b.center(), PointerButton::Primary, true, {}}});
  EXPECT_LT(out.repaint_after, 1.0);
  h.frame({}, 0.3);
  EXPECT_EQ(long_touches, 0);
  h.frame({}, 0.3);
  h.frame({}, 0.3);
  EXPECT_EQ(long_touches, 1);
  h.frame({event::PointerButtonEv{b.center(), PointerButton::Primary, false, {}}});
  EXPECT_EQ(clicks, 1);
}
