// Notes, table rows, floats, text boxes and balanced columns placed by the
// page builder, on small pages built in code.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixture.h"
#include "layout/balance.h"
#include "layout/box.h"
#include "layout/builder.h"
#include "layout/floats.h"
#include "layout/model.h"
#include "layout/notes.h"
#include "layout/place_table.h"
#include "layout/snapshot.h"
#include "layout/textbox.h"
#include "layout/wrap.h"

namespace {

using namespace folimo;
using namespace folimo::layout;

std::string words(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += i ? " word" : "word";
  return s;
}

doc::Document small_doc(float page_h = 300) {
  doc::Document d = layout_test::blank();
  d.lastSection.pageW = 300;
  d.lastSection.pageH = page_h;
  d.lastSection.marginLeft = d.lastSection.marginRight = 36;
  d.lastSection.marginTop = d.lastSection.marginBottom = 36;
  d.lastSection.gutter = 0;
  return d;
}

// A pass context and a builder on the first page of the document's last section.
struct Flow {
  doc::Document doc;
  LayoutCache cache;
  LayoutOptions opts;
  Ctx ctx;
  PageBuilder b;

  explicit Flow(doc::Document d) : doc(std::move(d)) {
    ctx.doc = &doc;
    ctx.cache = &cache;
    ctx.options = &opts;
    b.section = &doc.lastSection;
    b.new_page(0, doc.lastSection.marginTop);
  }
  NoteBox note(uint32_t part) {
    auto box = layout_box(ctx, doc::StoryRef::part(part), doc.parts.at(part).blocks, {}, b.text_width(), nullptr, 0,
                          FloatFrame::none());
    return NoteBox{std::move(box.items), part, box.height, false};
  }
  // A footnote referenced on the page: the body's bottom limit rises by it.
  void add_note(uint32_t part) {
    float before = b.notes_allowance();
    b.page_notes.push_back(note(part));
    b.bottom -= b.notes_allowance() - before;
  }
};

template <class T>
std::vector<const T*> all_of(const std::vector<Placed>& items) {
  std::vector<const T*> out;
  for (const auto& it : items)
    if (const auto* x = std::get_if<T>(&it.v)) out.push_back(x);
  return out;
}

TEST(Notes, CutsAndSplitKeepLinesWhole) {
  auto d = small_doc();
  doc::Blocks blocks{doc::para_block(layout_test::para(words(40))), doc::para_block(layout_test::para(words(3)))};
  uint32_t id = d.add_part(doc::PartKind::footnote, blocks);
  Flow f(std::move(d));
  NoteBox n = f.note(id);
  auto cuts = n.cuts();
  ASSERT_GE(cuts.size(), 3u);
  EXPECT_LT(cuts.back(), n.height);  // the last line's bottom is no cut
  for (size_t i = 1; i < cuts.size(); ++i) EXPECT_GT(cuts[i], cuts[i - 1]);
  const float total = n.height;
  auto [a, rest] = std::move(n).split(cuts[1]);
  EXPECT_FLOAT_EQ(a.height, cuts[1]);
  EXPECT_TRUE(rest.continued);
  EXPECT_FALSE(a.continued);
  auto la = all_of<Lines>(a.items), lr = all_of<Lines>(rest.items);
  ASSERT_EQ(la.size(), 1u);
  ASSERT_FALSE(lr.empty());
  EXPECT_EQ(la[0]->l1, 2u);
  EXPECT_EQ(lr[0]->l0, 2u);
  EXPECT_NEAR(lr[0]->y, 0, 1e-3);  // the remainder starts at its own top
  EXPECT_NEAR(rest.height, total - cuts[1], 1e-3);
}

TEST(Notes, SplitNoteContinuesOnNextPage) {
  auto d = small_doc();
  uint32_t id = d.add_part(doc::PartKind::footnote, {doc::para_block(layout_test::para(words(250)))});
  Flow f(std::move(d));
  const size_t lines = all_of<Lines>(f.note(id).items).front()->l1;
  f.add_note(id);
  ASSERT_GT(f.b.page_notes[0].height, 228);  // taller than the body
  f.b.new_page(1, 36);
  ASSERT_EQ(f.b.pages.size(), 2u);
  // Page 1: the 144 pt separator, then the first part at the top of the area.
  const auto& p0 = f.b.pages[0].items;
  auto rules = all_of<Rule>(p0);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_FLOAT_EQ(rules[0]->x1 - rules[0]->x0, 144);
  EXPECT_FLOAT_EQ(rules[0]->y0, 36 + 6);
  auto first = all_of<Lines>(p0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_FLOAT_EQ(first[0]->y, 48);
  EXPECT_LT(first[0]->l1, lines);
  // The remainder waits as a continued note and opens the next page's notes.
  ASSERT_EQ(f.b.page_notes.size(), 1u);
  EXPECT_TRUE(f.b.page_notes[0].continued);
  EXPECT_LT(f.b.bottom, f.b.body_bottom);
  f.b.flush_notes();
  const auto& p1 = f.b.pages[1].items;
  auto rules1 = all_of<Rule>(p1);
  ASSERT_FALSE(rules1.empty());
  EXPECT_FLOAT_EQ(rules1[0]->x1 - rules1[0]->x0, 228);  // continuation: the text width
  auto second = all_of<Lines>(p1);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second[0]->l0, first[0]->l1);
}

TEST(Notes, NoteThatCannotSplitMovesWholeUnlessFirst) {
  auto d = small_doc();
  uint32_t big = d.add_part(doc::PartKind::footnote, {doc::para_block(layout_test::para(words(100)))});
  uint32_t one = d.add_part(doc::PartKind::footnote, {doc::para_block(layout_test::para("x", 200))});
  Flow f(std::move(d));
  // A one-line note taller than the room after the first note: carried whole,
  // and not marked continued.
  f.add_note(big);
  f.add_note(one);
  f.b.flush_notes();
  ASSERT_EQ(f.b.carried_notes.size(), 1u);
  EXPECT_EQ(f.b.carried_notes[0].part, one);
  EXPECT_FALSE(f.b.carried_notes[0].continued);
}

TEST(Notes, EndnotesFillColumnsBeforeNewPage) {
  auto d = small_doc();
  d.lastSection.columns.count = 2;
  d.lastSection.columns.space = 12;
  std::vector<uint32_t> ids;
  for (int i = 0; i < 12; ++i)
    ids.push_back(d.add_part(doc::PartKind::endnote, {doc::para_block(layout_test::para(words(12)))}));
  Flow f(std::move(d));
  ASSERT_EQ(f.b.columns.size(), 2u);
  place_endnotes(f.ctx, f.b, ids, 0);
  auto lines = all_of<Lines>(f.b.pages[0].items);
  ASSERT_FALSE(lines.empty());
  const float col2 = 36 + f.b.columns[1].first;
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](auto* l) { return l->x == col2; }));
  EXPECT_FLOAT_EQ(lines.front()->x, 36);
  // The separator rule comes first, 12 below the cursor, 144 long.
  auto rules = all_of<Rule>(f.b.pages[0].items);
  ASSERT_FALSE(rules.empty());
  EXPECT_FLOAT_EQ(rules[0]->y0, 48);
  EXPECT_FLOAT_EQ(rules[0]->x1 - rules[0]->x0, 144);
}

// A paragraph of text followed by a reference to footnote `id`.
doc::Paragraph with_note(std::string_view text, uint32_t id) {
  doc::Paragraph p = layout_test::para(text);
  p.text += doc::kAnchor;
  p.objects.push_back(doc::InlineObject{doc::obj::NoteRef{doc::NoteKind::footnote, id, ""}});
  p.runs.push_back({doc::kAnchorLen, layout_test::fmt()});
  return p;
}

doc::Table rows_table(size_t rows, size_t headers) {
  auto t = doc::Table::make(rows, 2, 200);
  for (size_t r = 0; r < rows; ++r) {
    t.rows[r].props.header = r < headers;
    for (auto& c : t.rows[r].cells) c.blocks = {doc::para_block(layout_test::para("row " + std::to_string(r)))};
  }
  return t;
}

TEST(TablePlacement, HeaderRowsRepeatOnEveryPage) {
  Flow f(small_doc());
  auto t = rows_table(40, 2);
  place_table(f.ctx, f.b, t, 0, 36);
  ASSERT_GE(f.b.pages.size(), 2u);
  for (size_t p = 1; p < f.b.pages.size(); ++p) {
    auto cells = all_of<Cell>(f.b.pages[p].items);
    ASSERT_GE(cells.size(), 4u);
    EXPECT_EQ(cells[0]->row, 0u) << "page " << p;
    EXPECT_EQ(cells[2]->row, 1u) << "page " << p;
    EXPECT_NEAR(cells[0]->rect.y, 36, 1e-3);
    EXPECT_GT(cells[4]->row, 1u);
  }
  // Every body row is placed exactly once.
  size_t body = 0;
  for (const auto& pg : f.b.pages)
    for (auto* c : all_of<Cell>(pg.items)) body += c->row >= 2 ? 1 : 0;
  EXPECT_EQ(body, 38u * 2);
}

// A vertically merged cell cut by a page break between rows keeps its
// bottom border at the page foot and gets its top border on the next page.
TEST(TablePlacement, MergedCellIsClosedAtThePageBreak) {
  Flow f(small_doc());
  auto t = rows_table(40, 0);
  doc::Border line{doc::BorderStyle::single, 1, std::nullopt, 0};
  t.props.borders = doc::Borders{line, line, line, line, line, line};
  t.rows[0].cells[0].props.vmerge = doc::VMerge::restart;
  for (size_t r = 1; r < t.rows.size(); ++r) {
    t.rows[r].cells[0].props.vmerge = doc::VMerge::continue_;
    t.rows[r].cells[0].blocks = {doc::para_block(layout_test::para(""))};
  }
  place_table(f.ctx, f.b, t, 0, 36);
  ASSERT_GE(f.b.pages.size(), 2u);
  // Horizontal rules across the merged (first) column, per page.
  auto across_first = [&](const Page& pg) {
    std::vector<float> ys;
    float x0 = 1e9f;
    for (auto* c : all_of<Cell>(pg.items)) x0 = std::min(x0, c->rect.x);
    for (auto* r : all_of<Rule>(pg.items))
      if (r->y0 == r->y1 && r->x0 < x0 + 10) ys.push_back(r->y0);
    std::sort(ys.begin(), ys.end());
    return ys;
  };
  for (size_t p = 0; p < f.b.pages.size(); ++p) {
    auto ys = across_first(f.b.pages[p]);
    ASSERT_EQ(ys.size(), 2u) << "page " << p;  // its top and its bottom on this page
    float last_bottom = 0;                     // of the cells beside the merged one
    for (auto* c : all_of<Cell>(f.b.pages[p].items))
      if (c->cell == 1) last_bottom = std::max(last_bottom, c->rect.y + c->rect.h);
    EXPECT_NEAR(ys[1], last_bottom, 1.5f) << "page " << p;
  }
}

TEST(TablePlacement, HeadersAreNotLeftAloneAtTheFoot) {
  Flow f(small_doc());
  auto t = rows_table(3, 1);
  f.b.y = f.b.bottom - 22;  // room for the header row only
  place_table(f.ctx, f.b, t, 0, 36);
  ASSERT_EQ(f.b.pages.size(), 2u);
  EXPECT_TRUE(all_of<Cell>(f.b.pages[0].items).empty());
  EXPECT_EQ(all_of<Cell>(f.b.pages[1].items).front()->row, 0u);
}

TEST(TablePlacement, RowsThatMayNotBreakMoveWhole) {
  Flow f(small_doc());
  auto t = rows_table(1, 0);
  t.rows[0].cells[0].blocks = {doc::para_block(layout_test::para(words(60)))};
  t.rows[0].props.cantSplit = true;
  f.b.y = f.b.bottom - 40;
  place_table(f.ctx, f.b, t, 0, 36);
  ASSERT_EQ(f.b.pages.size(), 2u);
  EXPECT_TRUE(all_of<Cell>(f.b.pages[0].items).empty());
  // Without cantSplit the row splits across the pages.
  Flow g(small_doc());
  t.rows[0].props.cantSplit = false;
  g.b.y = g.b.bottom - 40;
  place_table(g.ctx, g.b, t, 0, 36);
  ASSERT_EQ(g.b.pages.size(), 2u);
  EXPECT_FALSE(all_of<Lines>(g.b.pages[0].items).empty());
}

TEST(TablePlacement, AtLeastRowMovesWholeWhenAnEmptyPageHoldsIt) {
  Flow f(small_doc());
  auto t = rows_table(1, 0);
  t.rows[0].props.heightRule = doc::HeightRule::atLeast;
  t.rows[0].props.height = 100;
  f.b.y = f.b.bottom - 60;
  place_table(f.ctx, f.b, t, 0, 36);
  ASSERT_EQ(f.b.pages.size(), 2u);
  EXPECT_TRUE(all_of<Cell>(f.b.pages[0].items).empty());
  auto cells = all_of<Cell>(f.b.pages[1].items);
  ASSERT_FALSE(cells.empty());
  EXPECT_NEAR(cells[0]->rect.y, 36, 1e-3);
}

TEST(TablePlacement, FloatingTableAtPageBottomAndTextWrapsAround) {
  Flow f(small_doc());
  auto t = rows_table(2, 0);
  doc::TableFloat tf;
  tf.vRel = doc::Anchor::page;
  tf.vAlign = doc::FloatAlign::end;
  tf.hRel = doc::Anchor::margin;
  tf.dist = {4, 4, 4, 4};
  t.props.float_ = tf;
  const float y0 = f.b.y;
  place_table(f.ctx, f.b, t, 0, 36);
  EXPECT_FLOAT_EQ(f.b.y, y0);  // the cursor does not move
  ASSERT_EQ(f.b.float_tables.size(), 1u);
  const Rect r = f.b.float_tables[0];
  EXPECT_NEAR(r.y + r.h, 300, 1e-3);
  ASSERT_EQ(f.b.exclusions.size(), 1u);
  EXPECT_FLOAT_EQ(f.b.exclusions[0].rect.y, r.y - 4);
  // A second table at the same place moves clear of the first.
  place_table(f.ctx, f.b, t, 1, 36);
  ASSERT_EQ(f.b.float_tables.size(), 2u);
  EXPECT_NE(f.b.float_tables[1].y, r.y);
}

doc::InlineObject image(float w, float h, doc::Wrap wrap = doc::Wrap::square) {
  doc::obj::Image im;
  im.media = "m";
  im.w = w;
  im.h = h;
  im.float_.wrap = wrap;
  return doc::InlineObject{im};
}

TEST(Floats, NestedGroupsAndChartsArePlaced) {
  doc::obj::Group inner;
  inner.w = inner.h = 20;
  inner.children.push_back({0, 0, image(20, 20)});
  doc::obj::Group outer;
  outer.w = outer.h = 100;
  outer.float_.wrap = doc::Wrap::square;
  outer.children.push_back({0, 0, image(10, 10)});
  outer.children.push_back({50, 50, doc::InlineObject{inner}});
  doc::obj::Graphic chart;
  chart.w = chart.h = 30;
  chart.graphic = base::Shared<doc::Graphic>(doc::Graphic{});
  outer.children.push_back({60, 0, doc::InlineObject{chart}});
  auto items = float_items(doc::InlineObject{outer}, Rect{10, 10, 100, 100}, std::nullopt, doc::StoryRef::body(),
                           doc::Path{0}, 0);
  auto images = all_of<Image>(items);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_FLOAT_EQ(images[1]->rect.x, 60);  // the nested group's member
  EXPECT_EQ(all_of<Graphic>(items).size(), 1u);

  // An inline group: its chart is placed beside its frame.
  Flow f(small_doc());
  doc::Paragraph p = layout_test::para("a");
  outer.float_.wrap = doc::Wrap::inline_;
  p.text += doc::kAnchor;
  p.objects.push_back(doc::InlineObject{outer});
  p.runs.push_back({doc::kAnchorLen, layout_test::fmt()});
  auto layout = f.ctx.para_labelled(p, nullptr, {}, std::nullopt, 228);
  auto placed = place_objects(f.ctx, doc::StoryRef::body(), doc::Path{0}, 36, 36, p, *layout, 0, layout->lines.size(),
                              AnchorFrame{36, 228, 36, FloatFrame::none()}, {}, 0);
  EXPECT_EQ(all_of<Graphic>(placed.front).size(), 1u);
  auto objects = all_of<Object>(placed.front);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->wrap, doc::Wrap::inline_);
}

TEST(Floats, WrapTypesRegisterExclusions) {
  struct Case {
    doc::Wrap wrap;
    size_t exclusions;
  };
  for (auto c : {Case{doc::Wrap::square, 1}, Case{doc::Wrap::topAndBottom, 1}, Case{doc::Wrap::behindText, 0},
                 Case{doc::Wrap::inFrontOfText, 0}}) {
    Flow f(small_doc());
    doc::Paragraph p = layout_test::para(words(30));
    p.text += doc::kAnchor;
    p.objects.push_back(image(80, 60, c.wrap));
    p.runs.push_back({doc::kAnchorLen, layout_test::fmt()});
    auto a = anchor_floats(f.ctx, f.b, p, 0, std::nullopt, 36, 0);
    EXPECT_EQ(f.b.exclusions.size(), c.exclusions);
    ASSERT_EQ(a.rects.size(), 1u);
    EXPECT_FLOAT_EQ(a.rects.at(0).y, 36);
    auto placed = place_objects(f.ctx, doc::StoryRef::body(), doc::Path{0}, 36, 36, p, *a.layout, 0,
                                a.layout->lines.size(), AnchorFrame{36, 228, 36, FloatFrame::none()}, a.rects, 0);
    EXPECT_EQ(all_of<Image>(placed.behind).size(), c.wrap == doc::Wrap::behindText ? 1u : 0u);
    if (c.wrap == doc::Wrap::square) {
      EXPECT_LE(a.layout->lines[0].right - a.layout->lines[0].left, 228 - 80 + 0.5f);
    }
  }
}

TEST(Floats, FrameSizeFromItsLines) {
  Flow f(small_doc());
  auto pl = f.ctx.para_labelled(layout_test::para("abc def"), nullptr, {}, std::nullopt, 228);
  doc::TextFrame fr;
  EXPECT_NEAR(frame_width(fr, *pl), layout_test::width_of("abc def"), 0.5f);
  fr.w = 5000;
  EXPECT_FLOAT_EQ(frame_width(fr, *pl), 1584);
  fr.h = 1;
  EXPECT_FLOAT_EQ(frame_height(fr, *pl), pl->height);  // at least the text
  fr.hExact = true;
  EXPECT_FLOAT_EQ(frame_height(fr, *pl), 1);
}

TEST(Floats, FitBoxKeepsWhatFitsAndTheFirstLine) {
  Flow f(small_doc());
  auto pl = f.ctx.para_labelled(layout_test::para(words(40)), nullptr, {}, std::nullopt, 100);
  ASSERT_GT(pl->lines.size(), 4u);
  const float lh = pl->lines[1].top - pl->lines[0].top;
  Image im;
  im.rect = Rect{0, 60, 10, 10};
  std::vector<Placed> items{Placed{Fill{Rect{0, 0, 50, 100}, {}}}, Placed{Lines{{}, {}, pl, 0, pl->lines.size(), 0, 0}},
                            Placed{im}, Placed{Lines{{}, {}, pl, 0, 2, 0, 30}}};
  auto out = fit_box(items, lh * 2);
  auto lines = all_of<Lines>(out);
  ASSERT_EQ(lines.size(), 1u);  // the later lines item passes the limit
  EXPECT_EQ(lines[0]->l1, 2u);
  EXPECT_FLOAT_EQ(all_of<Fill>(out)[0]->rect.h, lh * 2 + 0.5f);
  EXPECT_TRUE(all_of<Image>(out).empty());
  // An over-full box still shows its first line.
  out = fit_box(items, 1);
  ASSERT_EQ(all_of<Lines>(out).size(), 1u);
  EXPECT_EQ(all_of<Lines>(out)[0]->l1, 1u);
}

TEST(TextBoxes, LinkedBoxesPassTextOn) {
  auto d = small_doc();
  uint32_t ia = d.add_part(doc::PartKind::textBox, {doc::para_block(layout_test::para(words(30)))});
  uint32_t ib = d.add_part(doc::PartKind::textBox, {doc::para_block(layout_test::para(""))});
  uint32_t ic = d.add_part(doc::PartKind::textBox, {doc::para_block(layout_test::para(""))});
  d.parts[ia].body.next = ib;
  d.parts[ib].body.next = ic;
  doc::Paragraph p = layout_test::para("x");
  for (uint32_t id : {ia, ib, ic}) {
    doc::obj::Shape s;
    s.w = 120;
    s.h = id == ic ? 200 : 50;
    s.story = id;
    p.text += doc::kAnchor;
    p.objects.push_back(doc::InlineObject{s});
    p.runs.push_back({doc::kAnchorLen, layout_test::fmt()});
  }
  d.body = {doc::para_block(p)};
  Flow f(std::move(d));
  EXPECT_EQ(textbox::shown_story(f.ctx, ic), ia);
  auto first = textbox::box_items(f.ctx, ia, Rect{0, 0, 120, 50}, 0);
  auto second = textbox::box_items(f.ctx, ib, Rect{0, 100, 120, 50}, 0);
  auto third = textbox::box_items(f.ctx, ic, Rect{0, 200, 120, 200}, 0);
  auto l1 = all_of<Lines>(first), l2 = all_of<Lines>(second), l3 = all_of<Lines>(third);
  ASSERT_EQ(l1.size(), 1u);
  ASSERT_EQ(l2.size(), 1u);
  EXPECT_EQ(l2[0]->l0, l1[0]->l1);  // the second box starts where the first stopped
  EXPECT_NEAR(l2[0]->y, 100 + 3.6f, 1e-3);
  EXPECT_NEAR(l1[0]->x, 7.2f, 1e-3);
  if (!l3.empty()) {
    EXPECT_EQ(l3[0]->l0, l2[0]->l1);
  }
  EXPECT_EQ(f.ctx.chain_items.size(), 1u);
  // A box whose story shows itself again is refused by the box budget.
  f.ctx.boxes.enter(ia);
  f.ctx.chain_items.clear();
  EXPECT_TRUE(textbox::box_items(f.ctx, ia, Rect{0, 0, 120, 50}, 0).empty());
}

TEST(TextBoxes, TurnedAndStackedBoxes) {
  auto d = small_doc();
  uint32_t id = d.add_part(doc::PartKind::textBox, {doc::para_block(layout_test::para("abc def"))});
  d.parts[id].body.vert = doc::TextVert::vert;
  d.parts[id].body.anchor = doc::VAlign::center;
  Flow f(std::move(d));
  auto items = textbox::box_items(f.ctx, id, Rect{100, 50, 60, 200}, 0);
  auto lines = all_of<Lines>(items);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->turn, doc::TextDirection::down);
  // Turned down, the first line stands at the right edge less the inset and
  // the centring offset, and runs down from the top inset.
  auto tb = items[0].turned_bounds();
  ASSERT_TRUE(tb);
  EXPECT_NEAR(tb->y, 50 + 3.6f, 1e-3);
  float s = (60 - 14.4f - tb->w) * 0.5f;
  EXPECT_NEAR(tb->x + tb->w, 160 - 7.2f - s, 1e-3);
  // Stacked: one character a line, whatever the width.
  f.doc.parts[id].body.vert = doc::TextVert::stacked;
  f.doc.parts[id].body.anchor = doc::VAlign::top;
  items = textbox::box_items(f.ctx, id, Rect{0, 0, 300, 300}, 0);
  lines = all_of<Lines>(items);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GE(lines[0]->l1 - lines[0]->l0, 6u);
}

TEST(Notes, TableRowsBringTheirFootnotesOnce) {
  auto d = small_doc();
  uint32_t id = d.add_part(doc::PartKind::footnote, {doc::para_block(layout_test::para(words(5)))});
  Flow f(std::move(d));
  auto t = rows_table(30, 1);
  t.rows[0].cells[0].blocks = {doc::para_block(with_note("head", id))};
  t.rows[3].cells[1].blocks = {doc::para_block(with_note("body", id))};
  place_table(f.ctx, f.b, t, 0, 36);
  f.b.flush_notes();
  size_t pages_with_note = 0;
  for (const auto& pg : f.b.pages)
    for (auto* l : all_of<Lines>(pg.items))
      if (l->story == doc::StoryRef::part(id)) ++pages_with_note;
  // The header's reference counts on the first page only; the row's is the
  // same note, so it is not added twice.
  EXPECT_EQ(pages_with_note, 1u);
  ASSERT_GE(f.b.pages.size(), 2u);
}

TEST(Notes, BeneathTextStartsUnderTheLastLine) {
  auto d = small_doc();
  uint32_t id = d.add_part(doc::PartKind::footnote, {doc::para_block(layout_test::para("note"))});
  Flow f(std::move(d));
  auto pl = f.ctx.para_labelled(layout_test::para("body"), nullptr, {}, std::nullopt, 228);
  push_para(f.b.pages[0].items, doc::StoryRef::body(), doc::Path{0}, pl, 36, 36, 228, 0, 1);
  const float text_bottom = 36 + pl->lines[0].height;
  f.add_note(id);
  f.b.page_notes_beneath = true;
  f.b.flush_notes();
  auto rules = all_of<Rule>(f.b.pages[0].items);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_NEAR(rules[0]->y0, text_bottom + 6, 1e-3);
}

TEST(Balance, TwoColumnsEndNearTheSameHeight) {
  auto d = small_doc(600);
  d.lastSection.columns.count = 2;
  d.lastSection.columns.space = 12;
  d.body = {doc::BlockRef(doc::Block{rows_table(12, 0)})};
  Flow f(std::move(d));
  Snap snap = Snap::take(f.b, f.ctx);
  BlockPlacer place = [](Ctx& ctx, PageBuilder& b, size_t k, float top) {
    place_table(ctx, b, *ctx.doc->body[k]->table(), k, top);
  };
  place(f.ctx, f.b, 0, 36);
  ASSERT_EQ(f.b.pages.size(), 1u);
  const float used = f.b.max_y - f.b.top;
  balance_columns(f.ctx, f.b, snap, 0, 1, 36, place);
  ASSERT_EQ(f.b.pages.size(), 1u);
  auto cells = all_of<Cell>(f.b.pages[0].items);
  ASSERT_EQ(cells.size(), 24u);
  float bottom0 = 0, bottom1 = 0;
  for (auto* c : cells) {
    float& b = c->rect.x < 36 + f.b.columns[1].first ? bottom0 : bottom1;
    b = std::max(b, c->rect.y + c->rect.h);
  }
  EXPECT_GT(bottom1, 0);
  EXPECT_LT(bottom0 - 36, used * 0.6f);
  EXPECT_NEAR(bottom0, bottom1, 30);
}

std::shared_ptr<const DocLayout> lay_out(const doc::Document& d) {
  LayoutCache cache;
  LayoutOptions o;
  return layout_snapshot(d, cache, o);
}

TEST(ThroughThePass, FootnoteSplitAtFootAndContinued) {
  auto d = small_doc();
  uint32_t id = d.add_part(doc::PartKind::footnote, {doc::para_block(layout_test::para(words(250)))});
  d.body = {doc::para_block(with_note("Body", id)), doc::para_block(layout_test::para(words(10)))};
  auto l = lay_out(d);
  ASSERT_GE(l->pages.size(), 2u);
  auto note_lines = [&](size_t page) {
    std::vector<const Lines*> out;
    for (auto* x : all_of<Lines>(l->pages[page].items))
      if (x->story == doc::StoryRef::part(id)) out.push_back(x);
    return out;
  };
  auto first = note_lines(0), rest = note_lines(1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest[0]->l0, first[0]->l1);
  // The note area sits below the referencing line and ends at the body bottom.
  auto body = all_of<Lines>(l->pages[0].items);
  EXPECT_TRUE(body.front()->story.is_body());
  EXPECT_GT(first[0]->y, body.front()->y);
  auto rules = all_of<Rule>(l->pages[1].items);
  ASSERT_FALSE(rules.empty());
  EXPECT_FLOAT_EQ(rules[0]->x1 - rules[0]->x0, 228);
}

TEST(ThroughThePass, ContinuousSectionBalancesColumnsAbove) {
  auto d = small_doc(600);
  doc::SectionProps two = d.lastSection;
  two.columns.count = 2;
  two.columns.space = 12;
  d.body.clear();
  for (int i = 0; i < 20; ++i) d.body.push_back(doc::para_block(layout_test::para("line " + std::to_string(i))));
  doc::Paragraph end = layout_test::para("last");
  end.section = two;
  d.body.push_back(doc::para_block(end));
  d.body.push_back(doc::para_block(layout_test::para("after")));
  d.lastSection.start = doc::SectionStart::continuous;
  auto l = lay_out(d);
  ASSERT_EQ(l->pages.size(), 1u);
  float split = 36 + (228 - 12) / 2.0f;
  float bottom0 = 0, bottom1 = 0, after = 0;
  for (auto* x : all_of<Lines>(l->pages[0].items)) {
    auto [t, b] = v_span(Placed{*x});
    if (x->path == doc::Path{21}) {
      after = t;
      continue;
    }
    float& col = x->x < split ? bottom0 : bottom1;
    col = std::max(col, b);
  }
  EXPECT_GT(bottom1, 36);
  EXPECT_NEAR(bottom0, bottom1, 15);
  EXPECT_GE(after, std::max(bottom0, bottom1) - 0.01f);
}

}  // namespace
