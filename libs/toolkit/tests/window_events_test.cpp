// The window's translation of Qt's events and its accessibility bridge, on
// the offscreen platform.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

#include "toolkit/ui.h"
#include "toolkit/window.h"

using namespace folimo::toolkit;

namespace {
QAccessibleInterface* find_node(QAccessibleInterface* parent, QAccessible::Role role) {
  for (int i = 0; i < parent->childCount(); ++i) {
    QAccessibleInterface* c = parent->child(i);
    if (!c) continue;
    if (c->role() == role) return c;
    if (auto* deeper = find_node(c, role)) return deeper;
  }
  return nullptr;
}
}  // namespace

TEST(WindowEvents, KeysTextInputMethodAndAccessibility) {
  gui_app();
  Context ctx;
  std::string text;
  int clicks = 0;
  float value = 50;
  Rect field;
  Window win(ctx,
             [&](Context& c) {
               central_panel(c, [&](Ui& ui) {
                 TextEditOptions o;
                 o.id = Id::from("field");
                 field = ui.text_edit(text, o).response.rect;
                 if (ui.button("Go").clicked()) ++clicks;
                 ui.slider(value, 0, 100, "Level");
               });
             },
             "Events", {400, 300});
  win.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.qwindow()));
  win.process_until_idle();
  QPoint at(static_cast<int>(field.center().x), static_cast<int>(field.center().y));
  QTest::mouseClick(win.qwindow(), Qt::LeftButton, {}, at);
  win.process_until_idle();
  QTest::keyClick(win.qwindow(), 'a');
  QTest::keyClick(win.qwindow(), 'b');
  QTest::keyClick(win.qwindow(), Qt::Key_Backspace);
  win.process_until_idle();
  EXPECT_EQ(text, "a");

  // The input method asks whether it may compose here, then composes.
  QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImCursorRectangle);
  QCoreApplication::sendEvent(win.qwindow(), &query);
  EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());
  QInputMethodEvent preedit("\u0645", {});
  QCoreApplication::sendEvent(win.qwindow(), &preedit);
  win.process_until_idle();
  EXPECT_EQ(text, "a");
  QInputMethodEvent commit;
  commit.setCommitString("\u0645\u0646");
  QCoreApplication::sendEvent(win.qwindow(), &commit);
  win.process_until_idle();
  EXPECT_EQ(text, "a\u0645\u0646");

  // Assistive technology presses the button and steps the slider.
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(win.qwindow());
  ASSERT_NE(root, nullptr);
  QAccessibleInterface* button = find_node(root, QAccessible::Button);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(QAccessible::Name), "Go");
  ASSERT_NE(button->actionInterface(), nullptr);
  button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  win.process_until_idle();
  EXPECT_EQ(clicks, 1);
  QAccessibleInterface* slider = find_node(root, QAccessible::Slider);
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(slider->valueInterface(), nullptr);
  EXPECT_DOUBLE_EQ(slider->valueInterface()->currentValue().toDouble(), 50);
  slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  win.process_until_idle();
  EXPECT_FLOAT_EQ(value, 51);
  QAccessibleInterface* edit = find_node(root, QAccessible::EditableText);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(QAccessible::Value), QString::fromUtf8("a\u0645\u0646"));
  EXPECT_TRUE(edit->state().focused);
}

TEST(WindowEvents, ModifierKeysArriveOnTheirOwn) {
  gui_app();
  Context ctx;
  std::vector<Event> seen;
  std::optional<uint64_t> last_frame;
  Window win(ctx,
             [&](Context& c) {
               // A frame may be built more than once; its events count once.
               if (last_frame != c.frame_nr())
                 for (const auto& e : c.input().events) seen.push_back(e);
               last_frame = c.frame_nr();
               central_panel(c, [](Ui&) {});
             },
             "Modifiers", {200, 100});
  win.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(win.qwindow()));
  win.process_until_idle();
  seen.clear();
  // Sent as X11 sends them, with the state before the key; Qt reports the
  // state after it.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
  QCoreApplication::sendEvent(win.qwindow(), &down);
  QCoreApplication::sendEvent(win.qwindow(), &up);
  win.process_until_idle();

  std::vector<std::pair<Key, bool>> keys;
  std::vector<bool> ctrl_states;
  for (const auto& e : seen) {
    if (auto* k = std::get_if<event::KeyEv>(&e)) keys.emplace_back(k->key, k->pressed);
    if (auto* m = std::get_if<event::ModifiersChanged>(&e)) ctrl_states.push_back(m->modifiers.ctrl);
  }
  EXPECT_EQ(keys, (std::vector<std::pair<Key, bool>>{{Key::ControlLeft, true}, {Key::ControlLeft, false}}));
  EXPECT_EQ(ctrl_states, (std::vector<bool>{true, false}));
  EXPECT_STREQ(key_name(Key::ShiftRight), "ShiftRight");
  EXPECT_EQ(key_from_name("Paste"), Key::Paste);
}
