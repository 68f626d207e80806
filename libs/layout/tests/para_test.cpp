#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "layout/box.h"
#include "layout/para/builder.h"
#include "layout/para/layout.h"
#include "layout/para/lines.h"

using namespace folimo::layout::para;
using folimo::doc::Align;
using namespace layout_test;

namespace {
std::string line_text(const std::string& text, const Line& l) { return text.substr(l.start, l.stop - l.start); }
}  // namespace

TEST(ParaLayout, EmptyParagraphHasOneLineWithBaseMetrics) {
  auto pl = layout_para(para(""), env(200));
  ASSERT_EQ(pl.lines.size(), 1u);
  const Line& l = pl.lines[0];
  EXPECT_EQ(l.end, LineEnd::Para);
  EXPECT_EQ(l.c0, 0u);
  EXPECT_EQ(l.c1, 0u);
  ASSERT_EQ(l.xs.size(), 1u);
  EXPECT_GT(l.height, 9.0f);
  EXPECT_FLOAT_EQ(pl.height, l.height);
}

TEST(ParaLayout, ClustersFollowGraphemesAndShareOneStyle) {
  auto pl = layout_para(para("Hello world"), env(400));
  ASSERT_EQ(pl.clusters.size(), 11u);
  EXPECT_EQ(pl.styles.size(), 1u);
  EXPECT_EQ(pl.clusters[5].kind.tag, ClKindTag::Space);
  EXPECT_TRUE(pl.clusters[5].break_after);
  EXPECT_FALSE(pl.clusters[4].break_after);
  EXPECT_EQ(pl.styles[0].face->family, "DejaVu Sans");
}

TEST(ParaLayout, GreedyLinesBreakAfterSpacesAndHangTrailingSpaces) {
  std::string text = "alpha beta gamma delta epsilon zeta eta theta";
  float w = width_of("alpha beta gamma ");
  auto pl = layout_para(para(text), env(w));
  ASSERT_GE(pl.lines.size(), 3u);
  EXPECT_EQ(line_text(text, pl.lines[0]), "alpha beta gamma ");
  for (size_t i = 0; i + 1 < pl.lines.size(); ++i) {
    EXPECT_EQ(pl.lines[i].end, LineEnd::Wrap);
    EXPECT_EQ(pl.lines[i].c1, pl.lines[i + 1].c0);
    EXPECT_FLOAT_EQ(pl.lines[i + 1].top, pl.lines[i].top + pl.lines[i].height);
  }
  EXPECT_EQ(pl.lines.back().end, LineEnd::Para);
  EXPECT_EQ(pl.lines.back().stop, text.size());
}

// A word longer than the line (a URL) breaks after its slashes and hyphens
// before it is broken anywhere, and no line runs past the margin.
TEST(ParaLayout, LongWordBreaksAtSlashesFirst) {
  std::string url = "see https://example.org/alpha-beta/gammadelta/epsilonzeta/etatheta";
  float w = width_of("https://example.org/alpha-");
  auto pl = layout_para(para(url), env(w));
  ASSERT_GE(pl.lines.size(), 3u);
  EXPECT_EQ(line_text(url, pl.lines[0]), "see ");
  for (size_t i = 1; i + 1 < pl.lines.size(); ++i) {
    std::string t = line_text(url, pl.lines[i]);
    EXPECT_TRUE(t.ends_with("/") || t.ends_with("-")) << t;
  }
  for (const auto& l : pl.lines) {
    float right = 0;
    for (size_t c = l.c0; c < l.c1; ++c) right = std::max(right, l.xs[c - l.c0] + pl.clusters[c].adv);
    EXPECT_LE(right, w + 0.01f);
  }
}

TEST(ParaLayout, AlignmentAndJustification) {
  std::string text = "one two three four five six seven";
  float W = width_of("one two three ") + 5;
  struct Case {
    Align align;
    bool first_line_ends_at_right;
    bool last_line_starts_at_left;
  } cases[] = {{Align::left, false, true},
               {Align::right, true, false},
               {Align::justify, true, true},
               {Align::distribute, true, true}};
  for (const auto& c : cases) {
    auto p = para(text);
    p.props.align = c.align;
    auto pl = layout_para(p, env(W));
    ASSERT_GE(pl.lines.size(), 2u);
    const Line& first = pl.lines[0];
    // Content end: the x of the trailing space.
    float content_end = first.xs[first.xs.size() - 2];
    EXPECT_EQ(std::fabs(content_end - W) < 0.05f, c.first_line_ends_at_right) << int(c.align);
    EXPECT_EQ(std::fabs(pl.lines.back().xs[0]) < 0.01f, c.last_line_starts_at_left) << int(c.align);
  }
}

TEST(ParaLayout, LineBreakAddsEmptyLastLine) {
  auto pl = layout_para(para("abc\n"), env(200));
  ASSERT_EQ(pl.lines.size(), 2u);
  EXPECT_EQ(pl.lines[0].end, LineEnd::LineBreak);
  EXPECT_EQ(pl.lines[1].end, LineEnd::Para);
  EXPECT_EQ(pl.lines[1].c0, pl.clusters.size());
  EXPECT_EQ(pl.lines[1].start, 4u);
}

TEST(ParaLayout, TabStopsOfEveryKind) {
  using folimo::doc::TabAlign;
  struct Case {
    TabAlign align;
    std::string text;
    std::string part;  // the text whose position is checked
    float want;        // where that part starts
  } cases[] = {
      {TabAlign::left, "a\tTotal", "Total", 300},
      {TabAlign::right, "a\tTotal", "", 300},  // the end of the line
      {TabAlign::decimal, "a\t12.50", ".", 300},
      {TabAlign::center, "a\tTotal", "", 300},
  };
  for (const auto& c : cases) {
    auto p = para(c.text);
    p.props.tabs = std::vector<folimo::doc::TabStop>{{300, c.align, folimo::doc::TabLeader::dot}};
    auto pl = layout_para(p, env(400));
    ASSERT_EQ(pl.lines.size(), 1u);
    const Line& l = pl.lines[0];
    ASSERT_EQ(l.leaders.size(), 1u);
    if (c.align == TabAlign::right) {
      EXPECT_NEAR(l.xs.back(), 300, 0.01) << c.text;
    } else if (c.align == TabAlign::center) {
      float start = l.xs[2], end = l.xs.back();
      EXPECT_NEAR((start + end) / 2, 300, 0.01);
    } else {
      size_t at = c.text.find(c.part);
      size_t k = 0;
      while (pl.clusters[k].start != at) ++k;
      EXPECT_NEAR(l.xs[k], 300, 0.01) << c.text;
    }
  }
}

TEST(ParaLayout, LeftTabBeyondRightEdgeEndsTheLine) {
  auto p = para("ab\tcd");
  p.props.tabs = std::vector<folimo::doc::TabStop>{{500, folimo::doc::TabAlign::left, folimo::doc::TabLeader::none}};
  auto pl = layout_para(p, env(200));
  ASSERT_EQ(pl.lines.size(), 2u);
  EXPECT_EQ(pl.lines[0].stop, 3u);
  EXPECT_EQ(pl.clusters[2].adv, 0);
  EXPECT_EQ(pl.lines[1].start, 3u);
}

TEST(ParaLayout, LineSpacingRules) {
  using folimo::doc::LineRule;
  auto p = para("abc");
  p.props.lineSpacing = folimo::doc::LineSpacing{LineRule::exactly, 12};
  EXPECT_FLOAT_EQ(layout_para(p, env(200)).lines[0].height, 12);
  auto big = para("abc", 30);
  big.props.lineSpacing = folimo::doc::LineSpacing{LineRule::atLeast, 12};
  EXPECT_GT(layout_para(big, env(200)).lines[0].height, 30);
  auto single = layout_para(para("abc"), env(200)).lines[0];
  auto half = para("abc");
  half.props.lineSpacing = folimo::doc::LineSpacing{LineRule::multiple, 0.5f};
  auto l = layout_para(half, env(200)).lines[0];
  EXPECT_NEAR(l.height, single.height * 0.5f, 0.01);
  EXPECT_NEAR(l.baseline, (single.baseline) * 0.5f, 0.01);
  // An environment override within [1, 2] replaces the spacing; 2.5 is ignored.
  auto e = env(200);
  e.line_spacing = 1.5f;
  EXPECT_NEAR(layout_para(para("abc"), e).lines[0].height, single.height * 1.5f, 0.01);
  e.line_spacing = 2.5f;
  EXPECT_NEAR(layout_para(para("abc"), e).lines[0].height, single.height, 0.01);
}

TEST(ParaLayout, RightToLeftParagraphIsMirroredAndReordered) {
  std::string text = "مرحبا بالعالم";
  auto p = para(text, 12, true);
  p.props.bidi = true;
  auto pl = layout_para(p, env(300));
  ASSERT_EQ(pl.lines.size(), 1u);
  const Line& l = pl.lines[0];
  EXPECT_TRUE(l.rtl);
  ASSERT_EQ(l.vis.size(), l.c1 - l.c0);
  // The first word sits at the right edge; the line ends at the right margin.
  float right_end = 0;
  for (const auto& v : l.vis) right_end = std::max(right_end, v.x + v.w);
  EXPECT_NEAR(right_end, 300, 0.05);
  EXPECT_GT(l.vis[0].x, l.vis[l.vis.size() - 1].x);
  EXPECT_EQ(pl.styles[pl.clusters[0].style].face->family, "Amiri");
}

TEST(ParaLayout, MixedLineGetsVisualOrderOnlyWhereNeeded) {
  std::string text = "English text and then عربي here";
  float W = width_of("English text and ");
  auto pl = layout_para(para(text), env(W));
  ASSERT_GE(pl.lines.size(), 2u);
  EXPECT_TRUE(pl.lines[0].vis.empty());
  const Line& l = pl.lines[1];
  ASSERT_FALSE(l.vis.empty());
  // The Arabic word's first letter is drawn to the right of its last one.
  size_t a = text.find("عربي");
  size_t k0 = 0;
  while (pl.clusters[k0].start != a) ++k0;
  EXPECT_GT(l.vis[k0 - l.c0].x, l.vis[k0 - l.c0 + 3].x);
}

TEST(ParaLayout, FloatInTheMiddleGivesTwoSpans) {
  std::string text = "aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk lll mmm nnn";
  auto e = env(300);
  Exclusion x;
  x.top = 0;
  x.bottom = 30;
  x.left = 120;
  x.right = 180;
  e.exclusions.push_back(x);
  auto pl = layout_para(para(text), e);
  ASSERT_GE(pl.lines.size(), 3u);
  EXPECT_FALSE(pl.lines[0].beside);
  EXPECT_TRUE(pl.lines[1].beside);
  EXPECT_FLOAT_EQ(pl.lines[0].top, pl.lines[1].top);
  EXPECT_LE(pl.lines[0].xs.back() - 0.01f, 120 + 30);  // trailing space may hang
  EXPECT_GE(pl.lines[1].xs[0], 180);
  // A top-and-bottom float pushes the first line below it.
  e.exclusions[0].top_bottom = true;
  auto tb = layout_para(para(text), e);
  EXPECT_FLOAT_EQ(tb.lines[0].top, 30);
}

TEST(ParaLayout, HiddenTextBecomesMarkersAndKeepsNotes) {
  auto p = para("ab");
  folimo::doc::CharProps hidden = fmt();
  hidden.hidden = true;
  folimo::doc::InlineObject note{folimo::doc::obj::NoteRef{folimo::doc::NoteKind::footnote, 7, ""}};
  ASSERT_TRUE(p.insert_object(1, note, hidden).has_value());
  auto pl = layout_para(p, env(200));
  ASSERT_EQ(pl.clusters.size(), 3u);
  EXPECT_EQ(pl.clusters[1].kind.tag, ClKindTag::Marker);
  EXPECT_EQ(pl.clusters[1].adv, 0);
  ASSERT_EQ(pl.notes.size(), 1u);
  EXPECT_EQ(pl.notes[0], (std::pair<size_t, uint32_t>{1, 7}));
  ASSERT_EQ(pl.left_out.size(), 1u);
}

TEST(ParaLayout, DropCapitalSizeAndPlacement) {
  auto p = para("Once upon a time there was a long paragraph of text", 12);
  p.props.dropCap = 3;
  auto pl = layout_para(p, env(200));
  ASSERT_TRUE(pl.drop_cap);
  EXPECT_EQ(std::get<1>(*pl.drop_cap), 3);
  EXPECT_NEAR(pl.styles[pl.clusters[0].style].size, (8.4f + 28.8f) / 0.7f, 0.01);
  EXPECT_EQ(pl.clusters[0].adv, 0);
  // The lines beside it start after the capital.
  EXPECT_NEAR(pl.lines[0].left, std::get<2>(*pl.drop_cap), 0.01);
  // A paragraph starting with a space gets none.
  auto q = para(" Once", 12);
  q.props.dropCap = 3;
  EXPECT_FALSE(layout_para(q, env(200)).drop_cap);
}

TEST(ParaLayout, SuperscriptAndSmallCapsStyles) {
  auto p = para("x");
  auto sup = fmt(10);
  sup.vertAlign = folimo::doc::VertAlign::superscript;
  ASSERT_TRUE(p.insert_text(1, "2", sup).has_value());
  auto sc = fmt(10);
  sc.smallCaps = true;
  ASSERT_TRUE(p.insert_text(2, "ab", sc).has_value());
  auto pl = layout_para(p, env(200));
  const StyleRun& s = pl.styles[pl.clusters[1].style];
  EXPECT_NEAR(s.size, 6.5f, 0.001);
  EXPECT_NEAR(s.shift, 3.3f, 0.001);
  EXPECT_NEAR(pl.styles[pl.clusters[2].style].size, 8.0f, 0.001);
}

TEST(ParaLayout, ListLabelBeforeTheText) {
  auto e = env(300);
  folimo::doc::Level lvl;
  lvl.indent = 36;
  lvl.hanging = 18;
  e.list_label = std::pair{std::string("1."), lvl};
  auto p = para("Item");
  auto pl = layout_para(p, e);
  ASSERT_TRUE(pl.label);
  EXPECT_EQ(pl.label->text, "1.");
  EXPECT_NEAR(pl.label->x, 18, 0.01);
  EXPECT_NEAR(pl.lines[0].xs[0], 36, 0.01);
  // A paragraph of a page break alone gets no label.
  EXPECT_FALSE(layout_para(para("\f"), e).label);
}

TEST(Bidi, LevelsAndVisualOrder) {
  EXPECT_TRUE(bidi_levels("abc", false).empty());
  auto lv = bidi_levels("ab عر", false);
  ASSERT_EQ(lv.size(), 7u);
  EXPECT_EQ(lv[0], 0);
  EXPECT_EQ(lv[3], 1);
  EXPECT_EQ(visual_order({0, 0, 1, 1, 0}), (std::vector<size_t>{0, 1, 3, 2, 4}));
  EXPECT_EQ(visual_order({1, 2, 2, 1}), (std::vector<size_t>{3, 1, 2, 0}));
  EXPECT_EQ(visual_order({0, 0}), (std::vector<size_t>{0, 1}));
}

TEST(Geometry, CaretStopsAndPositions) {
  std::string text = "alpha beta gamma delta";
  float W = width_of("alpha beta gamma") + 1;
  auto pl = layout_para(para(text), env(W));
  ASSERT_EQ(pl.lines.size(), 2u);
  size_t second = pl.lines[1].start;
  auto first_stops = pl.line_offsets(0);
  EXPECT_EQ(std::count(first_stops.begin(), first_stops.end(), second), 0);
  EXPECT_EQ(pl.line_offsets(1).back(), text.size());
  EXPECT_EQ(pl.x_of(0, second), pl.lines[0].xs.back());
  EXPECT_EQ(pl.x_of(1, second), pl.lines[1].xs[0]);
  EXPECT_EQ(pl.off_at_x(0, -100), 0u);
  EXPECT_EQ(pl.off_at_x(1, 1e6), text.size());
  EXPECT_TRUE(pl.line_offsets(5).empty());
  EXPECT_FALSE(pl.x_of(5, 0));
  EXPECT_EQ(pl.off_at_x(5, 0), text.size());
  auto spans = pl.x_spans(0, 0, 5);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_NEAR(spans[0].second - spans[0].first, width_of("alpha"), 0.01);
}

TEST(Geometry, CaretSticksToTheEmbeddedSide) {
  std::string text = "abc عربي def";
  auto pl = layout_para(para(text), env(400));
  ASSERT_EQ(pl.lines.size(), 1u);
  const Line& l = pl.lines[0];
  ASSERT_FALSE(l.vis.empty());
  size_t a = text.find("عربي"), e = a + std::string("عربي").size();
  float right = 0, left = 1e9;
  for (size_t k = l.c0; k < l.c1; ++k)
    if (pl.clusters[k].start >= a && pl.clusters[k].end <= e) {
      right = std::max(right, l.vis[k].x + l.vis[k].w);
      left = std::min(left, l.vis[k].x);
    }
  // Into the Arabic word: its right edge; out of it (before the space): its left edge.
  EXPECT_NEAR(*pl.x_of(0, a), right, 0.01);
  EXPECT_NEAR(*pl.x_of(0, e), left, 0.01);
  // A selection across both directions gives separate spans unless they touch.
  EXPECT_GE(pl.x_spans(0, 0, a + 3).size(), 1u);
}

TEST(BoxLayout, ParagraphsStackWithTheirSpacing) {
  folimo::doc::Blocks blocks;
  for (const char* t : {"first paragraph", "second paragraph"}) {
    auto p = para(t);
    p.props.spaceAfter = 6;
    blocks.push_back(folimo::doc::para_block(std::move(p)));
  }
  folimo::layout::Ctx ctx;
  ctx.doc = &blank();
  auto box = folimo::layout::layout_box(ctx, folimo::doc::StoryRef::body(), blocks, {3, 0, 1}, 200, nullptr, 1,
                                        folimo::layout::FloatFrame::none());
  ASSERT_EQ(box.items.size(), 2u);
  const auto& a = std::get<folimo::layout::Lines>(box.items[0].v);
  const auto& b = std::get<folimo::layout::Lines>(box.items[1].v);
  EXPECT_EQ(b.path.ix, (std::vector<uint32_t>{3, 0, 1, 1}));
  EXPECT_FLOAT_EQ(b.y, a.para->height + 6);
  EXPECT_FLOAT_EQ(box.height, a.para->height + b.para->height + 12);
  EXPECT_FLOAT_EQ(box.last_top, a.para->height + 6);
}
