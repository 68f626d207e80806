// Page layout of documents built in code: where the body's lines land.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "fixture.h"
#include "layout/snapshot.h"

using namespace folimo::layout;
namespace doc = folimo::doc;

namespace {

// The height of one line of body text.
float line_height() {
  static const float h = [] {
    auto pl = folimo::layout::para::layout_para(layout_test::para("x\ny"), layout_test::env(400));
    return pl.lines[1].top - pl.lines[0].top;
  }();
  return h;
}

// A paragraph of `n` one-word lines.
doc::Paragraph lines(size_t n, std::string word = "line") {
  std::string t;
  for (size_t i = 0; i < n; ++i) t += (i ? "\n" : "") + word + std::to_string(i);
  return layout_test::para(t);
}

// A section whose body holds exactly `rows` lines.
doc::SectionProps page_of(size_t rows) {
  doc::SectionProps s;
  s.pageW = 300;
  s.marginTop = s.marginBottom = 20;
  s.marginLeft = s.marginRight = 20;
  s.pageH = 40 + float(rows) * line_height() + 0.005f;
  return s;
}

struct Built {
  doc::Document d = layout_test::blank();
  Built(size_t rows) {
    d.body.clear();
    d.lastSection = page_of(rows);
  }
  Built& add(doc::Paragraph p) {
    d.body.push_back(doc::para_block(std::move(p)));
    return *this;
  }
};

// Per page, the body's Lines items as (block, l0, l1).
using Spans = std::vector<std::vector<std::tuple<uint32_t, size_t, size_t>>>;
Spans spans(const DocLayout& l) {
  Spans out;
  for (const auto& p : l.pages) {
    out.emplace_back();
    for (const auto& it : p.items)
      if (const auto* li = std::get_if<Lines>(&it.v); li && li->story.is_body() && li->path.size() == 1)
        out.back().emplace_back(li->path.ix[0], li->l0, li->l1);
  }
  return out;
}

std::shared_ptr<const DocLayout> lay(const doc::Document& d, LayoutCache& cache, LayoutOptions o = {}) {
  return layout_snapshot(d, cache, o);
}

}  // namespace

TEST(PageFlow, WidowsOrphansAndKeeps) {
  struct Case {
    const char* name;
    std::vector<size_t> paras;  // lines per paragraph
    bool widow = true;
    bool keep_next_first = false;
    Spans expected;
  };
  const Case cases[] = {
      {"three lines with room for two move whole", {8, 3}, true, false, {{{0, 0, 8}}, {{1, 0, 3}}}},
      {"four lines with room for three split two and two", {7, 4}, true, false, {{{0, 0, 7}, {1, 0, 2}}, {{1, 2, 4}}}},
      {"two lines with room for one move whole", {9, 2}, true, false, {{{0, 0, 9}}, {{1, 0, 2}}}},
      {"without widow control one line stays", {9, 2}, false, false, {{{0, 0, 9}, {1, 0, 1}}, {{1, 1, 2}}}},
      {"a widow pulls a line over", {6, 5}, true, false, {{{0, 0, 6}, {1, 0, 3}}, {{1, 3, 5}}}},
      {"keep with next moves the heading", {8, 1, 3}, true, true, {{{0, 0, 8}}, {{1, 0, 1}, {2, 0, 3}}}},
      {"keep with next needs only two lines", {7, 1, 4}, true, true, {{{0, 0, 7}, {1, 0, 1}, {2, 0, 2}}, {{2, 2, 4}}}},
  };
  for (const auto& c : cases) {
    Built b(10);
    for (size_t i = 0; i < c.paras.size(); ++i) {
      auto p = lines(c.paras[i]);
      p.props.widowControl = c.widow;
      if (c.keep_next_first && i == 1) p.props.keepNext = true;
      b.add(std::move(p));
    }
    LayoutCache cache;
    auto l = lay(b.d, cache);
    EXPECT_EQ(spans(*l), c.expected) << c.name;
  }
}

// A heading that keeps with the next paragraph is never the last line of a
// page: its own space after counts, a three-line paragraph under widow
// control moves whole, the flag may come from the style, and a chain moves
// together unless it is taller than a page, when it breaks at the page end.
TEST(PageFlow, KeepWithNextNeverLeavesAHeadingLast) {
  struct Case {
    const char* name;
    std::vector<size_t> paras;  // lines per paragraph
    std::vector<size_t> keep;   // paragraphs that keep with the next
    float heading_after;        // space after of the kept paragraphs
    bool from_style;
  };
  const Case cases[] = {
      {"space after of the heading", {7, 1, 4}, {1}, 14, false},
      {"space after from the style", {7, 1, 4}, {1}, 14, true},
      {"three lines move whole under widow control", {7, 1, 3}, {1}, 0, false},
      {"a chain of three headings", {6, 1, 1, 1, 3}, {1, 2, 3}, 0, false},
      {"a chain longer than a page",
       {3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       0,
       false},
  };
  for (const auto& c : cases) {
    Built b(10);
    if (c.from_style) {
      doc::Style st;
      st.id = st.name = "Heading1";
      st.kind = doc::StyleKind::paragraph;
      st.para.keepNext = true;
      st.para.spaceAfter = c.heading_after;
      b.d.styles.styles.push_back(st);
    }
    for (size_t i = 0; i < c.paras.size(); ++i) {
      auto p = lines(c.paras[i], "p" + std::to_string(i) + "-");
      bool kept = std::find(c.keep.begin(), c.keep.end(), i) != c.keep.end();
      if (kept && c.from_style) {
        p.props.style = "Heading1";
      } else if (kept) {
        p.props.keepNext = true;
        p.props.spaceAfter = c.heading_after;
      }
      b.add(std::move(p));
    }
    LayoutCache cache;
    auto l = lay(b.d, cache);
    auto pages = spans(*l);
    // A chain taller than a page must break inside; its last heading still
    // goes with the text after it.
    const bool long_chain = c.keep.size() > 10;
    for (size_t pg = 0; pg + 1 < pages.size() && !long_chain; ++pg) {
      ASSERT_FALSE(pages[pg].empty()) << c.name;
      uint32_t last = std::get<0>(pages[pg].back());
      bool kept = std::find(c.keep.begin(), c.keep.end(), last) != c.keep.end();
      EXPECT_FALSE(kept) << c.name << ": page " << pg + 1 << " ends with a heading; "
                         << ::testing::PrintToString(pages);
    }
    // The chain that fits a page moves whole; the one that does not fills the first page.
    if (c.keep.size() == 3) {
      EXPECT_EQ(std::get<0>(pages[1].front()), 1u) << c.name;
    }
    if (long_chain) {
      EXPECT_GE(pages[0].size(), 5u) << c.name;
      EXPECT_LE(pages.size(), 3u) << c.name;
      auto page_of_block = [&](uint32_t block) {
        for (size_t pg = 0; pg < pages.size(); ++pg)
          for (const auto& sp : pages[pg])
            if (std::get<0>(sp) == block) return pg;
        return pages.size();
      };
      EXPECT_EQ(page_of_block(14), page_of_block(15)) << c.name;
    }
  }
}

namespace {

// A document of sections: each entry is (pages of content, start, restart);
// a section's pages are made by page breaks between one-line paragraphs.
struct Sect {
  size_t pages;
  doc::SectionStart start;
  std::optional<uint32_t> restart;
  Sect(size_t n, doc::SectionStart s = doc::SectionStart::nextPage, std::optional<uint32_t> r = std::nullopt)
      : pages(n), start(s), restart(r) {}
};

doc::Document sectioned(const std::vector<Sect>& sects, bool even_odd) {
  Built b(10);
  b.d.settings.evenOddHeaders = even_odd;
  for (size_t k = 0; k < sects.size(); ++k) {
    for (size_t i = 0; i < sects[k].pages; ++i) {
      auto p = lines(1);
      if (i > 0) p.props.pageBreakBefore = true;
      b.add(std::move(p));
    }
    auto props = page_of(10);
    props.start = sects[k].start;
    props.pageNumStart = sects[k].restart;
    if (k + 1 < sects.size())
      doc::block_mut(b.d.body.back()).para()->section = props;
    else
      b.d.lastSection = props;
  }
  return b.d;
}

std::vector<uint32_t> numbers(const DocLayout& l) {
  std::vector<uint32_t> out;
  for (const auto& p : l.pages) out.push_back(p.number);
  return out;
}

}  // namespace

TEST(PageFlow, SectionStartsAndParityPages) {
  using S = doc::SectionStart;
  struct Case {
    const char* name;
    std::vector<Sect> sects;
    bool even_odd;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"restart at 1 after 3 pages with even/odd headers", {{3}, {1, S::nextPage, 1}}, true, {1, 2, 3, 4, 1}},
      {"restart at 1 after 2 pages", {{2}, {1, S::nextPage, 1}}, true, {1, 2, 1}},
      {"no even/odd headers, no blank page", {{3}, {1, S::nextPage, 1}}, false, {1, 2, 3, 1}},
      {"odd page after 2 pages", {{2}, {1, S::oddPage}}, false, {1, 2, 3}},
      {"odd page after 3 pages", {{3}, {1, S::oddPage}}, false, {1, 2, 3, 4, 5}},
      {"odd page restarting at 2 is numbered 3", {{2}, {1, S::oddPage, 2}}, false, {1, 2, 3}},
      {"even page restarting at 1 is numbered 2", {{1}, {1, S::evenPage, 1}}, false, {1, 2}},
      {"continuous ignores its restart", {{1}, {1, S::continuous, 7}}, false, {1}},
  };
  for (const auto& c : cases) {
    auto d = sectioned(c.sects, c.even_odd);
    LayoutCache cache;
    EXPECT_EQ(numbers(*lay(d, cache)), c.expected) << c.name;
  }
}

// A continuous break whose section turns the page (or changes its size)
// starts a new page of that size; one that keeps the size stays on the page.
TEST(PageFlow, ContinuousBreakThatChangesThePageStartsAPage) {
  using S = doc::SectionStart;
  auto d = sectioned({{1}, {1, S::continuous}, {1, S::continuous}, {1, S::continuous}}, false);
  // The second section is turned; the third turns back; the fourth keeps the third's size.
  auto turn = [](doc::SectionProps& p) { std::swap(p.pageW, p.pageH); };
  turn(*doc::block_mut(d.body[1]).para()->section);
  LayoutCache cache;
  auto l = lay(d, cache);
  ASSERT_EQ(l->pages.size(), 3u);
  EXPECT_EQ(spans(*l), (Spans{{{0, 0, 1}}, {{1, 0, 1}}, {{2, 0, 1}, {3, 0, 1}}}));
  EXPECT_FLOAT_EQ(l->pages[1].w, l->pages[0].h);
  EXPECT_FLOAT_EQ(l->pages[1].h, l->pages[0].w);
  EXPECT_FLOAT_EQ(l->pages[2].w, l->pages[0].w);
}

// Consecutive paragraphs with the same borders and indents share one box with
// the between border; the borders' space and width are kept free of text.
TEST(PageFlow, ParagraphsWithTheSameBordersShareOneBox) {
  doc::Border rule{doc::BorderStyle::single, 1, std::nullopt, 4};
  doc::Borders box{rule, rule, rule, rule, doc::Border{doc::BorderStyle::single, 0.5f, std::nullopt, 2}, {}};
  Built b(40);
  for (int i = 0; i < 4; ++i) {
    auto p = lines(1);
    p.props.borders = box;
    p.props.spaceAfter = 6;
    if (i == 3) p.props.indentLeft = 10;  // another box
    b.add(std::move(p));
  }
  LayoutCache cache;
  auto l = lay(b.d, cache);
  ASSERT_EQ(l->pages.size(), 1u);
  std::vector<float> across;  // y of each horizontal rule
  std::vector<std::pair<float, float>> sides;
  std::vector<float> tops;  // the top of each paragraph's lines
  for (const auto& it : l->pages[0].items) {
    if (const auto* r = std::get_if<Rule>(&it.v)) {
      if (r->y0 == r->y1)
        across.push_back(r->y0);
      else if (r->x0 < 100)
        sides.emplace_back(r->y0, r->y1);
    } else if (const auto* li = std::get_if<Lines>(&it.v)) {
      tops.push_back(li->y);
    }
  }
  ASSERT_EQ(tops.size(), 4u);
  const float lh = line_height(), room = 5;
  // Box one: top, two between rules, bottom; box two: top and bottom.
  ASSERT_EQ(across.size(), 6u);
  EXPECT_FLOAT_EQ(tops[0], 20 + room);
  EXPECT_FLOAT_EQ(across[0], tops[0] - 4);
  EXPECT_FLOAT_EQ(tops[1], tops[0] + lh + 6 + 2.5f);
  EXPECT_FLOAT_EQ(across[1], tops[1] - 2);
  EXPECT_FLOAT_EQ(across[3], tops[2] + lh + 4);
  // The next text starts below the bottom rule's room.
  EXPECT_FLOAT_EQ(tops[3], tops[2] + lh + room + 6 + room);
  // The side rules of the shared box meet: each starts where the one above ended.
  ASSERT_EQ(sides.size(), 4u);
  EXPECT_FLOAT_EQ(sides[1].first, sides[0].second);
  EXPECT_FLOAT_EQ(sides[2].first, sides[1].second);
}

TEST(PageFlow, BreaksLeaveNoEmptyPages) {
  // A page break ending a section before a next-page section.
  Built b(10);
  b.add(layout_test::para("before\x0C"));
  auto props = page_of(10);
  doc::block_mut(b.d.body.back()).para()->section = props;
  b.add(lines(1));
  LayoutCache cache;
  auto l = lay(b.d, cache);
  EXPECT_EQ(l->pages.size(), 2u);
  // Page break before at the top of a page.
  Built c(10);
  auto p = lines(1);
  p.props.pageBreakBefore = true;
  c.add(std::move(p));
  EXPECT_EQ(lay(c.d, cache)->pages.size(), 1u);
}

TEST(PageFlow, PageCountFieldsLayOutAgain) {
  Built b(10);
  doc::Paragraph p = lines(1);
  doc::obj::Field f;
  f.instr = "NUMPAGES";
  f.result = "1";
  ASSERT_TRUE(p.insert_object(0, doc::InlineObject{f}, layout_test::fmt()));
  b.add(std::move(p));
  for (int i = 0; i < 2; ++i) {
    auto q = lines(1);
    q.props.pageBreakBefore = true;
    b.add(std::move(q));
  }
  LayoutCache cache;
  auto l = lay(b.d, cache);
  ASSERT_EQ(l->pages.size(), 3u);
  const auto& first = std::get<Lines>(l->pages[0].items[0].v);
  // The field shows the total the second pass knew.
  const Key* shown = nullptr;
  for (const auto& [k, v] : cache.paras)
    if (v.layout == first.para) shown = &k;
  ASSERT_TRUE(shown && shown->page);
  EXPECT_EQ(std::get<1>(*shown->page), 3u);
}

TEST(LayoutCache, MovedParagraphsAreReused) {
  Built b(10);
  for (int i = 0; i < 30; ++i) b.add(lines(2, "w" + std::to_string(i)));
  LayoutCache cache;
  lay(b.d, cache);
  EXPECT_EQ(cache.misses, 30u);
  // A new paragraph at the top moves every other one, and one word edited.
  b.d.body.insert(b.d.body.begin(), doc::para_block(lines(3)));
  ASSERT_TRUE(doc::block_mut(b.d.body[5]).para()->insert_text(0, "x", layout_test::fmt()));
  cache.hits = cache.misses = 0;
  auto l = lay(b.d, cache);
  EXPECT_EQ(cache.misses, 2u);
  EXPECT_EQ(l->pages.size(), 7u);
}

TEST(LayoutCache, UnusedEntriesAreEvictedPastFourTimesTheUsedKeys) {
  Built b(10);
  b.add(lines(1));
  for (size_t filler : {4000u, 5000u}) {
    LayoutCache cache;
    lay(b.d, cache);
    for (size_t i = 0; i < filler; ++i) {
      Key k;
      k.revision = 1000000 + i;
      cache.paras.emplace(k, CachedPara{});
    }
    lay(b.d, cache);
    // 4 x 1024 = 4096 entries stay; more are trimmed to the used ones.
    EXPECT_EQ(cache.paras.size(), filler <= 4096 - 1 ? filler + 1 : 1u) << filler;
  }
}

TEST(PageFinishing, HeaderChoiceAndFooterCounts) {
  Built b(10);
  for (int i = 0; i < 4; ++i) {
    auto p = lines(1);
    if (i) p.props.pageBreakBefore = true;
    b.add(std::move(p));
  }
  uint32_t header = b.d.add_part(doc::PartKind::header, {doc::para_block(layout_test::para("head"))});
  auto foot = layout_test::para("of ");
  doc::obj::Field f;
  f.instr = "NUMPAGES";
  ASSERT_TRUE(foot.insert_object(foot.text.size(), doc::InlineObject{f}, layout_test::fmt()));
  uint32_t footer = b.d.add_part(doc::PartKind::footer, {doc::para_block(std::move(foot))});
  b.d.lastSection.headers.default_ = header;
  b.d.lastSection.footers.default_ = footer;
  b.d.lastSection.titlePage = true;
  b.d.settings.evenOddHeaders = true;
  LayoutCache cache;
  // A page count shown only in the footer needs no second pass.
  auto r = layout_pass(b.d, cache, {}, {}, PageCounts{{1}, 1}, true);
  ASSERT_TRUE(std::holds_alternative<DocLayout>(r));
  const auto& pages = std::get<DocLayout>(r).pages;
  ASSERT_EQ(pages.size(), 4u);
  // No first-page header is defined: the first page shows none.
  EXPECT_FALSE(pages[0].header);
  EXPECT_EQ(pages[0].header_kind, 1);
  // No even header: even pages show the default one, as kind 2.
  EXPECT_EQ(pages[1].header, header);
  EXPECT_EQ(pages[1].header_kind, 2);
  EXPECT_EQ(pages[2].header_kind, 0);
  EXPECT_EQ(pages[3].footer, footer);
  EXPECT_FALSE(pages[3].footer_items.empty());
  // Header lines are in page coordinates, in the header zone.
  const auto& hl = std::get<Lines>(pages[1].header_items.at(0).v);
  EXPECT_FLOAT_EQ(hl.x, 20);
  EXPECT_LT(hl.y, pages[1].body.y);
}

TEST(PageFinishing, EndlessViewsMakeOnePage) {
  Built b(10);
  for (int i = 0; i < 30; ++i) b.add(lines(2));
  LayoutOptions o;
  o.view = ViewMode::plain;
  o.view_width = 400;
  o.plain_margin = 300;
  LayoutCache cache;
  auto l = lay(b.d, cache, o);
  ASSERT_EQ(l->pages.size(), 1u);
  EXPECT_GT(l->pages[0].h, 36 + 60 * line_height() - 1);
  // Side margins are at most half of the width less 72.
  EXPECT_FLOAT_EQ(l->pages[0].body.x, 164);
  Built empty(10);
  empty.add(layout_test::para(""));
  EXPECT_FLOAT_EQ(lay(empty.d, cache, o)->pages[0].h, 36 + 18 + line_height());
}
