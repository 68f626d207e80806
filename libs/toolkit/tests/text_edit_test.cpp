#include <gtest/gtest.h>

#include "harness.h"

using namespace folimo::toolkit;
using folimo::toolkit::testing::Harness;
using folimo::toolkit::testing::shift;

namespace {
struct Field {
  std::string text;
  Rect rect;
  Harness h;
  bool multiline = false;
  Field() {
    h.body = [this](Ui& ui) {
      TextEditOptions o;
      o.multiline = multiline;
      o.id = Id::from("field");
      rect = ui.text_edit(text, o).response.rect;
    };
    h.frame();
    h.click(rect.center());
  }
  TextEditState state() { return *h.ctx.data().get_temp<TextEditState>(Id::from("field")); }
};
Modifiers ctrl() {
  Modifiers m;
  m.ctrl = true;
  m.command = true;
  return m;
}
}  // namespace

TEST(TextEdit, TypingEditingAndClipboard) {
  Field f;
  f.h.frame({Harness::text("hello"), Harness::text(" world")});
  EXPECT_EQ(f.text, "hello world");
  f.h.frame({Harness::key(Key::Backspace), Harness::key(Key::Home), Harness::key(Key::Delete)});
  EXPECT_EQ(f.text, "ello worl");
  f.h.frame({Harness::key(Key::End), Harness::key(Key::ArrowLeft, shift()), Harness::key(Key::ArrowLeft, shift())});
  FullOutput out = f.h.frame({event::Copy{}});
  EXPECT_EQ(out.platform.copied_text, "rl");
  out = f.h.frame({event::Cut{}});
  EXPECT_EQ(out.platform.copied_text, "rl");
  EXPECT_EQ(f.text, "ello wo");
  f.h.frame({event::Paste{"ld\nnew"}});
  EXPECT_EQ(f.text, "ello wold new") << "a single-line field takes no line breaks";
  f.h.frame({Harness::key(Key::A, ctrl()), Harness::text("é")});
  EXPECT_EQ(f.text, "é");
  f.h.frame({Harness::key(Key::Backspace)});
  EXPECT_EQ(f.text, "");
  EXPECT_TRUE(f.h.frame({Harness::key(Key::Enter)}).platform.ime.has_value() == false);
}

TEST(TextEdit, InputMethodComposition) {
  Field f;
  FullOutput out = f.h.frame({event::Ime{event::Ime::Kind::Preedit, "ni"}});
  EXPECT_EQ(f.text, "");
  ASSERT_TRUE(out.platform.ime);
  bool preedit_drawn = false;
  for (const auto& s : out.shapes)
    if (auto* t = std::get_if<shape::Text>(&s.shape); t && t->galley->job().text == "ni") preedit_drawn = true;
  EXPECT_TRUE(preedit_drawn);
  f.h.frame({event::Ime{event::Ime::Kind::Commit, "你"}, event::Ime{event::Ime::Kind::Preedit, ""}});
  EXPECT_EQ(f.text, "你");
  EXPECT_EQ(f.state().cursor, std::string("你").size());
}

TEST(TextEdit, ArrowsMoveOnScreenInRightToLeftText) {
  Field f;
  f.h.frame({Harness::text("سلام")});
  size_t end = f.text.size();
  EXPECT_EQ(f.state().cursor, end);
  // In Arabic the logical end is at the left: Left moves further left (no
  // further), Right moves back towards the start.
  f.h.frame({Harness::key(Key::ArrowRight)});
  EXPECT_LT(f.state().cursor, end);
  f.h.frame({Harness::key(Key::ArrowLeft)});
  EXPECT_EQ(f.state().cursor, end);
  // Backspace removes one whole character (two bytes here).
  f.h.frame({Harness::key(Key::Backspace)});
  EXPECT_EQ(f.text, "سلا");
}

TEST(TextEdit, MultilineAndFocus) {
  Field f;
  f.multiline = true;
  f.h.frame({Harness::text("one"), Harness::key(Key::Enter), Harness::text("two")});
  EXPECT_EQ(f.text, "one\ntwo");
  f.h.frame({Harness::key(Key::ArrowUp), Harness::text("X")});
  EXPECT_EQ(f.text, "oneX\ntwo");
  f.h.frame({Harness::key(Key::Escape)});
  f.h.frame({Harness::text("ignored")});
  EXPECT_EQ(f.text, "oneX\ntwo") << "without focus the field takes no text";
}
