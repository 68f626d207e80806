#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixture.h"
#include "layout/caret.h"
#include "layout/para/layout.h"

using namespace folimo::layout;
using namespace folimo::layout::hit;
using folimo::doc::TextDirection;
namespace lt = layout_test;
using lt::env;
using lt::width_of;

namespace {
const std::string kWords = "مرحبا بالعالم";  // two words, right to left

para::ParaLayout rtl_para(const std::string& text, float width) {
  auto p = lt::para(text, 12, true);
  p.props.bidi = true;
  return para::layout_para(p, env(width));
}
}  // namespace

TEST(CaretFrame, CaretLineOfAnOffset) {
  std::string text = "alpha beta gamma delta";
  auto wrapped = para::layout_para(lt::para(text), env(width_of("alpha beta gamma") + 1));
  ASSERT_EQ(wrapped.lines.size(), 2u);
  size_t second = wrapped.lines[1].start;
  auto broken = para::layout_para(lt::para("abc\ndef"), env(200));
  ASSERT_EQ(broken.lines.size(), 2u);
  struct Case {
    const para::ParaLayout* pl;
    size_t off, line;
  } cases[] = {
      {&wrapped, 0, 0},
      {&wrapped, second - 1, 0},
      {&wrapped, second, 1},  // a wrapped line's stop shows on the next line
      {&wrapped, text.size(), 1},
      {&wrapped, text.size() + 10, 1},
      {&broken, 3, 0},  // before the break
      {&broken, 4, 1},  // just after it
      {&broken, 7, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(caret_line(*c.pl, c.off), c.line) << c.off;
  EXPECT_FALSE(caret_line(para::ParaLayout{}, 0));
}

TEST(CaretFrame, BarIsAtLeastFourPointsAndNeverInfinite) {
  auto tiny = para::layout_para(lt::para("", 1), env(200));
  ASSERT_EQ(tiny.lines.size(), 1u);
  EXPECT_LT(tiny.lines[0].height, kMinCaret);
  EXPECT_EQ(bar_length(tiny.lines[0]), kMinCaret);
  para::Line l;
  l.height = 20;
  EXPECT_EQ(bar_length(l), 20);
  l.height = INFINITY;
  EXPECT_EQ(bar_length(l), 0);
  l.height = NAN;
  EXPECT_EQ(bar_length(l), 0);
}

TEST(CaretFrame, LineRanges) {
  std::string text = "alpha beta gamma delta";
  auto wrapped = para::layout_para(lt::para(text), env(width_of("alpha beta gamma") + 1));
  size_t second = wrapped.lines[1].start;
  // A wrapped line ends at its last caret stop, which is not the next line's start.
  auto [s0, e0] = line_text_range(wrapped, 0);
  EXPECT_EQ(s0, 0u);
  EXPECT_LT(e0, second);
  EXPECT_EQ(line_range(wrapped, 0), (std::pair<size_t, size_t>{0, second}));
  EXPECT_EQ(line_text_range(wrapped, 1), (std::pair<size_t, size_t>{second, text.size()}));
  EXPECT_EQ(line_range(wrapped, 1), (std::pair<size_t, size_t>{second, text.size()}));
  // A line ended by a break stops before the break.
  auto broken = para::layout_para(lt::para("abc\ndef"), env(200));
  EXPECT_EQ(line_text_range(broken, 0), (std::pair<size_t, size_t>{0, 3}));
  EXPECT_EQ(line_range(broken, 0), (std::pair<size_t, size_t>{0, 4}));
}

TEST(CaretFrame, StepsFollowTheScreenOnRightToLeftLines) {
  auto pl = rtl_para(kWords, 300);
  ASSERT_EQ(pl.lines.size(), 1u);
  ASSERT_TRUE(pl.lines[0].rtl);
  auto stops = pl.line_offsets(0);
  ASSERT_GE(stops.size(), 3u);
  // Leftwards on a right-to-left line is forwards in the text.
  EXPECT_EQ(step_on_line(pl, 0, stops[0], true), Step{stops[1]});
  EXPECT_EQ(step_on_line(pl, 0, stops[1], false), Step{stops[0]});
  // Past the ends: the edge of the line.
  EXPECT_EQ(step_on_line(pl, 0, stops.back(), true), Step(LineEdge{0, kWords.size(), true, true}));
  EXPECT_EQ(step_on_line(pl, 0, 0, false), Step(LineEdge{0, kWords.size(), true, true}));
  // Walking left from the start visits every stop in logical order.
  size_t off = 0;
  for (size_t n = 0; n < 100; ++n) {
    Step s = step_on_line(pl, 0, off, true);
    auto* next = std::get_if<size_t>(&s);
    if (!next) break;
    EXPECT_GT(*next, off);
    off = *next;
  }
  EXPECT_EQ(off, kWords.size());
}

TEST(CaretFrame, StepsThroughAMixedLineMoveMonotonically) {
  std::string text = "abc عربي def";
  auto pl = para::layout_para(lt::para(text), env(400));
  ASSERT_FALSE(pl.lines[0].vis.empty());
  // Walking right from the left end reaches every x once, left to right.
  size_t off = 0, n = 0;
  float x = *pl.x_of(0, 0);
  for (;;) {
    Step s = step_on_line(pl, 0, off, false);
    auto* next = std::get_if<size_t>(&s);
    if (!next) {
      ASSERT_TRUE(std::holds_alternative<LineEdge>(s));
      break;
    }
    float nx = *pl.x_of(0, *next);
    EXPECT_GT(nx, x + kStepSlack);
    x = nx;
    off = *next;
    ASSERT_LT(++n, 100u);
  }
  EXPECT_EQ(off, text.size());  // the right end of the line is the end of "def"
}

TEST(CaretFrame, SelectionOfALineAndTheParagraphEnd) {
  std::string text = "alpha beta";
  auto pl = para::layout_para(lt::para(text), env(300));
  const para::Line& l = pl.lines[0];
  auto part = line_selection(pl, 0, 0, 5, false);
  ASSERT_EQ(part.size(), 1u);
  EXPECT_NEAR(part[0][2], width_of("alpha"), 0.01);
  EXPECT_EQ(part[0][1], l.top);
  EXPECT_EQ(part[0][3], l.height);
  EXPECT_TRUE(line_selection(pl, 0, 3, 3, false).empty());
  // The paragraph end adds 5 points after the text, even to an empty range.
  auto end = line_selection(pl, 0, text.size(), text.size(), true);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_NEAR(end[0][0], *pl.x_of(0, text.size()), 0.01);
  EXPECT_EQ(end[0][2], kParaEndMark);
  EXPECT_TRUE(line_selection(pl, 7, 0, 5, false).empty());
}

TEST(CaretFrame, ParagraphEndOfARightToLeftLineIsOnItsLeft) {
  auto pl = rtl_para(kWords, 300);
  const para::Line& l = pl.lines[0];
  float left = INFINITY;
  for (const auto& v : l.vis) left = std::min(left, v.x);
  auto rects = line_selection(pl, 0, 0, kWords.size(), true);
  ASSERT_GE(rects.size(), 2u);
  // The text itself: one span over the whole line.
  EXPECT_NEAR(rects[0][0], left, 0.01);
  EXPECT_NEAR(rects[0][0] + rects[0][2], 300, 0.05);
  // The end block sits left of the line's visual end.
  EXPECT_NEAR(rects.back()[0], left - kParaEndMark, 0.01);
  EXPECT_EQ(rects.back()[2], kParaEndMark);
}

TEST(CaretFrame, PlacingBoxesOnTurnedPieces) {
  Box r{10, 20, 30, 4};
  EXPECT_EQ(place_box(TextDirection::horizontal, 100, 200, r), (Box{110, 220, 30, 4}));
  EXPECT_EQ(place_box(TextDirection::down, 100, 200, r), (Box{100 - 20 - 4, 210, 4, 30}));
  EXPECT_EQ(place_box(TextDirection::up, 100, 200, r), (Box{120, 200 - 10 - 30, 4, 30}));
  EXPECT_EQ(place_box(TextDirection::horizontal, NAN, 0, {0, 0, -3, INFINITY}), (Box{0, 0, 0, 0}));
}
