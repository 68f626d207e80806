#include <gtest/gtest.h>

#include "doc/control_tree.h"
#include "doc/document.h"
#include "doc/numbering.h"

using namespace folimo::doc;

namespace {
const std::string A = "\xEF\xBF\xBC";

Document doc_of(std::initializer_list<const char*> paras) {
  Document d = Document::make();
  d.body.clear();
  for (auto* t : paras) d.body.push_back(para_block(Paragraph::with_text(t, {})));
  return d;
}
std::vector<std::string> body_texts(const Document& d) {
  std::vector<std::string> out;
  for (auto& b : d.body) out.push_back(b->para() ? b->para()->text : "<table>");
  return out;
}
Block table_block(size_t rows, size_t cols, std::initializer_list<const char*> texts) {
  Table t = Table::make(rows, cols, 100);
  auto it = texts.begin();
  for (auto& r : t.rows)
    for (auto& c : r.cells)
      if (it != texts.end()) c.blocks[0] = para_block(Paragraph::with_text(*it++, {}));
  return Block{t};
}
InlineObject cstart(bool block = false) {
  ContentControl c = ContentControl::make(control_kind::RichText{});
  c.block = block;
  return InlineObject{obj::ControlStart{c}};
}
InlineObject cend() { return InlineObject{obj::ControlEnd{}}; }
}  // namespace

TEST(Document, MakeAndFromText) {
  EXPECT_EQ(Document::make(), Document::make());
  EXPECT_EQ(Document::make().styles.styles.size(), 54u);
  EXPECT_EQ(body_texts(Document::from_text("")), (std::vector<std::string>{""}));
  EXPECT_EQ(body_texts(Document::from_text("a\r\nb\n")), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(body_texts(Document::from_text("x\r\r")), (std::vector<std::string>{"x"}));
}

TEST(Document, EnsureNonemptyCopiesOnWrite) {
  Document d = doc_of({});
  d.body.push_back(BlockRef(table_block(1, 2, {"a", "b"})));
  d.body[0].make_mut().table()->rows[0].cells[1].blocks.clear();
  Document snap = d;
  d.ensure_nonempty();
  EXPECT_EQ(d.body.size(), 2u);
  EXPECT_TRUE(snap.body[0]->table()->rows[0].cells[1].blocks.empty());
  EXPECT_EQ(d.body[0]->table()->rows[0].cells[1].blocks.size(), 1u);
  d.parts[1] = Part{PartKind::header, {}, {}};
  d.ensure_nonempty();
  EXPECT_EQ(d.parts[1].blocks.size(), 1u);
}

TEST(Paths, ResolutionAndErrors) {
  Document d = doc_of({"a", "b", "c"});
  EXPECT_FALSE(d.para(StoryRef::body(), Path{1, 0}));
  auto e = d.para_mut(StoryRef::body(), Path{1, 0});
  EXPECT_EQ(e.error().message(), "no paragraph at 1/0");
  EXPECT_EQ(d.para_mut(StoryRef::part(99), Path{0}).error().message(), "no story Part(99)");
  EXPECT_EQ(d.para_mut(StoryRef::body(), Path{5}).error().message(), "no paragraph at 5");
  EXPECT_EQ(d.para(StoryRef::body(), Path{})->text, "a");
  d.body.insert(d.body.begin() + 1, BlockRef(table_block(1, 2, {"x", "y"})));
  EXPECT_EQ(d.para(StoryRef::body(), Path{1, 0, 1, 0})->text, "y");
  auto paths = d.para_paths(StoryRef::body());
  EXPECT_EQ(paths.size(), 5u);
  EXPECT_EQ(d.next_para(StoryRef::body(), Path{3}), std::nullopt);
  EXPECT_EQ(d.next_para(StoryRef::body(), Path{1}), std::nullopt);
  EXPECT_EQ(d.next_para(StoryRef::body(), Path{0}), (Path{1, 0, 0, 0}));
}

TEST(Paths, ClampAndRanges) {
  Document d = doc_of({"é", "b", "c", "d"});
  EXPECT_EQ(d.clamp(Pos::body(0, 1)).off, 0u);
  EXPECT_EQ(d.clamp(Pos::body(1, 9)).off, 1u);
  EXPECT_EQ(d.clamp(Pos::body(9, 0)).path, (Path{3}));
  EXPECT_EQ(d.clamp(Pos{StoryRef::part(4), Path{0}, 0}).story, StoryRef::body());
  EXPECT_EQ(d.para_paths_in(Pos::body(1, 1), Pos::body(3, 0)), (std::vector<Path>{Path{1}, Path{2}}));
  EXPECT_EQ(d.para_paths_in(Pos::body(1, 0), Pos::body(1, 0)), (std::vector<Path>{Path{1}}));
  auto s = d.sections();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].first, 3u);
  EXPECT_EQ(d.section_index_of(99), 0u);
  EXPECT_EQ(&d.section_mut(99), &d.lastSection);
  auto [a, b] = edit::order(Pos{StoryRef::part(1), Path{0}, 0}, Pos::body(5, 5));
  EXPECT_TRUE(a.story.is_body());
  EXPECT_EQ(edit::order(Pos::body(1, 0), Pos{StoryRef::body(), Path{1, 0, 0, 0}, 0}).first.path, (Path{1}));
}

TEST(Edit, InsertSplitRemove) {
  Document d = doc_of({"hello"});
  auto p = d.insert_text(Pos::body(0, 5), A + A, {});
  EXPECT_EQ(p->off, 5u);
  EXPECT_EQ(d.insert_text(Pos::body(0, 9), "x", {}).error().message(),
            "offset 9 is not a character boundary in the paragraph");
  d.para_mut(StoryRef::body(), Path{0}).value()->section = SectionProps{};
  auto s = d.split_paragraph(Pos::body(0, 0));
  EXPECT_EQ(s->path, (Path{1}));
  EXPECT_EQ(body_texts(d), (std::vector<std::string>{"", "hello"}));
  EXPECT_TRUE(d.body[1]->para()->section);
  EXPECT_FALSE(d.body[0]->para()->section);
  auto o = d.insert_object(Pos::body(1, 2), InlineObject{obj::BookmarkStart{"b"}}, {});
  EXPECT_EQ(o->off, 5u);

  Document t = doc_of({"a"});
  ASSERT_TRUE(t.insert_block(StoryRef::body(), Path{0}, table_block(1, 1, {"z"})));
  EXPECT_EQ(t.insert_block(StoryRef::body(), Path{9}, Block{Paragraph()}).error().message(), "no paragraph at 9");
  auto removed = t.remove_block(StoryRef::body(), Path{1});
  ASSERT_TRUE(removed);
  EXPECT_EQ(t.body.size(), 2u);  // the table is followed by a new empty paragraph
  EXPECT_TRUE(t.body[1]->para());
  auto cell_only = t.remove_block(StoryRef::body(), Path{0, 0, 0, 0});
  ASSERT_TRUE(cell_only);
  EXPECT_EQ(t.body[0]->table()->rows[0].cells[0].blocks.size(), 1u);
}

TEST(Edit, DeleteWithinAList) {
  Document d = doc_of({"abc", "def", "ghi"});
  d.para_mut(StoryRef::body(), Path{0}).value()->props.align = Align::center;
  auto r = d.delete_range(Pos::body(2, 1), Pos::body(0, 1));
  EXPECT_EQ(*r, Pos::body(0, 1));
  EXPECT_EQ(body_texts(d), (std::vector<std::string>{"ahi"}));
  EXPECT_EQ(d.body[0]->para()->props.align, Align::center);
  EXPECT_EQ(d.delete_range(Pos::body(0, 0), Pos{StoryRef::part(1), Path{0}, 0}).error().message(),
            "range spans stories");
  EXPECT_EQ(*d.delete_range(Pos::body(7, 7), Pos::body(7, 7)), Pos::body(7, 7));

  Document s = doc_of({"a", "b", "c"});
  s.para_mut(StoryRef::body(), Path{1}).value()->section = SectionProps{};
  s.para_mut(StoryRef::body(), Path{0}).value()->section = SectionProps{};
  s.para_mut(StoryRef::body(), Path{0}).value()->section->pageW = 100;
  ASSERT_TRUE(s.delete_range(Pos::body(0, 1), Pos::body(1, 0)));
  EXPECT_EQ(s.body[0]->para()->section->pageW, 612);  // the end paragraph's break replaces it
}

TEST(Edit, DeleteKeepsHalfOfControl) {
  Document d = doc_of({"ab", "cd", "ef"});
  // Control opens in paragraph 1 at offset 1 and closes in paragraph 2.
  ASSERT_TRUE(d.insert_object(Pos::body(1, 1), cstart(), {}));
  ASSERT_TRUE(d.insert_object(Pos::body(2, 1), cend(), {}));
  ASSERT_TRUE(d.delete_range(Pos::body(0, 1), Pos::body(2, 0)));
  ASSERT_EQ(d.body.size(), 1u);
  const Paragraph& p = *d.body[0]->para();
  EXPECT_EQ(p.text, "a" + A + "e" + A + "f");
  EXPECT_EQ(d.control_ranges(StoryRef::body()).size(), 1u);

  Document w = doc_of({"x", "y"});
  ASSERT_TRUE(w.insert_object(Pos::body(0, 0), cstart(), {}));
  ASSERT_TRUE(w.insert_object(Pos::body(0, 4), cend(), {}));
  ASSERT_TRUE(w.delete_range(Pos::body(0, 0), Pos::body(1, 0)));
  EXPECT_TRUE(w.body[0]->para()->objects.empty());
}

TEST(Edit, DeleteAcrossTables) {
  Document d = doc_of({"top"});
  d.body.push_back(BlockRef(table_block(1, 1, {"t1"})));
  d.body.push_back(BlockRef(table_block(1, 1, {"t2"})));
  d.body.push_back(para_block(Paragraph::with_text("after", {})));
  d.body[2].make_mut().table()->rows[0].cells[0].blocks.push_back(para_block(Paragraph::with_text("two", {})));
  ASSERT_TRUE(d.delete_range(Pos::body(0, 1), Pos{StoryRef::body(), Path{2, 0, 0, 1}, 1}));
  EXPECT_EQ(d.body.size(), 3u);
  EXPECT_EQ(d.body[0]->para()->text, "t");
  EXPECT_EQ(d.body[1]->table()->rows[0].cells[0].blocks[0]->para()->text, "");
  EXPECT_EQ(d.body[1]->table()->rows[0].cells[0].blocks[1]->para()->text, "wo");

  Document e = doc_of({"a"});
  e.body.push_back(BlockRef(table_block(1, 1, {"t1"})));
  e.body.push_back(para_block(Paragraph::with_text("after", {})));
  auto r = e.delete_range(Pos{StoryRef::body(), Path{1, 0, 0, 0}, 0}, Pos::body(2, 2));
  ASSERT_TRUE(r);
  EXPECT_EQ(body_texts(e), (std::vector<std::string>{"a", "ter"}));
  EXPECT_EQ(*r, Pos::body(1, 0));
}

TEST(RangeFormat, MarksAndLinks) {
  Document d = doc_of({"ab", "", "cd"});
  ASSERT_TRUE(d.format_range(Pos::body(0, 1), Pos::body(0, 1), [](CharProps& c) { c.bold = true; }));
  EXPECT_FALSE(d.body[0]->para()->runs[0].props.bold);
  ASSERT_TRUE(d.format_range(Pos::body(1, 0), Pos::body(1, 0), [](CharProps& c) { c.bold = true; }));
  EXPECT_TRUE(d.body[1]->para()->mark.bold);
  d.para_mut(StoryRef::body(), Path{2}).value()->mark.style = "Hyperlink";
  ASSERT_TRUE(d.format_range(Pos::body(0, 0), Pos::body(2, 2), [](CharProps& c) {
    c.link = "http://x";
    c.style = "Hyperlink";
  }));
  EXPECT_FALSE(d.body[0]->para()->mark.link);
  EXPECT_FALSE(d.body[0]->para()->mark.style);
  EXPECT_FALSE(d.body[2]->para()->mark.style);
  EXPECT_EQ(d.body[0]->para()->runs[0].props.link, "http://x");
  ASSERT_TRUE(d.format_paragraphs(Pos::body(0, 1), Pos::body(2, 0), [](ParaProps& p) { p.align = Align::right; }));
  EXPECT_EQ(d.body[1]->para()->props.align, Align::right);
  EXPECT_FALSE(d.body[2]->para()->props.align);
}

TEST(RangeFormat, Restyle) {
  Document d = doc_of({"ab"});
  auto* p = d.para_mut(StoryRef::body(), Path{0}).value();
  p->props.style = "S";
  ASSERT_TRUE(p->format(0, 1, [](CharProps& c) { c.style = "S"; }));
  ASSERT_TRUE(p->format(1, 2, [](CharProps& c) {
    c.style = "S";
    c.bold = false;
  }));
  ASSERT_TRUE(p->format(1, 2, [](CharProps& c) { c.bold.reset(); }));
  Document snap = d;
  EXPECT_EQ(d.restyle("S", std::nullopt), 1u);
  EXPECT_EQ(d.body[0]->para()->runs.size(), 1u);
  EXPECT_FALSE(d.body[0]->para()->props.style);
  EXPECT_EQ(snap.body[0]->para()->props.style, "S");
  // A style used only inside seventeen nested tables is out of reach.
  Block inner{Paragraph::with_text("x", {})};
  std::get<Paragraph>(inner.v).props.style = "Deep";
  for (int i = 0; i < 17; ++i) {
    Table t = Table::make(1, 1, 10);
    t.rows[0].cells[0].blocks = {BlockRef(inner)};
    inner = Block{t};
  }
  Document deep = doc_of({});
  deep.body.push_back(BlockRef(inner));
  EXPECT_EQ(deep.restyle("Deep", std::string("New")), 0u);
}

TEST(Controls, PairingScanAndRepair) {
  Document d = doc_of({"abc"});
  ASSERT_TRUE(d.insert_object(Pos::body(0, 0), cstart(), {}));
  ASSERT_TRUE(d.insert_object(Pos::body(0, 6), cend(), {}));
  for (uint64_t off : {3, 4, 5, 6}) EXPECT_TRUE(d.control_at(Pos::body(0, off))) << off;
  EXPECT_FALSE(d.control_at(Pos::body(0, 0)));
  // Nested: B inside A.
  Document n = doc_of({"xy"});
  ASSERT_TRUE(n.insert_object(Pos::body(0, 0), cstart(), {}));
  ASSERT_TRUE(n.insert_object(Pos::body(0, 3), cstart(true), {}));
  ASSERT_TRUE(n.insert_object(Pos::body(0, 7), cend(), {}));
  ASSERT_TRUE(n.insert_object(Pos::body(0, 11), cend(), {}));
  auto ranges = n.control_ranges(StoryRef::body());
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].depth, 1u);
  EXPECT_TRUE(n.control_at(Pos::body(0, 6))->control.block);
  // Orphans: a lone end and a never-closed start.
  Document o = doc_of({"a"});
  ASSERT_TRUE(o.insert_object(Pos::body(0, 0), cend(), {}));
  ASSERT_TRUE(o.insert_object(Pos::body(0, 4), cstart(), {}));
  std::vector<std::pair<Path, size_t>> marks;
  std::vector<std::tuple<Path, size_t, bool>> wraps;
  orphans(o.body, {}, 0, marks, wraps);
  EXPECT_EQ(marks.size(), 2u);
  EXPECT_EQ(o.remove_orphans(StoryRef::body(), marks, wraps), 2u);
  EXPECT_EQ(o.body[0]->para()->text, "a");
  Table t = Table::make(1, 1, 10);
  t.controls.close = 20000;
  Blocks tb{BlockRef(Block{t})};
  EXPECT_EQ(control_events(tb).size(), 10000u);
}

TEST(Controls, TextTypingAndFillable) {
  Document d = doc_of({"x", "cd", "ef"});
  ASSERT_TRUE(d.insert_object(Pos::body(0, 1), cstart(), {}));
  ASSERT_TRUE(d.insert_text(Pos::body(0, 4), "ab", {}));
  ASSERT_TRUE(d.insert_object(Pos::body(2, 2), cend(), {}));
  auto r = d.control_ranges(StoryRef::body());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(d.control_text(r[0]), "ab\ncd\nef");

  Document b = doc_of({"hi"});
  ASSERT_TRUE(b.insert_object(Pos::body(0, 0), cstart(true), {}));
  ASSERT_TRUE(b.insert_object(Pos::body(0, 5), cend(), {}));
  EXPECT_EQ(b.typing_pos(Pos::body(0, 0)).off, 3u);
  EXPECT_EQ(b.typing_pos(Pos::body(0, 8)).off, 5u);
  Document i = doc_of({"hi"});
  ASSERT_TRUE(i.insert_object(Pos::body(0, 0), cstart(false), {}));
  EXPECT_EQ(i.typing_pos(Pos::body(0, 0)).off, 0u);
  EXPECT_EQ(b.fillable_controls(), 1u);
  b.control_mut(Pos::body(0, 0))->lock = ControlLock::contentLocked;
  EXPECT_EQ(b.fillable_controls(), 0u);
  EXPECT_EQ(b.control_mut(Pos::body(0, 5)), nullptr);
}

TEST(Walk, TextAndCounts) {
  EXPECT_EQ(count_words("Hello,  world!"), 2u);
  EXPECT_EQ(count_words("--- ..."), 0u);
  EXPECT_EQ(count_words("a" + A + "b"), 2u);
  EXPECT_EQ(count_words("3.14"), 1u);
  EXPECT_EQ(count_words("مرحبا بالعالم"), 2u);
  Document d = doc_of({"one", "two"});
  d.body.push_back(BlockRef(table_block(1, 2, {"x", "b"})));
  d.body[2].make_mut().table()->rows[0].cells[0].blocks.push_back(para_block(Paragraph::with_text("y", {})));
  d.ensure_nonempty();
  EXPECT_EQ(d.story_text(StoryRef::body(), TextView::Plain), "one\ntwo\nx y\tb\n");
  EXPECT_EQ(d.story_text(StoryRef::part(5), TextView::Plain), "");
  EXPECT_EQ(d.story_word_count(StoryRef::part(5)), 0u);
  EXPECT_EQ(d.paragraph_count(), 6u);
}

TEST(Walk, ListLabelsAndNotes) {
  Document d = doc_of({"First"});
  auto num = d.numbering.try_add_levels(std::nullopt, levels_for(ListKind{ListKind::Tag::Numbered, 0}));
  d.para_mut(StoryRef::body(), Path{0}).value()->props.numbering = NumRef{*num, 0};
  EXPECT_EQ(d.story_word_count(StoryRef::body()), 2u);
  auto bullets = d.numbering.try_add_levels(std::nullopt, levels_for(ListKind{ListKind::Tag::Bullets, 0}));
  d.para_mut(StoryRef::body(), Path{0}).value()->props.numbering = NumRef{*bullets, 0};
  EXPECT_EQ(d.story_word_count(StoryRef::body()), 1u);

  Document n = doc_of({"body"});
  n.parts[1] = Part{PartKind::footnote, {para_block(Paragraph::with_text("note words", {}))}, {}};
  n.parts[2] = Part{PartKind::textBox, {para_block(Paragraph::with_text("box", {}))}, {}};
  n.parts[3] = Part{PartKind::comment, {para_block(Paragraph::with_text("never counted", {}))}, {}};
  ASSERT_TRUE(
      n.insert_object(Pos{StoryRef::part(2), Path{0}, 3}, InlineObject{obj::NoteRef{NoteKind::footnote, 1, ""}}, {}));
  ASSERT_TRUE(
      n.insert_object(Pos{StoryRef::part(2), Path{0}, 0}, InlineObject{obj::NoteRef{NoteKind::footnote, 1, ""}}, {}));
  obj::Shape box;
  box.story = 2;
  ASSERT_TRUE(n.insert_object(Pos::body(0, 4), InlineObject{box}, {}));
  EXPECT_EQ(n.word_count_including_notes(), 4u);
}

TEST(Walk, BoxBudget) {
  BoxBudget b;
  EXPECT_TRUE(b.enter(1));
  EXPECT_FALSE(b.enter(1));
  EXPECT_TRUE(b.enter(2));
  EXPECT_TRUE(b.enter(3));
  EXPECT_TRUE(b.enter(4));
  EXPECT_FALSE(b.enter(5));
  // Six nested boxes: only the outer four are entered.
  Document d = doc_of({"x"});
  for (uint32_t i = 1; i <= 6; ++i) {
    Paragraph p = Paragraph::with_text("", {});
    if (i < 6) {
      obj::Shape s;
      s.story = i + 1;
      ASSERT_TRUE(p.insert_object(0, InlineObject{s}, {}));
    }
    d.parts[i] = Part{PartKind::textBox, {para_block(p)}, {}};
  }
  obj::Shape s;
  s.story = 1;
  ASSERT_TRUE(d.insert_object(Pos::body(0, 0), InlineObject{s}, {}));
  size_t visits = 0;
  d.objects_in_reading_order_by_block(StoryRef::body(), [&](size_t, const Paragraph&, size_t) {
    ++visits;
    return true;
  });
  EXPECT_EQ(visits, 5u);  // the body's shape and the shapes of boxes 1-4
}

TEST(Numbering, IdsAndCounters) {
  Numbering n;
  auto id = n.try_add_levels(std::nullopt, levels_for(ListKind{ListKind::Tag::Numbered, 0}));
  EXPECT_EQ(*id, 1u);
  EXPECT_EQ(n.abstracts[0].id, 0u);
  Numbering g;
  g.abstracts.push_back(AbstractNum{5, {}, levels_for(ListKind{ListKind::Tag::Numbered, 0}), {}, {}, {}});
  for (uint32_t k : {1, 2, 7}) g.nums.push_back(Num{k, 5, {}, {}});
  EXPECT_EQ(*g.try_add_levels(std::nullopt, {}), 8u);

  Counters c;
  std::vector<std::string> labels;
  for (uint32_t num : {1, 1, 1, 2, 2}) labels.push_back(c.next_label(g, num, 0)->first);
  EXPECT_EQ(labels, (std::vector<std::string>{"1.", "2.", "3.", "4.", "5."}));
  auto r = g.restart(1);
  ASSERT_TRUE(r);
  EXPECT_EQ(c.next_label(g, *r, 0)->first, "1.");
  EXPECT_EQ(c.next_label(g, *r, 0)->first, "2.");
  EXPECT_EQ(c.next_label(g, 12, 12), std::nullopt);
  EXPECT_EQ(c.next_label(g, 1, 12)->first, "i.");  // level 12 is level 8: lowerRoman
}

TEST(Numbering, StartAtZeroCountsFromZero) {
  Numbering n;
  auto levels = levels_for(ListKind{ListKind::Tag::Numbered, 0});
  levels[0].start = 0;
  auto id = *n.try_add_levels(std::nullopt, levels);
  Counters c;
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i) got.push_back(c.next_label(n, id, 0)->first);
  EXPECT_EQ(got, (std::vector<std::string>{"0.", "1.", "2."}));
  // A start override of 0 counts from 0 as well.
  Numbering o;
  auto oid = *o.try_add_levels(std::nullopt, levels_for(ListKind{ListKind::Tag::Numbered, 0}));
  o.nums[0].startOverrides.push_back({0, 0});
  Counters oc;
  EXPECT_EQ(oc.next_label(o, oid, 0)->first, "0.");
  EXPECT_EQ(oc.next_label(o, oid, 0)->first, "1.");
}

TEST(Numbering, LabelsAndKinds) {
  Numbering n;
  auto legal = levels_for(ListKind{ListKind::Tag::Legal, 0});
  legal[0].format = NumFormat::lowerRoman;
  legal[1].legal = true;
  auto id = *n.try_add_levels(std::nullopt, legal);
  Counters c;
  EXPECT_EQ(c.next_label(n, id, 1)->first, "1.1.");
  EXPECT_EQ(c.next_label(n, id, 0)->first, "i.");
  EXPECT_EQ(c.next_label(n, id, 1)->first, "1.1.");
  auto none = levels_for(ListKind{ListKind::Tag::Numbered, 0});
  none[0].format = NumFormat::none;
  auto nid = *n.try_add_levels(std::nullopt, none);
  EXPECT_FALSE(c.next_label(n, nid, 0));
  EXPECT_EQ(c.values(n, nid), (std::array<uint32_t, 9>{}));
  auto b = levels_for(ListKind{ListKind::Tag::Bullets, 0});
  b[0].text = "%1";
  auto bid = *n.try_add_levels(std::nullopt, b);
  EXPECT_EQ(c.next_label(n, bid, 0)->first, "%1");
  auto ra = levels_for(ListKind{ListKind::Tag::Numbered, 0});
  ra[2].restartAfter = 1;
  auto rid = *n.try_add_levels(std::nullopt, ra);
  Counters rc;
  rc.next_label(n, rid, 0);
  rc.next_label(n, rid, 1);
  rc.next_label(n, rid, 2);
  rc.next_label(n, rid, 1);
  EXPECT_EQ(rc.next_label(n, rid, 2)->first, "ii.");
  rc.next_label(n, rid, 0);
  EXPECT_EQ(rc.next_label(n, rid, 2)->first, "i.");

  EXPECT_FALSE(ListKind::parse(""));
  EXPECT_FALSE(ListKind::parse("ab"));
  EXPECT_FALSE(ListKind::parse("Numbered"));
  EXPECT_EQ(ListKind::parse("•")->tag, ListKind::Tag::Char);
  auto outline = levels_for(ListKind{ListKind::Tag::Outline, 0});
  EXPECT_EQ(outline[6].format, NumFormat::decimal);
  EXPECT_EQ(outline[6].text, "%7.");
  Numbering f;
  f.try_add_levels(std::nullopt, levels_for(ListKind{ListKind::Tag::Legal, 0}));
  EXPECT_TRUE(f.find_kind(ListKind{ListKind::Tag::Numbered, 0}));
  EXPECT_FALSE(f.find_kind(ListKind{ListKind::Tag::LowerLetterDot, 0}));
}
