// Layouts kept from one pass to the next (body tables, headers and footers,
// the proofing index) must follow every change that shows in them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "layout/display/proof_refresh.h"
#include "layout/model.h"
#include "layout/snapshot.h"

using namespace folimo::layout;
namespace doc = folimo::doc;

namespace {

doc::Paragraph with_field(const std::string& text, const std::string& instr) {
  auto p = layout_test::para(text);
  doc::obj::Field f;
  f.instr = instr;
  EXPECT_TRUE(p.insert_object(p.text.size(), doc::InlineObject{f}, layout_test::fmt()).has_value());
  return p;
}

doc::Paragraph breaking(const std::string& text) {
  auto p = layout_test::para(text);
  p.props.pageBreakBefore = true;
  return p;
}

// The field results a laid-out paragraph shows.
std::string shown(const para::ParaLayout& pl) {
  std::string s;
  for (const auto& x : pl.shown) s += x.text;
  return s;
}

// The page and paragraph layout of the first paragraph of table block
// `block`, cell `cell` of row 0.
std::pair<size_t, const para::ParaLayout*> cell_para(const DocLayout& l, uint32_t block, uint32_t cell) {
  for (size_t p = 0; p < l.pages.size(); ++p)
    for (const auto& it : l.pages[p].items)
      if (const auto* li = std::get_if<Lines>(&it.v);
          li && li->story.is_body() && li->path.ix == std::vector<uint32_t>{block, 0, cell, 0})
        return {p, li->para.get()};
  return {0, nullptr};
}

// A body of a table between paragraphs; its first cell shows `instr`.
doc::Document with_table(const std::string& instr) {
  doc::Document d = layout_test::blank();
  d.body.clear();
  d.body.push_back(doc::para_block(layout_test::para("before")));
  auto t = doc::Table::make(1, 2, 300);
  t.rows[0].cells[0].blocks = {doc::para_block(with_field("at ", instr))};
  t.rows[0].cells[1].blocks = {doc::para_block(layout_test::para("alpha"))};
  d.body.push_back(doc::BlockRef::make(doc::Block{std::move(t)}));
  d.body.push_back(doc::para_block(breaking("after")));
  d.body.push_back(doc::para_block(breaking("last")));
  return d;
}

doc::Table& table_mut(doc::Document& d, size_t block) { return *doc::block_mut(d.body[block]).table(); }

}  // namespace

TEST(KeptLayouts, TablesFollowTheirContentAndPlace) {
  doc::Document d = with_table("PAGE");
  LayoutCache cache;
  auto l = layout_snapshot(d, cache, {});
  auto [page, pl] = cell_para(*l, 1, 0);
  ASSERT_TRUE(pl);
  EXPECT_EQ(page, 0u);
  EXPECT_EQ(shown(*pl), "1");

  // Laid out again unchanged: nothing is laid out afresh.
  cache.misses = 0;
  l = layout_snapshot(d, cache, {});
  EXPECT_EQ(cache.misses, 0u);
  ASSERT_TRUE(cell_para(*l, 1, 1).second);

  // A cell edited through its table shows the new text.
  const size_t before = cell_para(*l, 1, 1).second->text_len;
  ASSERT_TRUE(
      doc::block_mut(table_mut(d, 1).rows[0].cells[1].blocks[0]).para()->insert_text(0, "beta ", layout_test::fmt()));
  l = layout_snapshot(d, cache, {});
  ASSERT_TRUE(cell_para(*l, 1, 1).second);
  EXPECT_EQ(cell_para(*l, 1, 1).second->text_len, before + 5);

  // Moved to the next page, the table shows that page's number.
  doc::Paragraph& moved = *doc::block_mut(d.body[0]).para();
  moved.props.pageBreakBefore = true;
  moved.restamp();
  d.body.insert(d.body.begin(), doc::para_block(layout_test::para("first")));
  l = layout_snapshot(d, cache, {});
  std::tie(page, pl) = cell_para(*l, 2, 0);
  ASSERT_TRUE(pl);
  EXPECT_EQ(page, 1u);
  EXPECT_EQ(shown(*pl), "2");
}

// A table that only moves to another block index keeps its layout, and its
// items take the new index.
TEST(KeptLayouts, MovedTablesPointAtTheirNewIndex) {
  doc::Document d = with_table("TITLE");
  LayoutCache cache;
  auto l = layout_snapshot(d, cache, {});
  ASSERT_TRUE(cell_para(*l, 1, 1).second);
  for (uint32_t at : {2u, 3u}) {
    d.body.insert(d.body.begin(), doc::para_block(layout_test::para("new")));
    l = layout_snapshot(d, cache, {});
    EXPECT_FALSE(cell_para(*l, at - 1, 1).second) << at;
    ASSERT_TRUE(cell_para(*l, at, 1).second) << at;
    EXPECT_EQ(cell_para(*l, at, 1).first, 0u);
  }
}

TEST(KeptLayouts, PageCountsInTablesLayTheDocumentOutAgain) {
  doc::Document d = with_table("NUMPAGES");
  LayoutCache cache;
  auto l = layout_snapshot(d, cache, {});
  ASSERT_EQ(l->pages.size(), 3u);
  auto [page, pl] = cell_para(*l, 1, 0);
  ASSERT_TRUE(pl);
  EXPECT_EQ(shown(*pl), "3");
  // Kept across passes, the table still reports the count it shows.
  d.body.push_back(doc::para_block(breaking("more")));
  l = layout_snapshot(d, cache, {});
  ASSERT_EQ(l->pages.size(), 4u);
  EXPECT_EQ(shown(*cell_para(*l, 1, 0).second), "4");
}

TEST(KeptLayouts, HeadersAndFootersFollowPagesFormatsAndText) {
  doc::Document d = layout_test::blank();
  d.body.clear();
  for (int i = 0; i < 3; ++i) d.body.push_back(doc::para_block(i ? breaking("page") : layout_test::para("page")));
  uint32_t header = d.add_part(doc::PartKind::header, {doc::para_block(layout_test::para("head"))});
  uint32_t footer = d.add_part(doc::PartKind::footer, {doc::para_block(with_field("page ", "PAGE"))});
  d.lastSection.headers.default_ = header;
  d.lastSection.footers.default_ = footer;
  auto footers = [](const DocLayout& l) {
    std::vector<std::string> out;
    for (const auto& p : l.pages)
      for (const auto& it : p.footer_items)
        if (const auto* li = std::get_if<Lines>(&it.v)) out.push_back(shown(*li->para));
    return out;
  };
  LayoutCache cache;
  auto l = layout_snapshot(d, cache, {});
  EXPECT_EQ(footers(*l), (std::vector<std::string>{"1", "2", "3"}));
  // The section's page number format changes what the footers show.
  d.lastSection.pageNumFormat = doc::NumFormat::lowerRoman;
  l = layout_snapshot(d, cache, {});
  EXPECT_EQ(footers(*l), (std::vector<std::string>{"i", "ii", "iii"}));
  // A header edited shows its new text on every page.
  const size_t before = std::get<Lines>(l->pages[0].header_items.at(0).v).para->text_len;
  ASSERT_TRUE(doc::block_mut(d.parts.at(header).blocks[0]).para()->insert_text(0, "new ", layout_test::fmt()));
  l = layout_snapshot(d, cache, {});
  for (const auto& p : l->pages) EXPECT_EQ(std::get<Lines>(p.header_items.at(0).v).para->text_len, before + 4);
}

// PAGE fields in the body follow their section's number format as headers
// and footers do.
TEST(KeptLayouts, BodyPageFieldsUseTheSectionFormat) {
  doc::Document d = layout_test::blank();
  d.body.clear();
  d.body.push_back(doc::para_block(layout_test::para("first")));
  d.body.push_back(doc::para_block(breaking("second")));
  auto p = with_field("on page ", "PAGE");
  p.props.pageBreakBefore = true;
  d.body.push_back(doc::para_block(std::move(p)));
  d.lastSection.pageNumFormat = doc::NumFormat::lowerRoman;
  LayoutCache cache;
  auto l = layout_snapshot(d, cache, {});
  ASSERT_EQ(l->pages.size(), 3u);
  const auto* shown_lines = std::get_if<Lines>(&l->pages[2].items.back().v);
  ASSERT_TRUE(shown_lines);
  EXPECT_EQ(shown(*shown_lines->para), "iii");
}

// With nothing waiting for proofing answers, a layout leaves the proofing
// locations unindexed; a change of proofing settings indexes them and
// queues every shown paragraph.
TEST(KeptLayouts, ProofingLocationsAreIndexedWhenNeeded) {
  doc::Document d = with_table("PAGE");
  LayoutCache cache;
  LayoutOptions o;
  auto l = layout_snapshot(d, cache, o);
  EXPECT_TRUE(cache.proof.needs_index);
  EXPECT_TRUE(cache.proof.queue.empty());
  o.spell_check = true;
  proof_refresh::policy_check(cache, o);
  EXPECT_FALSE(cache.proof.needs_index);
  // Three paragraphs of the body and two cells.
  EXPECT_EQ(cache.proof.queue.size(), 5u);
  EXPECT_EQ(cache.proof.page_keys.size(), l->pages.size());
}
