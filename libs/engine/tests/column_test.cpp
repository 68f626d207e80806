// Column blocks over a stand-in layout: building, rows, copy, cut, delete,
// per-row formatting, the arrow keys in column mode, and failures.

#include <gtest/gtest.h>

#include "engine/cmd/column.h"
#include "engine/cmd/mod.h"
#include "engine/p.h"
#include "fixture.h"

namespace folimo::engine {
namespace {

using engine_test::FakeGeometry;

// Rows: offsets [lo, hi) of every paragraph between the corners, cut to its length.
std::vector<std::pair<Pos, Pos>> rows_between(const doc::Document& d, const Pos& a, const Pos& b, float x0, float x1) {
  auto [lo, hi] = doc::edit::order(a, b);
  std::vector<std::pair<Pos, Pos>> out;
  for (uint32_t i = lo.path.last(); i <= hi.path.last(); ++i) {
    const doc::Paragraph* p = d.para(doc::StoryRef::body(), doc::Path::top(i));
    uint64_t len = p ? p->text.size() : 0;
    out.emplace_back(Pos::body(i, std::min<uint64_t>(uint64_t(x0), len)),
                     Pos::body(i, std::min<uint64_t>(uint64_t(x1), len)));
  }
  return out;
}

CmdResult failing_insert(Session&, const Json&) { return std::unexpected(CmdError::failed("no")); }
CmdResult upper_case(Session& s, const Json&) {
  auto [a, b] = s.sel.ordered();
  auto r = s.doc.format_range(a, b, [](doc::CharProps& c) { c.caps = true; });
  if (!r) return std::unexpected(CmdError(r.error()));
  return Json::object();
}

CmdResult unused(Session&, const Json&) { return std::unexpected(CmdError::failed("not reached with a block")); }

struct Column : ::testing::Test {
  Session s{engine_test::doc_of("abcdef\nab\nabcdef")};
  std::shared_ptr<FakeGeometry> geo = std::make_shared<FakeGeometry>();
  void SetUp() override {
    // The clipboard commands' records, so that the road lets them through to the block.
    auto recs = s.registry->records();
    recs.push_back({"edit.copy", "Copy", "", "", "", always, unused, false});
    recs.push_back({"edit.cut", "Cut", "", "", "", always, unused, true});
    s.registry = std::make_shared<const Registry>(std::move(recs));
    s.geometry_override = geo;
    // x is the offset: the caret rectangle's x equals the caret's offset.
    geo->caret = [](const Pos& p) { return std::optional(layout::hit::CaretRect{0, float(p.off), 0, 10, 0}); };
    geo->rows = [this](const Pos& a, const Pos& b, float x0, float x1) { return rows_between(s.doc, a, b, x0, x1); };
    geo->hit_at = [](size_t, float x, float y) { return std::optional(Pos::body(uint32_t(y), uint64_t(x))); };
  }
  Json block(uint64_t x0, uint32_t p0, uint64_t x1, uint32_t p1) {
    auto r =
        s.run("select.column", {{"anchor", {{"block", p0}, {"off", x0}}}, {"focus", {{"block", p1}, {"off", x1}}}});
    EXPECT_TRUE(r) << (r ? "" : r.error().message());
    return r ? *r : Json();
  }
};

TEST_F(Column, RowsOfShortLinesAreEmpty) {
  Json r = block(3, 0, 5, 2);
  EXPECT_EQ(r["rows"], (Json{"de", "", "de"}));
  EXPECT_EQ(r["columnMode"], false);
  EXPECT_EQ(s.selected_text(), "de\n\nde");
}

TEST_F(Column, CopyAndCutByRows) {
  block(3, 0, 5, 2);
  auto r = s.run("edit.copy", Json::object());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ((*r)["text"], "de\n\nde");
  ASSERT_TRUE(s.clipboard);
  EXPECT_EQ(s.clipboard->blocks.size(), 3u);
  block(3, 0, 5, 2);
  r = s.run("edit.cut", Json::object());
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(engine_test::body(s), "abcf\nab\nabcf");
  EXPECT_EQ(s.sel, Selection::caret(Pos::body(0, 3)));
  EXPECT_FALSE(s.column_mode);
  EXPECT_FALSE(s.column_block);
}

TEST_F(Column, FailedRowDeleteRestoresRowsAndClipboard) {
  s.copy_text = "kept";
  s.doc.settings.trackChanges = true;  // tracked row deletion is refused: the cut fails
  block(3, 0, 5, 2);
  auto before = s.doc;
  auto r = s.run("edit.cut", Json::object());
  ASSERT_FALSE(r);
  EXPECT_TRUE(s.doc == before);
  EXPECT_EQ(s.copy_text, "kept");
  EXPECT_FALSE(s.clipboard);
}

TEST_F(Column, TypingDeletesRowsThenInsertsOnce) {
  s.registry = std::make_shared<const Registry>(std::vector<CommandSpec>{
      cmd::column::spec(),
      {"text.insert", "Insert", "", "", "", always,
       [](Session& ss, const Json& p) -> CmdResult {
         auto at = ss.doc.insert_text(ss.sel.focus, p::str(p, "text").value_or(""), {});
         if (!at) return std::unexpected(CmdError(at.error()));
         ss.sel = Selection::caret(*at);
         return Json::object();
       },
       true},
      {"format.clear", "Clear", "", "", "", always, upper_case, true},
      {"format.bold", "Bold", "", "", "", always, failing_insert, true},
  });
  block(3, 0, 5, 2);
  ASSERT_TRUE(s.run("format.clear", Json::object()));
  EXPECT_TRUE(s.column_block);
  EXPECT_EQ(s.sel.anchor, Pos::body(0, 3));
  ASSERT_TRUE(s.run("text.insert", {{"text", "X"}}));
  EXPECT_EQ(engine_test::body(s), "abcXf\nab\nabcf");
}

TEST_F(Column, ToggleModeAndArrowKeysGrowTheBlock) {
  s.sel = Selection::caret(Pos::body(0, 2));
  auto r = s.run("select.column", Json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["columnMode"], true);
  EXPECT_EQ((*r)["rows"], (Json{""}));
  EXPECT_EQ(s.status_text, "Column selection: the arrow keys extend the block, Esc ends it");
  r = s.run("caret.right", {{"extend", false}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["rows"], (Json{"c"}));
  r = s.run("select.column", {{"on", 1}});  // not a boolean: toggles
  EXPECT_EQ((*r)["columnMode"], false);
}

TEST_F(Column, StaleBlockIsDropped) {
  block(3, 0, 5, 2);
  s.column_mode = true;
  s.sel = Selection::caret(Pos::body(1, 0));  // moved elsewhere
  ASSERT_TRUE(s.run("select.word", Json::object()));
  EXPECT_FALSE(s.column_block);
  EXPECT_FALSE(s.column_mode);
}

TEST_F(Column, Refusals) {
  struct Case {
    Json params;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{{"anchor", 5}, {"focus", {{"block", 0}}}}, "bad parameters: bad `anchor`"},
           {{{"anchor", {{"block", 0}}}, {"focus", "x"}}, "bad parameters: bad `focus`"},
           {{{"from", {{"page", 0}, {"x", 1}}}, {"to", {{"page", 0}, {"x", 1}, {"y", 1}}}},
            "bad parameters: `from` needs `page`, `x` and `y`"},
           {{{"from", {{"page", 0}, {"x", 1}, {"y", 1}}}, {"to", {{"page", -1}, {"x", 1}, {"y", 1}}}},
            "bad parameters: `to` needs `page`, `x` and `y`"},
       }) {
    auto r = s.run("select.column", c.params);
    ASSERT_FALSE(r) << c.params.dump();
    EXPECT_EQ(r.error().message(), c.error);
  }
  geo->caret = nullptr;
  auto r = s.run("select.column", {{"anchor", {{"block", 0}}}, {"focus", {{"block", 1}}}});
  EXPECT_EQ(r.error().message(), "`anchor` isn't laid out");
  r = s.run("select.column", {{"from", {{"page", 3}, {"x", 2}, {"y", 0}}}, {"to", {{"page", 4}, {"x", 4}, {"y", 2}}}});
  ASSERT_TRUE(r);
  EXPECT_EQ(s.page_hint, 4u);
  EXPECT_EQ((*r)["rows"], (Json{"cd", "", "cd"}));
}

TEST_F(Column, BlockCutAtTheRowLimitSaysSo) {
  geo->rows = [](const Pos&, const Pos&, float, float) {
    return std::vector<std::pair<Pos, Pos>>(cmd::column::kMaxRows, {Pos::body(0, 0), Pos::body(0, 1)});
  };
  Json r = block(0, 0, 1, 2);
  EXPECT_EQ(r["cut"], true);
}

}  // namespace
}  // namespace folimo::engine
