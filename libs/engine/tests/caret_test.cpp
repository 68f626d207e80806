// Caret movement and selection commands: logical steps, right-to-left
// collapse and word moves, the goal column, page moves and placement over
// a stand-in layout; visual and vertical moves over the real layout.

#include <gtest/gtest.h>

#include "engine/cmd/mod.h"
#include "fixture.h"

namespace folimo::engine {
namespace {

using engine_test::FakeGeometry;
using layout::hit::LineEdge;

struct Caret : ::testing::Test {
  Session s{engine_test::doc_of("hello world\nabc def\nlast")};
  std::shared_ptr<FakeGeometry> geo = std::make_shared<FakeGeometry>();
  void SetUp() override { s.geometry_override = geo; }
  void at(uint32_t para, uint64_t off) { s.sel = Selection::caret(Pos::body(para, off)); }
  Pos run(std::string_view name, const Json& params = Json::object()) {
    auto r = s.run(name, params);
    EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().message());
    return s.sel.focus;
  }
};

TEST_F(Caret, LogicalStepsCrossParagraphsAndStopAtStoryEdges) {
  at(1, 0);
  EXPECT_EQ(run("caret.left"), Pos::body(0, 11));
  at(0, 0);
  EXPECT_EQ(run("caret.left"), Pos::body(0, 0));
  at(0, 11);
  EXPECT_EQ(run("caret.right"), Pos::body(1, 0));
  at(2, 4);
  EXPECT_EQ(run("caret.right"), Pos::body(2, 4));
}

TEST_F(Caret, WordMovesSwapInRightToLeftParagraphs) {
  at(1, 0);
  EXPECT_EQ(run("caret.wordRight"), Pos::body(1, 4));
  at(1, 7);
  EXPECT_EQ(run("caret.wordLeft"), Pos::body(1, 4));
  s.doc = engine_test::doc_of("abc def", true);
  at(0, 0);
  EXPECT_EQ(run("caret.wordLeft"), Pos::body(0, 4));
  EXPECT_EQ(run("caret.wordRight"), Pos::body(0, 0));
}

TEST_F(Caret, CollapseFollowsParagraphDirection) {
  s.sel = Selection{Pos::body(0, 0), Pos::body(0, 5)};
  EXPECT_EQ(run("caret.left"), Pos::body(0, 0));
  s.sel = Selection{Pos::body(0, 0), Pos::body(0, 5)};
  EXPECT_EQ(run("caret.right"), Pos::body(0, 5));
  EXPECT_TRUE(s.sel.is_collapsed());
  s.doc = engine_test::doc_of("\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645", true);
  s.sel = Selection{Pos::body(0, 0), Pos::body(0, 8)};
  EXPECT_EQ(run("caret.left"), Pos::body(0, 8));
  s.sel = Selection{Pos::body(0, 0), Pos::body(0, 8)};
  EXPECT_EQ(run("caret.right"), Pos::body(0, 0));
}

TEST_F(Caret, VisualEdgesContinueInLogicalOrder) {
  s.doc = engine_test::doc_of("abc \u05D0\u05D1\nnext");
  // At the right edge of a left-to-right last line: on to the next paragraph.
  geo->step = [](const Pos&, bool) { return layout::hit::VisualStep{LineEdge{0, 8, true, false}}; };
  at(0, 8);
  EXPECT_EQ(run("caret.right"), Pos::body(1, 0));
  // At the left edge of a line that starts at 0: the end of the previous paragraph.
  at(1, 0);
  s.doc = engine_test::doc_of("prev\n\u05D0\u05D1 abc");
  EXPECT_EQ(run("caret.left"), Pos::body(0, 4));
  // A position answer is the target.
  geo->step = [](const Pos& p, bool) { return layout::hit::VisualStep{Pos{p.story, p.path, 2}}; };
  at(1, 6);
  EXPECT_EQ(run("caret.left"), Pos::body(1, 2));
}

TEST_F(Caret, VerticalMovesKeepTheGoalColumn) {
  std::vector<std::optional<float>> goals;
  geo->vert = [&](const Pos& p, std::optional<float> goal, int dir) {
    goals.push_back(goal);
    return std::optional(layout::hit::VerticalMove{Pos::body(p.path.last() + dir, 1), goal.value_or(42.f)});
  };
  at(0, 3);
  run("caret.down");
  run("caret.down");
  ASSERT_EQ(goals.size(), 2u);
  EXPECT_FALSE(goals[0]);
  EXPECT_EQ(goals[1], 42.f);
  EXPECT_EQ(s.goal_x, 42.f);
  run("caret.left");
  EXPECT_FALSE(s.goal_x);
  // No line below: the end of the story.
  geo->vert = nullptr;
  at(0, 0);
  EXPECT_EQ(run("caret.down"), Pos::body(2, 4));
}

TEST_F(Caret, HomeEndParagraphAndStoryMoves) {
  geo->bounds = [](const Pos& p) { return std::optional(std::pair{Pos{p.story, p.path, 0}, Pos{p.story, p.path, 6}}); };
  at(0, 3);
  EXPECT_EQ(run("caret.end"), Pos::body(0, 6));
  EXPECT_EQ(run("caret.home"), Pos::body(0, 0));
  at(1, 3);
  EXPECT_EQ(run("caret.paraUp"), Pos::body(1, 0));
  EXPECT_EQ(run("caret.paraUp"), Pos::body(0, 0));
  at(2, 1);
  EXPECT_EQ(run("caret.paraDown"), Pos::body(2, 4));
  EXPECT_EQ(run("caret.docStart"), Pos::body(0, 0));
  EXPECT_EQ(run("caret.docEnd", {{"extend", true}}), Pos::body(2, 4));
  EXPECT_EQ(s.sel.anchor, Pos::body(0, 0));
  EXPECT_EQ(run("caret.docStart", {{"extend", 1}}), Pos::body(0, 0));
  EXPECT_TRUE(s.sel.is_collapsed());
}

TEST_F(Caret, PageDownOnLastPageHitsBelowTheCaretTop) {
  geo->pages = 3;
  geo->caret = [](const Pos&) { return std::optional(layout::hit::CaretRect{2, 50, 100, 12, 0}); };
  std::vector<std::tuple<size_t, float, float>> hits;
  geo->hit_at = [&](size_t page, float x, float y) {
    hits.emplace_back(page, x, y);
    return std::optional(Pos::body(2, 2));
  };
  at(2, 0);
  run("caret.pageDown");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], std::make_tuple(size_t(2), 50.f, 101.f));
  EXPECT_EQ(s.page_hint, 2u);
}

TEST_F(Caret, SetPlacesClampsAndRefuses) {
  struct Case {
    Json params;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {Json::object(), "bad parameters: `pos` or `page`/`x`/`y` required"},
           {5, "bad parameters: `pos` or `page`/`x`/`y` required"},
           {{{"pos", 5}}, "bad parameters: bad `pos`"},
           {{{"pos", {{"story", "body"}, {"path", Json::array()}, {"off", 0}}}}, "bad parameters: bad `pos`"},
           {{{"page", 0}, {"x", 1}, {"y", 1}}, "bad parameters: no text on that page"},
           {{{"page", -1}, {"x", 1}, {"y", 1}}, "bad parameters: `pos` or `page`/`x`/`y` required"},
       }) {
    auto r = s.run("caret.set", c.params);
    ASSERT_FALSE(r) << c.params.dump();
    EXPECT_EQ(r.error().message(), c.error) << c.params.dump();
  }
  EXPECT_EQ(run("caret.set", {{"pos", {{"block", 1}}}}), Pos::body(1, 0));
  EXPECT_EQ(run("caret.set", {{"pos", {{"story", "body"}, {"path", {2}}, {"off", 99}}}}), Pos::body(2, 4));
}

TEST_F(Caret, SelectUnits) {
  at(0, 2);
  run("select.word");
  EXPECT_EQ(s.sel, (Selection{Pos::body(0, 0), Pos::body(0, 6)}));
  at(0, 2);
  run("select.paragraph");
  EXPECT_EQ(s.sel, (Selection{Pos::body(0, 0), Pos::body(1, 0)}));
  at(2, 2);
  run("select.paragraph");
  EXPECT_EQ(s.sel, (Selection{Pos::body(2, 0), Pos::body(2, 4)}));
  s.doc = engine_test::doc_of("One two. Three four. ");
  at(0, 12);
  run("select.sentence");
  EXPECT_EQ(s.sel, (Selection{Pos::body(0, 9), Pos::body(0, 21)}));
}

TEST_F(Caret, SelectTextFindsTheNthOccurrenceAcrossParagraphs) {
  run("select.text", {{"text", "l"}, {"occurrence", 4}});
  EXPECT_EQ(s.sel, (Selection{Pos::body(2, 0), Pos::body(2, 1)}));
  run("select.text", {{"text", "l"}, {"occurrence", 0}});
  EXPECT_EQ(s.sel, (Selection{Pos::body(0, 2), Pos::body(0, 3)}));
  auto r = s.run("select.text", {{"text", ""}});
  EXPECT_EQ(r.error().message(), "bad parameters: `text` is empty");
  r = s.run("select.text", {{"text", "zz"}});
  EXPECT_EQ(r.error().message(), "`zz` not found");
  r = s.run("select.text", {{"text", "l"}, {"story", {{"part", 9}}}});
  EXPECT_EQ(r.error().message(), "`l` not found");
  r = s.run("select.text", {{"text", 5}});
  EXPECT_EQ(r.error().message(), "bad parameters: `text` (string) is required");
}

TEST_F(Caret, RangeCollapseAndDrag) {
  run("select.range", {{"anchor", {{"block", 1}, {"off", 3}}}, {"focus", {{"block", 0}}}});
  EXPECT_EQ(s.sel, (Selection{Pos::body(1, 3), Pos::body(0, 0)}));
  run("select.collapse", {{"end", true}});
  EXPECT_EQ(s.sel, Selection::caret(Pos::body(1, 3)));
  auto r = s.run("select.range", {{"anchor", {{"block", 1}}}});
  EXPECT_EQ(r.error().message(), "bad parameters: bad `focus`");
  // A word drag two words to the right, then to the left of the first word.
  s.doc = engine_test::doc_of("one two three four");
  Json drag = {{"unit", "word"}, {"start", {{"block", 0}, {"off", 4}}}, {"end", {{"block", 0}, {"off", 8}}}};
  drag["pos"] = {{"block", 0}, {"off", 15}};
  run("select.dragUnit", drag);
  EXPECT_EQ(s.sel, (Selection{Pos::body(0, 4), Pos::body(0, 18)}));
  drag["pos"] = {{"block", 0}, {"off", 1}};
  run("select.dragUnit", drag);
  EXPECT_EQ(s.sel, (Selection{Pos::body(0, 8), Pos::body(0, 0)}));
  drag["unit"] = "letter";
  r = s.run("select.dragUnit", drag);
  EXPECT_EQ(r.error().message(), "bad parameters: `unit` must be word, sentence, line, paragraph or document");
}

TEST_F(Caret, SelectAllTakesTheStoryAndEndsColumnMode) {
  s.column_mode = true;
  run("select.all");
  EXPECT_EQ(s.sel, (Selection{Pos::body(0, 0), Pos::body(2, 4)}));
  EXPECT_FALSE(s.column_mode);
}

// ---- Over the real layout ----

TEST(CaretLayout, ArrowsMoveVisuallyInRightToLeftText) {
  Session s(engine_test::doc_of("\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645", true));
  s.sel = Selection::caret(Pos::body(0, 4));
  ASSERT_TRUE(s.run("caret.right", Json::object()));
  EXPECT_EQ(s.sel.focus, Pos::body(0, 2));
  ASSERT_TRUE(s.run("caret.left", Json::object()));
  ASSERT_TRUE(s.run("caret.left", Json::object()));
  EXPECT_EQ(s.sel.focus, Pos::body(0, 6));
}

TEST(CaretLayout, ArrowsInMixedLineFollowTheScreen) {
  // "ab " then two Hebrew letters: moving right from the end of "ab " enters
  // the Hebrew run at its visual left edge, its logical end.
  Session s(engine_test::doc_of("ab \u05D0\u05D1"));
  s.sel = Selection::caret(Pos::body(0, 3));
  ASSERT_TRUE(s.run("caret.right", Json::object()));
  EXPECT_NE(s.sel.focus, Pos::body(0, 3));
  EXPECT_EQ(s.sel.focus.path, doc::Path::top(0));
}

TEST(CaretLayout, DownKeepsColumnOverShortLine) {
  Session s(engine_test::doc_of("abcdefghijklmnop\nab\nabcdefghijklmnop"));
  s.sel = Selection::caret(Pos::body(0, 10));
  ASSERT_TRUE(s.run("caret.down", Json::object()));
  EXPECT_EQ(s.sel.focus, Pos::body(1, 2));
  ASSERT_TRUE(s.run("caret.down", Json::object()));
  EXPECT_EQ(s.sel.focus, Pos::body(2, 10));
  ASSERT_TRUE(s.run("caret.down", Json::object()));
  EXPECT_EQ(s.sel.focus, Pos::body(2, 16));
}

}  // namespace
}  // namespace folimo::engine
