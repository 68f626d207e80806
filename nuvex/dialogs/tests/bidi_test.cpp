#include "dialogs/bidi.h"

#include <gtest/gtest.h>

#include "toolkit/window.h"

using namespace nuvex::dialogs::bidi;
namespace tk = folimo::toolkit;

namespace {
std::vector<std::string> texts(const std::vector<Piece>& ps) {
  std::vector<std::string> out;
  for (const auto& p : ps) out.push_back(p.text);
  return out;
}
}  // namespace

TEST(Bidi, LatinTextStaysInOrder) {
  auto ps = pieces("Open the file", false);
  EXPECT_EQ(texts(ps), (std::vector<std::string>{"Open", " ", "the", " ", "file"}));
  EXPECT_TRUE(ps[1].space);
  EXPECT_EQ(visual_string("Open the file", false), "Open the file");
}

TEST(Bidi, ArabicWordsReverseInRightToLeftBase) { EXPECT_EQ(visual_string("فتح ملف جديد", true), "جديد ملف فتح"); }

TEST(Bidi, EnglishPhraseInsideArabicMovesAsBlock) {
  auto ps = pieces("افتح Word file الآن", true);
  // The blank between the English words is left to right: no separator.
  EXPECT_FALSE(ps[3].rtl);
  EXPECT_EQ(visual_string("افتح Word file الآن", true), "الآن Word file افتح");
}

TEST(Bidi, DigitsAndBrackets) {
  EXPECT_EQ(visual_string("صفحة 123 من", true), "من 123 صفحة");
  auto ps = pieces("كلمة (مثال)", true);
  EXPECT_EQ(texts(ps), (std::vector<std::string>{"كلمة", " ", "(", "مثال", ")"}));
  EXPECT_TRUE(ps[2].rtl);
  EXPECT_EQ(mirror(U'('), U')');
  EXPECT_EQ(mirror(U'\u00AB'), U'\u00BB');
  EXPECT_EQ(mirror(U'a'), U'a');
  // Between Latin words a parenthesis is left to right and unmirrored.
  EXPECT_FALSE(pieces("a (b)", false)[2].rtl);
}

TEST(Bidi, NeutralRunsAtEdgesTakeBase) {
  auto ps = pieces("!abc", true);
  EXPECT_TRUE(ps[0].rtl);
  auto ps2 = pieces("كلمة.", false);
  EXPECT_FALSE(ps2.back().rtl);
}

TEST(Bidi, VisualOrderLevels) {
  std::vector<Piece> ps = {
      {"a", false, false}, {" ", false, true}, {"ب", true, false}, {" ", true, true}, {"ج", true, false}};
  EXPECT_EQ(visual_order(ps, false), (std::vector<size_t>{0, 1, 4, 3, 2}));
}

class BidiLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { tk::gui_app(); }
  tk::Context ctx;
  tk::FontId font{14, tk::FontFamily::proportional()};
};

TEST_F(BidiLayoutTest, LinesAndWrapping) {
  auto& f = ctx.fonts();
  float blank_h = f.layout(" ", font)->size().y;
  auto empty = BidiLayout::make(f, "", false, font, 100);
  ASSERT_EQ(empty.lines.size(), 1u);
  EXPECT_FLOAT_EQ(empty.lines[0].height, blank_h + 2);
  EXPECT_EQ(BidiLayout::make(f, "ab\n", false, font, 100).lines.size(), 2u);
  // A word wider than the wrap width overflows on its own line.
  auto narrow = BidiLayout::make(f, "extraordinary word", false, font, 5);
  ASSERT_EQ(narrow.lines.size(), 2u);
  EXPECT_GT(narrow.lines[0].width, 5);
  // Arabic-Indic digits are one galley each; an Arabic word one galley.
  auto digits = piece_galleys(f, pieces("١٢٣", true)[0], font);
  EXPECT_EQ(digits.size(), 3u);
  auto word = BidiLayout::make(f, "كتاب", true, font, 1000);
  EXPECT_EQ(word.lines[0].items.size(), 1u);
}

TEST_F(BidiLayoutTest, ButtonMinimumSizeAndNarrowLabel) {
  tk::Rect button_rect, label_rect;
  tk::RawInput in;
  in.screen_rect = tk::Rect::from_min_size({0, 0}, {400, 300});
  ctx.run(in, [&](tk::Context& c) {
    tk::central_panel(c, [&](tk::Ui& ui) {
      button_rect = button(ui, "OK", false, ButtonKind::standard(), {130, 28}).rect;
      tk::Ui narrow = ui.child_ui(tk::Rect::from_min_size({0, 200}, {5, 50}), tk::Layout::top_down());
      label_rect = label(narrow, "abc def", false, font, Tone::Normal, tk::Align::Center).rect;
    });
  });
  EXPECT_FLOAT_EQ(button_rect.width(), 130);
  EXPECT_GE(button_rect.height(), 28);
  EXPECT_FLOAT_EQ(label_rect.width(), 10);
}
