#include <gtest/gtest.h>

#include <cmath>

#include "doc/math_tree.h"

namespace folimo::doc::math {
namespace {

MNode run(std::string t) { return MNode{MRun::make(std::move(t))}; }
MList list(std::initializer_list<MNode> l) { return MList(l); }

TEST(MathTree, TidyMergesAcrossEmptyRunsAndKeepsFormattingApart) {
  MList l = list({run("a"), run(""), run("b")});
  tidy(l);
  EXPECT_EQ(l, list({run("ab")}));

  MRun it = MRun::make("a"), bo = MRun::make("b");
  it.sty = MSty::italic;
  bo.sty = MSty::bold;
  l = list({MNode{it}, MNode{bo}});
  tidy(l);
  EXPECT_EQ(l.size(), 2u);

  MRun brk0 = MRun::make("b");
  brk0.brk = 0;
  l = list({run("a"), MNode{brk0}});
  tidy(l);
  EXPECT_EQ(l.size(), 2u);

  MRun brk2 = MRun::make("a");
  brk2.brk = 2;
  l = list({MNode{brk2}, run("b")});
  tidy(l);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(std::get<MRun>(l[0].v).text, "ab");
  EXPECT_EQ(std::get<MRun>(l[0].v).brk, 2);
}

TEST(MathTree, TidyComparesSizesAsFloats) {
  MRun x = MRun::make("x"), y = MRun::make("y");
  x.size = 12;
  y.size = 12;
  MList l = list({MNode{x}, MNode{y}});
  tidy(l);
  EXPECT_EQ(l.size(), 1u);
  x.size = NAN;
  y.size = NAN;
  l = list({MNode{x}, MNode{y}});
  tidy(l);
  EXPECT_EQ(l.size(), 2u);
}

TEST(MathTree, TidyReachesArgumentsButLeavesEmptiedStructures) {
  MList l = list({MNode{Frac{FracKind::bar, list({run("")}), list({run("b")})}}});
  tidy(l);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_TRUE(std::get<Frac>(l[0].v).num.empty());
}

TEST(MathTree, DeepListsAreLeftAlone) {
  // 70 levels of boxes with two runs at the bottom.
  MList l = list({run("a"), run("b")});
  for (int i = 0; i < 70; ++i) l = list({MNode{Boxed{l}}});
  MList before = l;
  tidy(l);
  EXPECT_EQ(l, before);
  int visited = 0;
  each_run_mut(l, [&](MRun&) { ++visited; });
  EXPECT_EQ(visited, 0);
}

TEST(MathTree, EachRunVisitsInArgumentOrder) {
  Script s{ScriptKind::subSup, list({run("base")}), list({run("sub")}), list({run("sup")})};
  MList l = list({MNode{Frac{FracKind::bar, list({MNode{s}}), list({run("den")})}}});
  std::vector<std::string> seen;
  each_run_mut(l, [&](MRun& r) { seen.push_back(r.text); });
  EXPECT_EQ(seen, (std::vector<std::string>{"base", "sub", "sup", "den"}));
}

TEST(MathTree, MapArgsKeepsShapeAndSkipsRuns) {
  Matrix m;
  m.rows.assign(2, std::vector<MList>(3, list({run("c")})));
  m.col_jc = {ColJc::left};
  int calls = 0;
  MNode out = map_args(MNode{m}, [&](MList l) {
    ++calls;
    l.push_back(run("!"));
    return l;
  });
  EXPECT_EQ(calls, 6);
  const auto& mm = std::get<Matrix>(out.v);
  ASSERT_EQ(mm.rows.size(), 2u);
  EXPECT_EQ(mm.rows[1].size(), 3u);
  EXPECT_EQ(mm.rows[1][2].size(), 2u);
  EXPECT_EQ(mm.col_jc, m.col_jc);

  calls = 0;
  MNode r = map_args(run("x"), [&](MList l) {
    ++calls;
    return l;
  });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(r, run("x"));
}

TEST(MathTree, EqualityCoversEveryField) {
  MRun a = MRun::make("a"), b = MRun::make("a");
  b.brk = 1;
  EXPECT_NE(MNode{a}, MNode{b});
  Math m1, m2;
  m2.jc = MathJc::left;
  EXPECT_NE(m1, m2);
  EXPECT_EQ(m1, Math{});
}

TEST(MathTree, RestylerRestylesWholeSubtrees) {
  MRun x = MRun::make("x");
  x.sty = MSty::italic;
  x.scr = MScr::script;
  MList l = list({MNode{Frac{FracKind::bar, list({MNode{x}}), list({MNode{x}})}}});
  MList out = restyler(MSty::bold, MScr::roman, false)(l);
  const auto& f = std::get<Frac>(out[0].v);
  EXPECT_EQ(std::get<MRun>(f.den[0].v).sty, MSty::bold);
  EXPECT_EQ(std::get<MRun>(f.den[0].v).scr, MScr::script);

  out = restyler(std::nullopt, MScr::fraktur, true)(list({MNode{x}}));
  EXPECT_EQ(std::get<MRun>(out[0].v).scr, MScr::fraktur);
  EXPECT_EQ(std::get<MRun>(out[0].v).sty, MSty::italic);
  EXPECT_TRUE(std::get<MRun>(out[0].v).nor);
  out = restyler(std::nullopt, MScr::roman, false)(out);
  EXPECT_TRUE(std::get<MRun>(out[0].v).nor);
}

TEST(MathTree, ArgumentsByIndex) {
  MNode n{Nary{}};
  EXPECT_EQ(arg_count(n), 3u);
  std::get<Nary>(n.v).e = list({run("e")});
  EXPECT_EQ(*arg_at(n, 2), list({run("e")}));
  EXPECT_EQ(arg_at(n, 3), nullptr);
  EXPECT_EQ(arg_count(run("x")), 0u);
}

}  // namespace
}  // namespace folimo::doc::math
