#include <gtest/gtest.h>

#include "doc/document.h"
#include "layout/outline_view.h"
#include "pages.h"

using namespace folimo;
using layout::OutlineView;
using layout::outline::hidden;

namespace {
std::vector<bool> flags(std::string_view s) {
  std::vector<bool> v;
  for (char c : s) v.push_back(c == 'h');
  return v;
}
}  // namespace

TEST(OutlineView, HiddenBlocks) {
  struct Case {
    std::vector<uint8_t> levels;
    uint8_t show;
    std::set<size_t> collapsed;
    const char* want;  // one letter per block: h hidden, s shown
  } cases[] = {
      {{1, 2, 3, 10, 2}, 2, {}, "sshhs"},
      // A collapsed heading hides everything up to the next heading of its level.
      {{1, 2, 10, 3, 1, 10}, 0, {0}, "shhhss"},
      {{1, 2, 10, 3, 1, 10}, 9, {0}, "shhhsh"},
      // Collapsing ends at a heading of a higher level too, which is then judged itself.
      {{2, 3, 1, 2}, 0, {0}, "shss"},
      {{2, 10, 1, 10}, 0, {0}, "shss"},
      // Shown levels 0, 10 and above show everything.
      {{1, 5, 9, 10}, 0, {}, "ssss"},
      {{1, 5, 9, 10}, 10, {}, "ssss"},
      {{1, 5, 9, 10}, 200, {}, "ssss"},
      // Body text cannot collapse; a collapsed index of a hidden block does nothing.
      {{10, 10}, 0, {0}, "ss"},
      {{1, 3, 10}, 2, {1}, "shh"},
      {{}, 1, {}, ""},
  };
  for (const auto& c : cases) {
    OutlineView v;
    v.show_level = c.show;
    v.collapsed = c.collapsed;
    EXPECT_EQ(hidden(c.levels, v), flags(c.want)) << c.want;
  }
}

TEST(OutlineView, ParagraphLosesItsLayout) {
  auto doc = doc::Document::make();
  doc::CharProps bold;
  bold.bold = true;
  bold.size = 20;
  bold.lang = "ar-SA";
  bold.rtl = true;
  bold.ins = 3;
  auto p = doc::Paragraph::with_text("heading", bold);
  p.props.indentLeft = 36;
  p.props.indentFirstChars = 2;
  p.props.dropCap = 3;
  p.props.pageBreakBefore = true;
  p.props.align = doc::Align::center;
  p.props.outlineLevel = 0;
  p.props.borders = doc::Borders{};

  auto shown = layout::outline::outline_para(doc.styles, p, false);
  EXPECT_EQ(shown.props.indentLeft, 0.0f);
  EXPECT_EQ(shown.props.indentRight, 0.0f);
  EXPECT_EQ(shown.props.indentFirst, 0.0f);
  EXPECT_EQ(shown.props.indentFirstChars.value_or(0), 0.0f);
  EXPECT_FALSE(shown.props.dropCap);
  EXPECT_EQ(shown.props.pageBreakBefore, false);
  EXPECT_EQ(shown.props.align, doc::Align::left);
  EXPECT_EQ(shown.runs[0].props, bold);  // formatting shown: runs untouched
  EXPECT_TRUE(shown.props.borders);
  EXPECT_EQ(shown.text, p.text);
  EXPECT_EQ(p.props.indentLeft, 36.0f);  // the original is unchanged

  auto plain = layout::outline::outline_para(doc.styles, p, true);
  const doc::CharProps& r = plain.runs[0].props;
  EXPECT_FALSE(r.bold);
  EXPECT_FALSE(r.size);
  EXPECT_EQ(r.lang, "ar-SA");
  EXPECT_EQ(r.rtl, true);
  EXPECT_EQ(r.ins, 3u);
  EXPECT_EQ(plain.mark, r);
  EXPECT_FALSE(plain.props.borders);
  EXPECT_FALSE(plain.props.outlineLevel);
}

TEST(OutlineView, HiddenFormattingKeepsTheStylesListNumbering) {
  auto doc = doc::Document::make();
  doc::Style s;
  s.id = "Listed";
  s.name = "Listed";
  s.para.numbering = doc::NumRef{4, 1};
  doc.styles.styles.push_back(s);
  auto p = doc::Paragraph::with_text("item", {});
  p.props.style = "Listed";
  auto plain = layout::outline::outline_para(doc.styles, p, true);
  EXPECT_EQ(plain.props.numbering, (doc::NumRef{4, 1}));
  // Its own numbering wins; with formatting shown nothing is copied.
  p.props.numbering = doc::NumRef{7, 0};
  EXPECT_EQ(layout::outline::outline_para(doc.styles, p, true).props.numbering, (doc::NumRef{7, 0}));
  p.props.numbering.reset();
  EXPECT_FALSE(layout::outline::outline_para(doc.styles, p, false).props.numbering);
}

TEST(OutlineView, Symbols) {
  using layout::outline::symbol_items;
  auto pl = layout_test::laid("Heading", 300, false, 10);
  const auto& first = pl->lines[0];
  float a = first.baseline - first.top;
  auto shape = [](const layout::Placed& p) { return std::get<layout::Shape>(p.v); };
  auto rule = [](const layout::Placed& p) { return std::get<layout::Rule>(p.v); };

  auto body = symbol_items(pl, 10, false, false, 100, 200);
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(shape(body[0]).rect, (layout::Rect{88, 200 + 0.62f * a - 2, 4, 4}));
  EXPECT_EQ(shape(body[0]).kind, doc::ShapeKind::ellipse);
  EXPECT_EQ(shape(body[0]).fill, (doc::Rgb{110, 110, 110}));
  EXPECT_FALSE(shape(body[0]).stroke);

  auto minus = symbol_items(pl, 1, false, false, 100, 200);
  ASSERT_EQ(minus.size(), 2u);
  EXPECT_NEAR(shape(minus[0]).rect.w, 9.2f, 1e-5);
  EXPECT_EQ(rule(minus[1]).y0, rule(minus[1]).y1);
  EXPECT_NEAR(rule(minus[1]).x1 - rule(minus[1]).x0, 5.2f, 1e-5);
  EXPECT_EQ(rule(minus[1]).border.color, (doc::Rgb{255, 255, 255}));

  // With content below, a plus; collapsed, a wave under the first line.
  auto plus = symbol_items(pl, 2, true, true, 100, 200);
  ASSERT_EQ(plus.size(), 4u);
  EXPECT_EQ(rule(plus[2]).x0, rule(plus[2]).x1);
  const auto& wave = rule(plus[3]);
  EXPECT_EQ(wave.border.style, doc::BorderStyle::wave);
  EXPECT_EQ(wave.x0, 100);
  EXPECT_NEAR(wave.x1, 100 + std::max(first.xs.back(), 12.0f), 1e-4);
  EXPECT_NEAR(wave.y0, 200 + a + 3, 1e-4);

  EXPECT_TRUE(symbol_items(std::make_shared<layout::para::ParaLayout>(), 1, true, true, 0, 0).empty());
  EXPECT_TRUE(symbol_items(nullptr, 1, true, true, 0, 0).empty());
}
