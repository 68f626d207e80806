#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixture.h"
#include "layout/caret.h"
#include "layout/display/hit.h"
#include "layout/para/layout.h"
#include "layout/snapshot.h"
#include "pages.h"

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

// ---- Pages ----

namespace {
using folimo::doc::Path;
using folimo::doc::Pos;
using folimo::doc::StoryRef;

float line_h(const lt::ParaRef& pl) { return pl->lines[0].height; }

folimo::doc::Document doc_of(std::vector<std::string> texts, bool rtl = false) {
  auto d = lt::blank();
  d.body.clear();
  for (const auto& t : texts) {
    auto p = lt::para(t, 12, rtl);
    if (rtl) p.props.bidi = true;
    d.body.push_back(folimo::doc::para_block(std::move(p)));
  }
  return d;
}
}  // namespace

TEST(CaretPage, CaretRectangles) {
  std::string text = "alpha beta gamma delta";
  auto pl = lt::laid(text, width_of("alpha beta gamma") + 1);
  DocLayout dl;
  dl.pages.push_back(lt::page());
  dl.pages[0].items = {lt::lines(pl, Path{0}, 100, 200)};
  lt::index(dl);
  size_t second = pl->lines[1].start;
  auto c = caret_on(dl, Pos::body(0, second), 0);
  ASSERT_TRUE(c);
  float dy = pl->lines[1].top - pl->lines[0].top;
  EXPECT_EQ(*c, (CaretRect{0, 100 + pl->lines[1].xs[0], 200 + dy, pl->lines[1].height, 0}));
  EXPECT_FALSE(caret_on(dl, Pos::body(1, 0), 0));
  // Turned down, the bar lies across the line: x runs down the page.
  dl.pages[0].items = {lt::lines(pl, Path{0}, 300, 100, StoryRef::body(), 0, SIZE_MAX, TextDirection::down)};
  auto t = caret_on(dl, Pos::body(0, second), 0);
  ASSERT_TRUE(t);
  float h = pl->lines[1].height;
  EXPECT_EQ(*t, (CaretRect{0, 300 - dy - h, 100 + pl->lines[1].xs[0], 0, h}));
}

TEST(CaretPage, BodyParagraphSplitAcrossPages) {
  std::string text = "one two three four five six seven eight";
  auto pl = lt::laid(text, width_of("one two") + 1);
  ASSERT_GE(pl->lines.size(), 4u);
  DocLayout dl;
  dl.pages = {lt::page(), lt::page()};
  dl.pages[0].items = {lt::lines(pl, Path{0}, 72, 700, StoryRef::body(), 0, 2)};
  dl.pages[1].items = {lt::lines(pl, Path{0}, 72, 72, StoryRef::body(), 2)};
  lt::index(dl);
  EXPECT_EQ(pieces(dl, StoryRef::body(), Path{0}, 0).size(), 2u);
  auto c = caret_on(dl, Pos::body(0, text.size()), 0);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->page, 1u);
  auto span = line_span(dl, Pos::body(0, 0), 1);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->end, Pos::body(0, pl->lines[1].start));
  EXPECT_FALSE(span->last);
  auto bounds = line_bounds(dl, Pos::body(0, text.size()), 0);
  ASSERT_TRUE(bounds);
  EXPECT_EQ(bounds->second, Pos::body(0, text.size()));
  // Entries for items the pages no longer hold are skipped.
  dl.pages.push_back(lt::page());
  dl.pages[2].items = {lt::lines(pl, Path{0}, 72, 72, StoryRef::body(), 3)};
  lt::index(dl);
  EXPECT_EQ(pieces(dl, StoryRef::body(), Path{0}, 0).size(), 3u);
  dl.pages.pop_back();
  EXPECT_EQ(pieces(dl, StoryRef::body(), Path{0}, 0).size(), 2u);
}

TEST(CaretPage, RepeatedStoriesAnswerFromTheHintedPage) {
  auto header = lt::laid("Header", 400);
  DocLayout dl;
  dl.pages = {lt::page(), lt::page(), lt::page()};
  for (auto& pg : dl.pages) pg.header_items = {lt::lines(header, Path{0}, 72, 30, StoryRef::part(5))};
  Pos pos{StoryRef::part(5), Path{0}, 2};
  EXPECT_EQ(caret_on(dl, pos, 2)->page, 2u);
  EXPECT_EQ(caret_on(dl, pos, 0)->page, 0u);
  EXPECT_EQ(caret_on(dl, pos, 9)->page, 0u);  // a hint past the end
  auto ps = pieces(dl, StoryRef::part(5), Path{0}, 1);
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0].first, 1u);

  // A note broken over pages 1 and 2 yields both parts from either hint.
  std::string text = "one two three four five six seven eight";
  auto note = lt::laid(text, width_of("one two") + 1);
  dl.pages[1].items = {lt::lines(note, Path{0}, 72, 700, StoryRef::part(8), 0, 2)};
  dl.pages[2].items = {lt::lines(note, Path{0}, 72, 600, StoryRef::part(8), 2)};
  for (size_t hint : {0, 1, 2}) {
    auto parts = pieces(dl, StoryRef::part(8), Path{0}, hint);
    ASSERT_EQ(parts.size(), 2u) << hint;
    EXPECT_EQ(parts[0].first, 1u);
    EXPECT_EQ(parts[1].first, 2u);
  }
  EXPECT_EQ(caret_on(dl, Pos{StoryRef::part(8), Path{0}, text.size()}, 1)->page, 2u);
  EXPECT_TRUE(pieces(dl, StoryRef::part(9), Path{0}, 0).empty());
}

TEST(CaretPage, EmptyParagraphCaret) {
  auto pl = lt::laid("", 400, false, 1);
  DocLayout dl;
  dl.pages.push_back(lt::page());
  dl.pages[0].items = {lt::lines(pl, Path{0}, 72, 72)};
  lt::index(dl);
  auto c = caret_on(dl, Pos::body(0, 0), 0);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->v_ext, kMinCaret);
}

TEST(CaretPage, VisualStepOnARightToLeftPage) {
  std::string ar = "مرحبا بالعالم";
  auto pl = lt::laid(ar, 300, true, 12);
  DocLayout dl;
  dl.pages.push_back(lt::page());
  dl.pages[0].items = {lt::lines(pl, Path{0}, 72, 72)};
  lt::index(dl);
  auto stops = pl->line_offsets(0);
  EXPECT_EQ(visual_step(dl, Pos::body(0, 0), true, 0), VisualStep{Pos::body(0, stops[1])});
  EXPECT_TRUE(std::holds_alternative<LineEdge>(visual_step(dl, Pos::body(0, 0), false, 0)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(visual_step(dl, Pos::body(3, 0), false, 0)));
}

TEST(CaretPage, UpAndDownAcrossPages) {
  auto a = lt::laid("first page last line", 400), b = lt::laid("second page first line", 400);
  DocLayout dl;
  dl.pages = {lt::page(), lt::page()};
  dl.pages[0].items = {lt::lines(a, Path{0}, 72, 700)};
  dl.pages[1].items = {lt::lines(b, Path{1}, 72, 72)};
  lt::index(dl);
  // Up from the first line of a page: the bottom line of the previous page, at the goal x.
  auto up = vertical(dl, Pos::body(1, 0), true, -1, 1, 72 + width_of("first"));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->pos, Pos::body(0, 5));
  EXPECT_EQ(up->goal, 72 + width_of("first"));
  // Without a kept goal the caret's x is the goal.
  auto down = vertical(dl, Pos::body(0, 6), false, 1, 0, 0);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->pos.path, Path{1});
  EXPECT_NEAR(down->goal, 72 + *a->x_of(0, 6), 0.001);
  // Down from the last line of the last page, or up from page 0: nothing.
  EXPECT_FALSE(vertical(dl, Pos::body(1, 3), false, 1, 1, 0));
  EXPECT_FALSE(vertical(dl, Pos::body(0, 3), false, -1, 0, 0));
}

TEST(CaretPage, DownIntoATableLandsInItsFirstRow) {
  auto above = lt::laid("paragraph above the table", 400);
  auto shortc = lt::laid("ab", 60), longc = lt::laid("a long line in the second row", 400);
  float h = line_h(above);
  DocLayout dl;
  dl.pages.push_back(lt::page());
  dl.pages[0].items = {lt::lines(above, Path{0}, 100, 100), lt::lines(shortc, Path{1, 0, 0, 0}, 100, 100 + h),
                       lt::lines(shortc, Path{1, 0, 1, 0}, 300, 100 + h),
                       lt::lines(longc, Path{1, 1, 0, 0}, 100, 100 + 2 * h)};
  lt::index(dl);
  ASSERT_GT(100 + longc->lines[0].right, 250);
  auto down = vertical(dl, Pos::body(0, 0), true, 1, 0, 250);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->pos.path, (Path{1, 0, 1, 0}));
  EXPECT_EQ(down->pos.off, 0u);
}

TEST(CaretPage, SelectionRectangles) {
  auto d = doc_of({"first paragraph", "second paragraph"});
  auto p0 = lt::laid("first paragraph", 400, false, 12), p1 = lt::laid("second paragraph", 400, false, 12);
  DocLayout dl;
  dl.pages.push_back(lt::page());
  dl.pages[0].items = {lt::lines(p0, Path{0}, 72, 100), lt::lines(p1, Path{1}, 72, 150)};
  lt::index(dl);
  // In either order: the rest of the first paragraph with its end, then the start of the second.
  auto rects = selection_rects(dl, d, Pos::body(1, 6), Pos::body(0, 6), 0);
  ASSERT_EQ(rects.size(), 2u);
  float x6 = *p0->x_of(0, 6), end = *p0->x_of(0, 15);
  EXPECT_NEAR(rects[0].x, 72 + x6, 0.001);
  EXPECT_NEAR(rects[0].w, end - x6 + kParaEndMark, 0.001);
  EXPECT_EQ(rects[0].y, 100);
  EXPECT_EQ(rects[1],
            (SelRect{0, 72 + p1->lines[0].xs[0], 150, *p1->x_of(0, 6) - p1->lines[0].xs[0], p1->lines[0].height}));
  // Within one paragraph there is no end block.
  auto one = selection_rects(dl, d, Pos::body(0, 0), Pos::body(0, 5), 0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(one[0].w, *p0->x_of(0, 5) - *p0->x_of(0, 0), 0.001);
  EXPECT_TRUE(selection_rects(dl, d, Pos::body(0, 3), Pos::body(0, 3), 0).empty());
}

TEST(CaretPage, RightToLeftParagraphEndsShowOnTheLeft) {
  std::string ar = "مرحبا بالعالم";
  auto d = doc_of({ar, ar, ar}, true);
  auto pl = lt::laid(ar, 300, true, 12);
  DocLayout dl;
  dl.pages.push_back(lt::page());
  for (uint32_t i = 0; i < 3; ++i) dl.pages[0].items.push_back(lt::lines(pl, Path{i}, 72, 100 + 50.0f * i));
  lt::index(dl);
  float left = INFINITY;
  for (const auto& v : pl->lines[0].vis) left = std::min(left, v.x);
  auto rects = selection_rects(dl, d, Pos::body(0, 0), Pos::body(2, 4), 0);
  // Each crossed paragraph gets a 5-point block left of its text.
  for (float y : {100.0f, 150.0f}) {
    auto it = std::find_if(rects.begin(), rects.end(), [&](const SelRect& r) {
      return r.y == y && r.w == kParaEndMark && std::fabs(r.x - (72 + left - kParaEndMark)) < 0.01;
    });
    EXPECT_NE(it, rects.end()) << y;
  }
  for (const auto& r : rects) EXPECT_FALSE(r.y == 200 && r.w == kParaEndMark);
}

TEST(CaretPage, MarginAndColumnQueries) {
  std::vector<std::string> texts{"alpha beta", "gamma delta", "epsilon"};
  auto d = doc_of(texts);
  DocLayout dl;
  dl.pages.push_back(lt::page());
  std::vector<lt::ParaRef> pls;
  for (uint32_t i = 0; i < 3; ++i) {
    pls.push_back(lt::laid(texts[i], 400, false, 12));
    dl.pages[0].items.push_back(lt::lines(pls.back(), Path{i}, 72, 100 + 20.0f * i));
  }
  lt::index(dl);
  // The selection bar: left of the body, beside a line.
  EXPECT_EQ(selection_bar_at(dl, 0, 40, 125), Pos::body(1, 0));
  EXPECT_FALSE(selection_bar_at(dl, 0, 80, 125));
  EXPECT_FALSE(selection_bar_at(dl, 0, 40, 20));  // above the body
  EXPECT_FALSE(selection_bar_at(dl, 0, NAN, 125));
  EXPECT_FALSE(body_line_at(dl, 0, NAN));
  EXPECT_FALSE(body_line_at(dl, 4, 100));
  // Column segments: per line, the offsets under the two x values.
  float lo = 72 + width_of("al", 12), hi = 72 + width_of("alpha", 12);
  auto segs = column_segments(dl, d, Pos::body(0, 0), Pos::body(2, 0), 0, hi, lo, kColumnLimit);
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_EQ(segs[0], (std::pair{Pos::body(0, 2), Pos::body(0, 5)}));
  EXPECT_EQ(segs[2].first.path, Path{2});
  EXPECT_EQ(column_segments(dl, d, Pos::body(0, 0), Pos::body(2, 0), 0, lo, hi, 2).size(), 2u);
  EXPECT_TRUE(column_segments(dl, d, Pos::body(0, 0), Pos::body(2, 0), 0, lo, NAN, 10).empty());
  EXPECT_TRUE(column_segments(dl, d, Pos::body(0, 0), Pos{StoryRef::part(1), Path{0}, 0}, 0, lo, hi, 10).empty());
}

// ---- Laid-out documents ----

namespace {
// A short document of English and Arabic paragraphs on small pages.
std::shared_ptr<const DocLayout> laid_document(folimo::doc::Document& d) {
  d = lt::blank();
  d.body.clear();
  d.lastSection.pageW = 300;
  d.lastSection.pageH = 200;
  d.lastSection.marginTop = d.lastSection.marginBottom = 20;
  d.lastSection.marginLeft = d.lastSection.marginRight = 20;
  for (int i = 0; i < 12; ++i) {
    bool rtl = i % 2 == 1;
    auto p = lt::para(
        rtl ? "مرحبا بالعالم في هذا اليوم الجميل والطويل جدا" : "The quick brown fox jumps over the lazy dog", 10, rtl);
    if (rtl) p.props.bidi = true;
    d.body.push_back(folimo::doc::para_block(std::move(p)));
  }
  LayoutCache cache;
  LayoutOptions options;
  return layout_snapshot(d, cache, options);
}
}  // namespace

TEST(CaretDocument, CaretsAndClicksAgree) {
  folimo::doc::Document d;
  auto dl = laid_document(d);
  ASSERT_GT(dl->pages.size(), 1u);
  for (uint32_t i = 0; i < d.body.size(); ++i) {
    auto ps = pieces(*dl, StoryRef::body(), Path{i}, 0);
    ASSERT_FALSE(ps.empty()) << i;
    const auto& pl = *ps[0].second->para;
    for (size_t li = 0; li < pl.lines.size(); ++li)
      for (size_t off : pl.line_offsets(li)) {
        // Past a wrapped line's end the caret belongs to the next line.
        if (caret_line(pl, off) != li) continue;
        auto c = caret_on(*dl, Pos::body(i, off), 0);
        ASSERT_TRUE(c) << i << " " << off;
        auto back = folimo::layout::hit::hit(*dl, c->page, c->x, c->y + c->v_ext / 2, StoryRef::body());
        EXPECT_EQ(back, Pos::body(i, off)) << i << " " << off;
      }
  }
}

TEST(CaretDocument, DownWalksEveryLineInOrder) {
  folimo::doc::Document d;
  auto dl = laid_document(d);
  size_t total = 0;
  for (const auto& pg : dl->pages) total += page_lines(pg, StoryRef::body()).size();
  Pos pos = Pos::body(0, 0);
  size_t page = 0, visited = 1;
  std::optional<float> goal;
  while (auto m = vertical(*dl, pos, goal.has_value(), 1, page, goal.value_or(0))) {
    EXPECT_GE(m->pos, pos);
    pos = m->pos;
    goal = m->goal;
    page = caret_on(*dl, pos, page)->page;
    ASSERT_LE(++visited, total);
  }
  EXPECT_EQ(visited, total);
  EXPECT_EQ(page, dl->pages.size() - 1);
}
