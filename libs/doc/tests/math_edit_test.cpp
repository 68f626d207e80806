#include "doc/math_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "doc/math_latex.h"
#include "doc/math_linear.h"

using namespace folimo::doc;
using namespace folimo::doc::math;
using namespace folimo::doc::math_edit;

namespace {

MNode r(std::string t) { return MNode{MRun::make(std::move(t))}; }
MList R(std::string t) { return {r(std::move(t))}; }
MNode frac(MList n, MList d) { return MNode{Frac{FracKind::bar, std::move(n), std::move(d)}}; }
MathPos at(Path p, size_t off) { return MathPos{std::move(p), off}; }
std::string lin(const MList& l) { return math_linear::to_linear(l); }

MNode matrix(std::vector<std::vector<MList>> rows) {
  Matrix m;
  m.rows = std::move(rows);
  return MNode{m};
}

}  // namespace

TEST(MathEditCaret, Clamp) {
  MList l{r("ab"), frac(R("x"), R("y")), r("c")};
  EXPECT_EQ(clamp(l, at({{5, 0}}, 3)), at({}, 4));
  EXPECT_EQ(clamp(l, at({{1, 3}}, 0)), at({}, 2));
  EXPECT_EQ(clamp(l, at({{1, 1}}, 9)), at({{1, 1}}, 1));
  EXPECT_EQ(clamp(l, at({}, 99)), at({}, 4));

  // 70 pairs through a deep enough tree keep the first 64.
  MList deep = R("z");
  for (int i = 0; i < 70; ++i) deep = MList{frac(deep, {})};
  Path p(70, {0, 0});
  MathPos c = clamp(deep, at(p, 5));
  EXPECT_EQ(c.path.size(), kMaxPath);
  EXPECT_EQ(c.off, 1u);
}

TEST(MathEditCaret, LeftRightThroughStructures) {
  MList l{r("ab"), frac(R("n"), R("d")), r("c")};
  EXPECT_EQ(move_right(l, at({}, 2)), at({{1, 0}}, 0));
  EXPECT_EQ(move_left(l, at({}, 3)), at({{1, 1}}, 1));
  EXPECT_EQ(move_right(l, at({{1, 0}}, 1)), at({{1, 1}}, 0));
  EXPECT_EQ(move_right(l, at({{1, 1}}, 1)), at({}, 3));
  EXPECT_EQ(move_left(l, at({{1, 1}}, 0)), at({{1, 0}}, 1));
  EXPECT_EQ(move_left(l, at({{1, 0}}, 0)), at({}, 2));
  EXPECT_FALSE(move_right(l, at({}, 4)));
  EXPECT_FALSE(move_left(l, at({}, 0)));

  Rad hidden{R("3"), true, R("x")};
  EXPECT_EQ(move_right({MNode{hidden}}, at({}, 0)), at({{0, 1}}, 0));
  Nary op;
  op.sub_hide = op.sup_hide = true;
  EXPECT_EQ(move_right({MNode{op}}, at({}, 0)), at({{0, 2}}, 0));
  MList pre{MNode{Script{ScriptKind::pre, R("x"), R("a"), R("b")}}};
  EXPECT_EQ(move_right(pre, at({}, 0)), at({{0, 1}}, 0));
  EXPECT_EQ(move_right(pre, at({{0, 1}}, 1)), at({{0, 2}}, 0));
  EXPECT_EQ(move_right(pre, at({{0, 2}}, 1)), at({{0, 0}}, 0));

  // Every structure kind is entered and left again by moving right.
  std::vector<MNode> kinds = {
      frac(R("a"), R("b")),
      MNode{Script{ScriptKind::subSup, R("a"), R("b"), R("c")}},
      MNode{Rad{R("a"), false, R("b")}},
      MNode{Nary{U'\u2211', std::nullopt, false, false, false, R("a"), R("b"), R("c")}},
      MNode{Delim{U'(', U')', std::nullopt, true, false, {R("a"), R("b")}}},
      MNode{Func{R("a"), R("b")}},
      MNode{Lim{false, R("a"), R("b")}},
      MNode{Acc{U'\u0302', R("a")}},
      MNode{Bar{true, R("a")}},
      MNode{BorderBox{{}, {}, R("a")}},
      MNode{Boxed{R("a")}},
      MNode{GroupChr{U'\u23DF', false, R("a")}},
      MNode{EqArr{{R("a"), R("b")}}},
      matrix({{R("a"), R("b")}, {R("c"), R("d")}}),
      MNode{Phant{true, false, false, false, R("a")}},
  };
  for (const auto& k : kinds) {
    MList one{k};
    MathPos c = at({}, 0);
    size_t steps = 0;
    while (auto next = move_right(one, c)) {
      c = *next;
      ASSERT_LT(++steps, 40u) << k.tag();
    }
    EXPECT_EQ(c, at({}, 1)) << k.tag();
    // And back to the start by moving left, in as many steps.
    size_t back = 0;
    while (auto prev = move_left(one, c)) {
      c = *prev;
      ++back;
    }
    EXPECT_EQ(c, at({}, 0)) << k.tag();
    EXPECT_EQ(back, steps) << k.tag();
  }
}

TEST(MathEditCaret, VerticalHomeEndPlaceholders) {
  // Up from a numerator inside a subSup script's subscript: the superscript's end.
  MList l{MNode{Script{ScriptKind::subSup, R("x"), {frac(R("n"), R("d"))}, R("ss")}}};
  EXPECT_EQ(move_vertical(l, at({{0, 1}, {0, 0}}, 0), true), at({{0, 2}}, 2));
  EXPECT_EQ(move_vertical(l, at({{0, 1}, {0, 0}}, 1), false), at({{0, 1}, {0, 1}}, 1));
  EXPECT_FALSE(move_vertical(l, at({}, 0), true));

  MList m{matrix({{R("a"), R("b"), R("c")}, {R("d"), R("e"), R("f")}})};
  EXPECT_EQ(move_vertical(m, at({{0, 2}}, 0), false), at({{0, 5}}, 0));
  MList ragged{matrix({{R("a"), R("b"), R("c")}, {R("d")}})};
  EXPECT_EQ(move_vertical(ragged, at({{0, 2}}, 0), false), at({{0, 3}}, 0));

  MList f{frac(R("a"), R("bc")), r("z")};
  EXPECT_EQ(home_end(f, at({{0, 1}}, 0), true), at({{0, 1}}, 2));
  EXPECT_EQ(home_end(f, at({{0, 1}}, 2), true), at({}, 2));
  EXPECT_EQ(home_end(f, at({}, 2), true), at({}, 2));
  EXPECT_EQ(home_end(f, at({{0, 1}}, 0), false), at({}, 0));

  EXPECT_FALSE(next_placeholder(f, at({}, 0), false));
  MList holes{frac({}, {}), r("+"), frac({}, R("x"))};
  EXPECT_EQ(next_placeholder(holes, at({}, 0), false), at({{0, 0}}, 0));
  EXPECT_EQ(next_placeholder(holes, at({{0, 0}}, 0), false), at({{0, 1}}, 0));
  EXPECT_EQ(next_placeholder(holes, at({{2, 0}}, 0), false), at({{0, 0}}, 0));  // wraps
  EXPECT_EQ(next_placeholder(holes, at({}, 0), true), at({{2, 0}}, 0));
}

TEST(MathEditTyping, InsertText) {
  MList l = R("ab");
  EXPECT_EQ(insert_text(l, at({}, 1), "x", false), at({}, 2));
  EXPECT_EQ(l, R("axb"));

  MList n = R("ab");
  insert_text(n, at({}, 1), "x", true);
  ASSERT_EQ(n.size(), 3u);
  const auto& mid = std::get<MRun>(n[1].v);
  EXPECT_TRUE(mid.nor);
  EXPECT_EQ(mid.sty, MSty::plain);

  MList between{r("a"), frac(R("1"), R("2")), r("b")};
  insert_text(between, at({}, 1), "x", false);
  EXPECT_EQ(between[0], r("ax"));
  insert_text(between, at({}, 3), "y", false);
  EXPECT_EQ(between[2], r("yb"));
  MList two{frac({}, {}), frac({}, {})};
  insert_text(two, at({}, 1), "x", false);
  EXPECT_EQ(two.size(), 3u);

  MRun lit = MRun::make("L");
  lit.lit = true;
  MList litl{MNode{lit}};
  insert_text(litl, at({}, 1), "x", false);
  EXPECT_EQ(litl.size(), 2u);

  MList hole{frac({}, {})};
  EXPECT_EQ(insert_text(hole, at({{0, 1}}, 0), "q", false), at({{0, 1}}, 1));
  EXPECT_EQ(std::get<Frac>(hole[0].v).den, R("q"));
}

TEST(MathEditTyping, InsertNodes) {
  MList l = R("ab");
  EXPECT_EQ(insert_nodes(l, at({}, 1), {frac({}, {})}), at({{1, 0}}, 0));
  EXPECT_EQ(l.size(), 3u);
  MList m = R("ab");
  EXPECT_EQ(insert_nodes(m, at({}, 2), {r("c")}), at({}, 3));
  EXPECT_EQ(m, R("abc"));
}

TEST(MathEditTyping, BackspaceAndDelete) {
  MList l{r("a"), frac(R("n"), R("d"))};
  MathPos c = delete_back(l, at({}, 2));
  EXPECT_EQ(c, at({{1, 1}}, 1));
  c = delete_back(l, c);
  EXPECT_EQ(c, at({{1, 1}}, 0));
  EXPECT_TRUE(std::get<Frac>(l[1].v).den.empty());

  // Backspace at the start of the numerator dissolves the fraction.
  MList d{r("a"), frac(R("n"), R("m"))};
  EXPECT_EQ(delete_back(d, at({{1, 0}}, 0)), at({}, 1));
  EXPECT_EQ(d, R("anm"));
  MList e{frac(R("n"), R("m"))};
  EXPECT_EQ(delete_back(e, at({{0, 1}}, 0)), at({{0, 0}}, 1));

  MList s{MNode{Script{ScriptKind::sup, R("x"), {}, {}}}};
  MathPos sc = delete_back(s, at({{0, 2}}, 0));
  EXPECT_EQ(sc, at({{0, 0}}, 1));
  EXPECT_EQ(delete_back(s, at({{0, 0}}, 0)), at({}, 0));
  EXPECT_EQ(s, R("x"));

  MList empty{r("a"), frac({}, {})};
  delete_back(empty, at({}, 2));
  EXPECT_EQ(empty, R("a"));

  MList f{frac(R("n"), R("d")), r("z")};
  EXPECT_EQ(delete_forward(f, at({}, 0)), at({{0, 0}}, 0));
  EXPECT_EQ(delete_forward(f, at({{0, 1}}, 1)), at({}, 1));
  MList unchanged = f;
  EXPECT_EQ(delete_forward(f, at({}, 2)), at({}, 2));
  EXPECT_EQ(delete_back(f, at({}, 0)), at({}, 0));
  EXPECT_EQ(f, unchanged);
}

TEST(MathEditTyping, DissolveAndUnbalanced) {
  EXPECT_EQ(dissolve(MNode{Script{ScriptKind::pre, R("x"), R("a"), R("b")}}), (MList{r("a"), r("b"), r("x")}));
  EXPECT_EQ(dissolve(MNode{Rad{R("3"), true, R("x")}}), R("x"));
  EXPECT_EQ(dissolve(MNode{Script{ScriptKind::sup, R("x"), R("lost"), R("2")}}), (MList{r("x"), r("2")}));

  EXPECT_TRUE(unbalanced(R("a\\b")));
  Delim open;
  open.beg = U'(';
  open.elems = {R("a")};
  EXPECT_TRUE(unbalanced({MNode{open}}));
  EXPECT_TRUE(unbalanced({frac({MNode{open}}, {})}));
  MList deep{MNode{open}};
  for (int i = 0; i < 70; ++i) deep = MList{frac(deep, {})};
  EXPECT_FALSE(unbalanced(deep));
}

TEST(MathEditActions, Lists) {
  MList l{MNode{Rad{{}, true, {frac(R("a"), R("b"))}}}};
  auto acts = structure_actions(l, at({{0, 1}, {0, 0}}, 0));
  std::vector<std::pair<std::string, size_t>> got;
  for (auto& a : acts) got.push_back({a.id, a.level});
  std::vector<std::pair<std::string, size_t>> want = {{"frac.skewed", 1}, {"frac.linear", 1},      {"frac.noBar", 1},
                                                      {"remove", 1},      {"rad.toggleDegree", 0}, {"remove", 0}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(acts[4].label, "Show Degree");

  auto first_nary = [](char32_t chr, std::optional<LimLoc> loc) {
    Nary n;
    n.chr = chr;
    n.lim_loc = loc;
    MList l{MNode{n}};
    return structure_actions(l, at({{0, 2}}, 0)).at(0).id;
  };
  EXPECT_EQ(first_nary(U'\u2211', std::nullopt), "nary.limitsSide");
  EXPECT_EQ(first_nary(U'\u222B', std::nullopt), "nary.limitsUnder");
  EXPECT_EQ(first_nary(U'\u222B', LimLoc::undOvr), "nary.limitsSide");
}

TEST(MathEditActions, Apply) {
  Delim one{U'(', U')', std::nullopt, true, false, {R("a")}};
  MList d{MNode{one}};
  for (auto& a : structure_actions(d, at({{0, 0}}, 0))) EXPECT_NE(a.id, "delim.deleteArgument");
  EXPECT_FALSE(apply_structure(d, at({{0, 0}}, 0), 0, "delim.deleteArgument"));

  // Unknown ids of a kind are refused rather than given a default.
  MList f{frac(R("a"), R("b"))};
  EXPECT_FALSE(apply_structure(f, at({{0, 0}}, 0), 0, "frac.wobbly"));
  EXPECT_EQ(std::get<Frac>(f[0].v).kind, FracKind::bar);
  MList arr{MNode{EqArr{{R("a")}}}};
  EXPECT_FALSE(apply_structure(arr, at({{0, 0}}, 0), 0, "eqarr.bogus"));
  MList mx{matrix({{R("a")}})};
  EXPECT_FALSE(apply_structure(mx, at({{0, 0}}, 0), 0, "matrix.bogus"));
  EXPECT_FALSE(apply_structure(f, at({{0, 0}}, 0), 0, "rad.toggleDegree"));
  EXPECT_FALSE(apply_structure(f, at({}, 0), 0, "remove"));

  MList s{MNode{Script{ScriptKind::subSup, R("x"), R("1"), R("2")}}};
  EXPECT_EQ(apply_structure(s, at({{0, 0}}, 0), 0, "script.removeSup"), at({{0, 1}}, 0));
  EXPECT_EQ(std::get<Script>(s[0].v).kind, ScriptKind::sub);
  EXPECT_TRUE(std::get<Script>(s[0].v).sup.empty());

  MList rad{MNode{Rad{R("3"), false, R("x")}}};
  EXPECT_EQ(apply_structure(rad, at({{0, 1}}, 0), 0, "rad.toggleDegree"), at({{0, 1}}, 0));
  EXPECT_TRUE(std::get<Rad>(rad[0].v).deg.empty());
  EXPECT_EQ(apply_structure(rad, at({{0, 1}}, 0), 0, "rad.toggleDegree"), at({{0, 0}}, 0));

  Delim two{U'(', U')', std::nullopt, true, false, {R("a"), R("b")}};
  MList dl{MNode{two}};
  EXPECT_EQ(apply_structure(dl, at({{0, 0}}, 1), 0, "delim.addSeparator"), at({{0, 1}}, 0));
  EXPECT_EQ(std::get<Delim>(dl[0].v).elems.size(), 3u);
  EXPECT_EQ(std::get<Delim>(dl[0].v).sep, U'|');

  MList g{MNode{GroupChr{U'\u23DE', true, R("a")}}};
  apply_structure(g, at({{0, 0}}, 0), 0, "group.flip");
  EXPECT_EQ(std::get<GroupChr>(g[0].v).chr, U'\u23DF');
  EXPECT_FALSE(std::get<GroupChr>(g[0].v).top);

  MList m{matrix({{R("a"), R("b")}, {R("c"), R("d")}})};
  EXPECT_EQ(apply_structure(m, at({{0, 1}}, 0), 0, "matrix.colAfter"), at({{0, 2}}, 0));
  EXPECT_EQ(std::get<Matrix>(m[0].v).rows[0].size(), 3u);
  MList wide{matrix({std::vector<MList>(64)})};
  apply_structure(wide, at({{0, 0}}, 0), 0, "matrix.colAfter");
  EXPECT_EQ(std::get<Matrix>(wide[0].v).rows[0].size(), 64u);
  MList col{matrix({{R("a")}, {R("b")}})};
  apply_structure(col, at({{0, 0}}, 0), 0, "matrix.deleteCol");
  EXPECT_EQ(std::get<Matrix>(col[0].v).rows.size(), 2u);

  MList rm{r("z"), frac(R("a"), R("b"))};
  EXPECT_EQ(apply_structure(rm, at({{1, 1}}, 1), 0, "remove"), at({}, 1));
  EXPECT_EQ(rm, R("zab"));
}

TEST(MathEditActions, NumberEquation) {
  MList l = R("E=mc#1");
  EXPECT_TRUE(number_equation(l));
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(std::get<EqArr>(l[0].v).rows.at(0), R("E=mc#1"));
  EXPECT_FALSE(number_equation(l));
  MRun lit = MRun::make("#");
  lit.lit = true;
  MList ll{MNode{lit}};
  EXPECT_FALSE(number_equation(ll));
  MList nested{frac(R("#"), R("b"))};
  EXPECT_FALSE(number_equation(nested));
}

TEST(MathEditBuild, LinearBuildUp) {
  MList empty = R("ab");
  EXPECT_FALSE(build_up(empty, at({}, 0), false));
  MList plain = R("abc");
  EXPECT_FALSE(build_up(plain, at({}, 3), false));
  EXPECT_EQ(plain, R("abc"));

  MList f = R("a/b");
  auto c = build_up(f, at({}, 3), false);
  ASSERT_TRUE(c);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Frac>(f[0].v));
  EXPECT_EQ(*c, at({}, 1));
  // Idempotent: a second trigger changes nothing.
  MList before = f;
  EXPECT_FALSE(build_up(f, *c, false));
  EXPECT_EQ(f, before);

  MList open = R("(a+b");
  EXPECT_FALSE(build_up(open, at({}, 4), false));
  EXPECT_EQ(open, R("(a+b"));

  MRun text = MRun::make("x/y");
  text.nor = true;
  MList bounded{MNode{text}, r("a/b")};
  ASSERT_TRUE(build_up(bounded, at({}, 6), false));
  EXPECT_EQ(bounded[0], MNode{text});

  MList numbered = R("E=mc^2#(1)");
  ASSERT_TRUE(build_up(numbered, at({}, 10), false));
  EXPECT_FALSE(std::holds_alternative<EqArr>(numbered[0].v));

  // Unbuilt text before an operator is built with the rest; after a built
  // structure, the tail builds on its own and the structure stays.
  MList sum = R("a/b+c/d");
  ASSERT_TRUE(build_up(sum, at({}, 7), false));
  EXPECT_EQ(sum.size(), 3u);
  MList tail{frac(R("a"), R("b")), r("+c/d")};
  ASSERT_TRUE(build_up(tail, at({}, 5), false));
  EXPECT_EQ(tail, sum);
}

TEST(MathEditBuild, LatexBuildUp) {
  MList f = R("\\frac{a}{b}");
  auto c = build_up(f, at({}, 11), true);
  ASSERT_TRUE(c);
  EXPECT_TRUE(std::holds_alternative<Frac>(f.at(0).v));
  EXPECT_FALSE(build_up(f, *c, true));

  // After a built structure only the tail is read; the structure stays.
  MList tail{f.at(0), r("+c^2")};
  auto t = build_up(tail, at({}, 5), true);
  ASSERT_TRUE(t);
  ASSERT_EQ(tail.size(), 3u);
  EXPECT_EQ(tail[0], f[0]);
  EXPECT_TRUE(std::holds_alternative<Script>(tail[2].v));
  EXPECT_FALSE(build_up(tail, *t, true));

  MList open = R("\\frac{a}{b");
  EXPECT_FALSE(build_up(open, at({}, 10), true));
  EXPECT_EQ(open, R("\\frac{a}{b"));
}

TEST(MathEditBuild, Autocorrect) {
  MList l = R("x\\alpha");
  EXPECT_EQ(autocorrect(l, at({}, 7)), at({}, 2));
  EXPECT_EQ(l, R("xα"));
  for (const char* t : {"\\alph", "\\alpha2", "\\alpha b", "x\\"}) {
    MList u = R(t);
    size_t n = std::string(t).size();
    EXPECT_FALSE(autocorrect(u, at({}, n))) << t;
    EXPECT_EQ(u, R(t));
  }
  MList mid = R("\\betaxy");
  EXPECT_EQ(autocorrect(mid, at({}, 5)), at({}, 1));
  EXPECT_EQ(mid, R("βxy"));
  MList two = R("\\alpha\\beta");
  autocorrect(two, at({}, 11));
  EXPECT_EQ(two, R("\\alphaβ"));
  MRun nor = MRun::make("\\alpha");
  nor.nor = true;
  MList norl{MNode{nor}};
  EXPECT_FALSE(autocorrect(norl, at({}, 6)));
  MList after{frac(R("a"), R("b"))};
  EXPECT_FALSE(autocorrect(after, at({}, 1)));
}

TEST(MathEditBuild, TypingKeyByKeyStaysConsistent) {
  // Typing with the build-up triggers of a session: autocorrect then
  // build-up on space, the space inserted only when nothing changed.
  std::string input = "a/b + \\alpha x^2 = \\sum_(i=1)^n i ";
  MList nodes;
  MathPos c;
  for (char ch : input) {
    if (ch == ' ') {
      bool changed = false;
      if (auto a = autocorrect(nodes, c)) c = *a, changed = true;
      if (auto b = build_up(nodes, c, false)) c = *b, changed = true;
      if (changed) continue;
    }
    c = insert_text(nodes, c, std::string(1, ch), false);
    c = clamp(nodes, c);
  }
  EXPECT_EQ(c, clamp(nodes, c));
  std::string out = lin(nodes);
  EXPECT_NE(out.find("α"), std::string::npos) << out;
  EXPECT_TRUE(std::holds_alternative<Frac>(nodes.at(0).v)) << out;
}

TEST(MathEditRobustness, EveryOperationReturnsAValidCaret) {
  // A fixed pseudo-random walk of moves, typing, deleting, actions and
  // build-up over structured equations: every caret handed back must be valid
  // for the tree as it then stands.
  const char* sources[] = {
      "\\frac{a}{b}+\\sqrt[3]{x}",
      "\\sum_{i=1}^{n} i^2 \\left( x \\middle| y \\right)",
      "\\begin{pmatrix}1&2\\\\3\\end{pmatrix} \\overbrace{a+b}^{n}",
      "{}_{a}^{b}{x} \\lim_{x\\to 0} f \\boxed{z} \\phantom{q}",
      "\\begin{aligned}a&=b\\\\c&=d\\end{aligned}",
  };
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (const char* src : sources) {
    MList nodes = math_latex::parse_latex(src);
    MathPos c;
    for (int step = 0; step < 400; ++step) {
      switch (next(12)) {
        case 0:
          c = move_right(nodes, c).value_or(c);
          break;
        case 1:
          c = move_left(nodes, c).value_or(c);
          break;
        case 2:
          c = move_vertical(nodes, c, next(2)).value_or(c);
          break;
        case 3:
          c = home_end(nodes, c, next(2));
          break;
        case 4:
          c = next_placeholder(nodes, c, next(2)).value_or(c);
          break;
        case 5:
          c = insert_text(nodes, c, next(2) ? "x" : "/", false);
          break;
        case 6:
          c = delete_back(nodes, c);
          break;
        case 7:
          c = delete_forward(nodes, c);
          break;
        case 8:
          c = insert_nodes(nodes, c, {frac({}, {})});
          break;
        case 9: {
          auto acts = structure_actions(nodes, c);
          if (!acts.empty()) {
            const auto& a = acts[next(uint32_t(acts.size()))];
            c = apply_structure(nodes, c, a.level, a.id).value_or(c);
          }
          break;
        }
        case 10:
          c = build_up(nodes, c, next(2)).value_or(c);
          break;
        default:
          c = autocorrect(nodes, c).value_or(c);
          break;
      }
      ASSERT_EQ(c, clamp(nodes, c)) << src << " step " << step;
    }
  }
}
