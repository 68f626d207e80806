#include <gtest/gtest.h>

#include <chrono>

#include "base/utf8.h"
#include "doc/math_linear.h"
#include "doc/math_symbols.h"
#include "doc/math_tree.h"

namespace folimo::doc::math_linear {
namespace {

using namespace math;

MNode run(std::string t) { return MNode{MRun::make(std::move(t))}; }
MList L(std::initializer_list<MNode> l) { return MList(l); }
MList R(std::string t) { return L({run(std::move(t))}); }
std::string cp(char32_t c) {
  std::string s;
  base::utf8::append(s, c);
  return s;
}
const std::string kApply = cp(kFuncApply);

TEST(LinearWrite, Fractions) {
  EXPECT_EQ(to_linear(L({MNode{Frac{FracKind::bar, R("a"), R("b")}}})), "a/b");
  EXPECT_EQ(to_linear(L({MNode{Frac{FracKind::skewed, R("a"), R("b")}}})), "a⁄b");
  EXPECT_EQ(to_linear(L({MNode{Frac{FracKind::linear, R("a"), R("b")}}})), "a∕b");
  EXPECT_EQ(to_linear(L({MNode{Frac{FracKind::noBar, R("a"), R("b")}}})), "a¦b");
  EXPECT_EQ(to_linear(L({MNode{Frac{FracKind::bar, R("a+b"), R("c")}}})), "(a+b)/c");
  EXPECT_EQ(to_linear(L({MNode{Frac{FracKind::bar, {}, R("c")}}})), "()/c");
  EXPECT_EQ(to_linear(L({MNode{Frac{FracKind::bar, L({MNode{Frac{FracKind::bar, R("a"), R("b")}}}), R("c")}}})),
            "(a/b)/c");
}

TEST(LinearWrite, Scripts) {
  auto sup = [](std::string s) { return to_linear(L({MNode{Script{ScriptKind::sup, R("x"), {}, R(std::move(s))}}})); };
  EXPECT_EQ(sup("ab"), "x^(ab)");
  EXPECT_EQ(sup("12"), "x^12");
  EXPECT_EQ(sup("1.5"), "x^1.5");
  EXPECT_EQ(sup(".5"), "x^(.5)");
  EXPECT_EQ(sup("−1"), "x^(−1)");
  EXPECT_EQ(to_linear(L({MNode{Script{ScriptKind::pre, R("x"), {}, R("2")}}})), "_()^2▒x");
}

TEST(LinearWrite, RootsOperatorsAndFunctions) {
  EXPECT_EQ(to_linear(L({MNode{Rad{R("3"), true, R("x")}}})), "√x");
  EXPECT_EQ(to_linear(L({MNode{Rad{R("3"), false, R("x")}}})), "√(3&x)");
  Nary n;
  n.chr = U'∑';
  n.sub_hide = true;
  n.sub = R("i");
  n.e = R("x");
  EXPECT_EQ(to_linear(L({MNode{n}})), "∑▒x");
  n.sub_hide = false;
  n.sub = R("i=1");
  EXPECT_EQ(to_linear(L({MNode{n}})), "∑_(i=1)▒x");
  EXPECT_EQ(to_linear(L({MNode{Func{R("sin"), R("x")}}})), "sin" + kApply + "x");
  EXPECT_EQ(to_linear(L({MNode{Lim{false, R("lim"), R("n→∞")}}})), "lim┬(n→∞)");
}

TEST(LinearWrite, Brackets) {
  auto d = [](std::optional<char32_t> b, std::optional<char32_t> e, std::vector<MList> els) {
    Delim x;
    x.beg = b;
    x.end = e;
    x.sep = U'‖';
    x.elems = std::move(els);
    return to_linear(L({MNode{x}}));
  };
  EXPECT_EQ(d(U'(', U')', {R("a")}), "(a)");
  EXPECT_EQ(d({}, {}, {R("a")}), "〖a〗");
  EXPECT_EQ(d(U'|', U'|', {R("a")}), "├|a|┤");
  EXPECT_EQ(d(U'(', {}, {R("a")}), "├(a┤");
  EXPECT_EQ(d(U'(', U')', {R("a"), R("b")}), "(a│b)");
}

TEST(LinearWrite, ArraysAndMatrices) {
  EXPECT_EQ(to_linear(L({MNode{EqArr{{R("a"), R("b")}}}})), "█(a@b)");
  EXPECT_EQ(to_linear(L({MNode{EqArr{{R("E=mc^2#(1)")}}}})), "E=mc^2#(1)");
  MRun nor = MRun::make("#");
  nor.nor = true;
  EXPECT_EQ(to_linear(L({MNode{EqArr{{L({MNode{nor}})}}}})), "█(#)");
  Matrix m;
  m.rows = {{R("a"), R("b")}, {R("c"), R("d")}};
  EXPECT_EQ(to_linear(L({MNode{m}})), "■(a&b@c&d)");
}

TEST(LinearWrite, DeepListsWriteNothing) {
  MList l = R("x");
  for (int i = 0; i < 70; ++i) l = L({MNode{Boxed{l}}});
  std::string s = to_linear(l);
  EXPECT_NE(s.find("()"), std::string::npos);
  EXPECT_EQ(s.find('x'), std::string::npos);
}

TEST(LinearHelpers, MergeRuns) {
  MRun b = MRun::make("b");
  b.brk = 0;
  EXPECT_EQ(merge_runs(L({run("a"), MNode{b}})).size(), 2u);
  MList m = merge_runs(L({MNode{Frac{FracKind::bar, L({run("a"), run("b")}), {}}}}));
  EXPECT_EQ(std::get<Frac>(m[0].v).num, R("ab"));
}

TEST(LinearHelpers, MathAlnum) {
  EXPECT_EQ(math_alnum(U'x', false, true, MScr::roman), 0x1D465u);
  EXPECT_EQ(math_alnum(U'h', false, true, MScr::roman), 0x210Eu);
  EXPECT_EQ(math_alnum(U'R', false, false, MScr::doubleStruck), U'ℝ');
  EXPECT_EQ(math_alnum(U'7', true, false, MScr::roman), 0x1D7D5u);
  EXPECT_EQ(math_alnum(U'α', false, true, MScr::roman), 0x1D6FCu);
  EXPECT_EQ(math_alnum(U'∂', true, false, MScr::roman), U'∂');
  EXPECT_EQ(math_alnum(U'∂', false, true, MScr::roman), 0x1D715u);
  EXPECT_EQ(math_alnum(U'x', false, false, MScr::roman), U'x');
  EXPECT_EQ(math_alnum(U'Ω', true, false, MScr::roman), 0x1D6C0u);
  EXPECT_EQ(math_alnum(U'a', true, true, MScr::sansSerif), 0x1D656u);
  EXPECT_EQ(math_alnum(U'1', false, false, MScr::script), U'1');
}

TEST(LinearHelpers, NumberMarkAndDepth) {
  EXPECT_FALSE(has_number_mark(L({MNode{Frac{FracKind::bar, R("#"), R("b")}}})));
  MRun nor = MRun::make("#");
  nor.nor = true;
  EXPECT_FALSE(has_number_mark(L({MNode{nor}})));
  EXPECT_TRUE(has_number_mark(R("x#")));

  auto levels = [](int n) {
    MNode node = run("x");
    for (int i = 1; i < n; ++i) node = MNode{Boxed{L({node})}};
    return node;
  };
  EXPECT_FALSE(too_deep(levels(1)));
  EXPECT_FALSE(too_deep(levels(31)));
  EXPECT_TRUE(too_deep(levels(32)));
}

// Parsing.

TEST(LinearParse, Fractions) {
  EXPECT_EQ(parse("a/b"), L({MNode{Frac{FracKind::bar, R("a"), R("b")}}}));
  EXPECT_EQ(parse("a+b/c"), L({run("a+"), MNode{Frac{FracKind::bar, R("b"), R("c")}}}));
  EXPECT_EQ(parse("(a+b)/c"), L({MNode{Frac{FracKind::bar, R("a+b"), R("c")}}}));
  EXPECT_EQ(parse("a b/c"), L({run("a"), MNode{Frac{FracKind::bar, R("b"), R("c")}}}));
  EXPECT_EQ(parse("12/3"), L({MNode{Frac{FracKind::bar, R("12"), R("3")}}}));
  EXPECT_EQ(parse("a/(b+c)d"), L({MNode{Frac{FracKind::bar, R("a"), R("b+c")}}, run("d")}));
  EXPECT_EQ(parse("a/="), L({MNode{Frac{FracKind::bar, R("a"), R("=")}}}));
  EXPECT_EQ(parse("a/"), L({MNode{Frac{FracKind::bar, R("a"), {}}}}));
  EXPECT_EQ(parse("/b"), L({MNode{Frac{FracKind::bar, {}, R("b")}}}));
}

TEST(LinearParse, Scripts) {
  EXPECT_EQ(parse("x^2"), L({MNode{Script{ScriptKind::sup, R("x"), {}, R("2")}}}));
  MList subsup = L({MNode{Script{ScriptKind::subSup, R("x"), R("i"), R("2")}}});
  EXPECT_EQ(parse("x_i^2"), subsup);
  EXPECT_EQ(parse("x^2_i"), subsup);
  MNode inner{Script{ScriptKind::sup, R("x"), {}, R("a")}};
  EXPECT_EQ(parse("x^a^b"), L({MNode{Script{ScriptKind::sup, L({inner}), {}, R("b")}}}));
  EXPECT_EQ(parse("x^ab"), L({MNode{Script{ScriptKind::sup, R("x"), {}, R("a")}}, run("b")}));
  EXPECT_EQ(parse("x^12.5"), L({MNode{Script{ScriptKind::sup, R("x"), {}, R("12.5")}}}));
  EXPECT_EQ(parse("x^-1"), L({MNode{Script{ScriptKind::sup, R("x"), {}, R("-1")}}}));
  EXPECT_EQ(parse("x^(a+b)"), L({MNode{Script{ScriptKind::sup, R("x"), {}, R("a+b")}}}));
  MNode pre{Script{ScriptKind::pre, R("x"), R("a"), R("b")}};
  EXPECT_EQ(parse("_a^b▒x"), L({pre}));
  EXPECT_EQ(parse("y _a^b▒x"), L({run("y"), pre}));
  EXPECT_EQ(parse("y_a"), L({MNode{Script{ScriptKind::sub, R("y"), R("a"), {}}}}));
}

TEST(LinearParse, RootsAndOperators) {
  EXPECT_EQ(parse("√x"), L({MNode{Rad{{}, true, R("x")}}}));
  EXPECT_EQ(parse("√(3&x)"), L({MNode{Rad{R("3"), false, R("x")}}}));
  EXPECT_EQ(parse("∛x"), L({MNode{Rad{R("3"), false, R("x")}}}));
  MList sum = parse("∑_(i=1)^n▒i");
  ASSERT_EQ(sum.size(), 1u);
  const auto& n = std::get<Nary>(sum[0].v);
  EXPECT_EQ(n.sub, R("i=1"));
  EXPECT_EQ(n.sup, R("n"));
  EXPECT_EQ(n.e, R("i"));
  EXPECT_FALSE(n.sub_hide || n.sup_hide);
  MList integral = parse("∫▒f");
  const auto& i = std::get<Nary>(integral[0].v);
  EXPECT_TRUE(i.sub_hide && i.sup_hide);
  MList bare = parse("∑ x");
  ASSERT_EQ(bare.size(), 2u);
  EXPECT_TRUE(std::get<Nary>(bare[0].v).e.empty());
  EXPECT_EQ(bare[1], run("x"));
}

MNode fname(std::string n) {
  MRun r = MRun::make(std::move(n));
  r.sty = MSty::plain;
  return MNode{r};
}

TEST(LinearParse, Functions) {
  MList sinx = L({MNode{Func{L({fname("sin")}), R("x")}}});
  EXPECT_EQ(parse("sin x"), sinx);
  EXPECT_EQ(parse("sin" + kApply + "x"), sinx);
  EXPECT_EQ(parse("sin(x)"), sinx);
  EXPECT_EQ(parse("sinx"), R("sinx"));
  MList sq = parse("sin^2 x");
  ASSERT_EQ(sq.size(), 1u);
  EXPECT_EQ(std::get<Func>(sq[0].v).name, L({MNode{Script{ScriptKind::sup, L({fname("sin")}), {}, R("2")}}}));
  MList lim = parse("lim_(n→∞) a_n");
  ASSERT_EQ(lim.size(), 1u);
  const auto& f = std::get<Func>(lim[0].v);
  EXPECT_EQ(f.name, L({MNode{Lim{false, L({fname("lim")}), R("n→∞")}}}));
  EXPECT_EQ(f.e, L({MNode{Script{ScriptKind::sub, R("a"), R("n"), {}}}}));
  MList lg = parse("log_2 x");
  EXPECT_EQ(std::get<Func>(lg[0].v).name, L({MNode{Script{ScriptKind::sub, L({fname("log")}), R("2"), {}}}}));
}

Delim delim(std::optional<char32_t> b, std::optional<char32_t> e, std::vector<MList> els) {
  Delim d;
  d.beg = b;
  d.end = e;
  d.grow = true;
  if (els.size() >= 2) d.sep = U'|';
  d.elems = std::move(els);
  return d;
}

TEST(LinearParse, Brackets) {
  EXPECT_EQ(parse("(a│b)"), L({MNode{delim(U'(', U')', {R("a"), R("b")})}}));
  EXPECT_EQ(parse("(a"), L({MNode{delim(U'(', {}, {R("a")})}}));
  EXPECT_EQ(parse("a)"), R("a)"));
  EXPECT_EQ(parse("|x|"), L({MNode{delim(U'|', U'|', {R("x")})}}));
  EXPECT_EQ(parse("|x"), R("|x"));
  EXPECT_EQ(parse("├(a┤"), L({MNode{delim(U'(', {}, {R("a")})}}));
  EXPECT_EQ(parse("├((a)┤"), L({MNode{delim(U'(', {}, {L({MNode{delim(U'(', U')', {R("a")})}})})}}));
  EXPECT_EQ(parse("├a┤"), L({MNode{delim({}, {}, {R("a")})}}));
  EXPECT_EQ(parse("〖a+b〗"), L({MNode{delim({}, {}, {R("a+b")})}}));
}

TEST(LinearParse, ArraysAndOthers) {
  Matrix m;
  m.rows = {{R("1"), R("2")}, {R("3"), R("4")}};
  EXPECT_EQ(parse("■(1&2@3&4)"), L({MNode{m}}));
  EXPECT_EQ(parse("█(x=1@y=2)"), L({MNode{EqArr{{R("x=1"), R("y=2")}}}}));
  EXPECT_EQ(parse("█(a&=b)"), L({MNode{EqArr{{R("a&=b")}}}}));
  EXPECT_EQ(parse("█x"), R("█x"));
  MList brace = parse("⏞(a+b)┴n");
  ASSERT_EQ(brace.size(), 1u);
  const auto& lim = std::get<Lim>(brace[0].v);
  EXPECT_TRUE(lim.upper);
  EXPECT_EQ(lim.lim, R("n"));
  EXPECT_EQ(lim.e, L({MNode{GroupChr{U'⏞', true, R("a+b")}}}));
  EXPECT_EQ(parse("x\u0302"), L({MNode{Acc{U'\u0302', R("x")}}}));
  EXPECT_EQ(parse("E=mc^2#(1)").size(), 1u);
  EXPECT_TRUE(std::holds_alternative<EqArr>(parse("E=mc^2#(1)")[0].v));
}

TEST(LinearParse, RoundTripsEveryStructure) {
  // write → parse → write gives the same text for every mark the writer uses.
  const char* texts[] = {"a/b",     "a⁄b",        "a∕b",        "a¦b",    "(a+b)/c",     "x^2",     "x_i^2",
                         "x^(ab)",  "_a^b▒x",     "√x",         "√(3&x)", "∑_(i=1)^n▒i", "∫▒f",     "(a)",
                         "〖a〗",   "├|a|┤",      "├(a┤",       "(a│b)",  "[a]",         "⟨a│b⟩",   "lim┬(n→∞)",
                         "x\u0302", "¯x",         "▁x",         "▭x",     "□x",          "⏞(a+b)",  "⟡x",
                         "█(a@b)",  "■(a&b@c&d)", "E=mc^2#(1)", "├[a)┤",  "x^(−1)",      "(a/b)/c", "a/(b+c)"};
  for (const char* t : texts) {
    std::string once = to_linear(parse(t));
    EXPECT_EQ(to_linear(parse(once)), once) << t;
  }
  std::string f = "sin" + kApply + "x";
  EXPECT_EQ(to_linear(parse(f)), f);
  std::string lim = "lim┬(n→∞)" + kApply + "a";
  EXPECT_EQ(to_linear(parse(to_linear(parse(lim)))), to_linear(parse(lim)));
}

TEST(LinearParse, LimitsEndInBoundedTime) {
  std::string big(25000, 'a');
  MList l = parse(big);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(std::get<MRun>(l[0].v).text.size(), 20000u);

  std::string nest;
  for (int i = 0; i < 50; ++i) nest += "a/(";
  nest += "a";
  for (int i = 0; i < 50; ++i) nest += ")";
  MList deep = parse(nest);
  ASSERT_FALSE(deep.empty());
  // Somewhere below the depth limit the rest of the input stays one run.
  std::string text = to_linear(deep);
  EXPECT_NE(text.find("a/(a/("), std::string::npos);

  const std::string adversarial[] = {std::string(20000, '('),
                                     std::string(20000, '|'),
                                     [] {
                                       std::string s;
                                       for (int i = 0; i < 6000; ++i) s += "├";
                                       return s;
                                     }(),
                                     [] {
                                       std::string s;
                                       for (int i = 0; i < 4000; ++i) s += "├|";
                                       for (int i = 0; i < 4000; ++i) s += "┤";
                                       return s;
                                     }(),
                                     [] {
                                       std::string s;
                                       for (int i = 0; i < 5000; ++i) s += "x^";
                                       return s;
                                     }(),
                                     [] {
                                       std::string s;
                                       for (int i = 0; i < 5000; ++i) s += "a/";
                                       return s;
                                     }()};
  for (const auto& s : adversarial) {
    auto t0 = std::chrono::steady_clock::now();
    MList out = parse(s);
    // Generous: the bound is the step limit, not a speed target.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    EXPECT_FALSE(out.empty());
  }
}

TEST(LinearParse, BadUtf8BecomesReplacementCharacters) {
  MList l = parse(std::string("a\xff/b"));
  EXPECT_FALSE(l.empty());
}

TEST(SymbolNames, Lookup) {
  using math_symbols::symbol;
  EXPECT_EQ(symbol("alpha"), U'α');
  EXPECT_EQ(symbol("Alpha"), U'Α');
  EXPECT_EQ(symbol("ALPHA"), std::nullopt);
  EXPECT_EQ(symbol("xi"), U'ξ');
  EXPECT_EQ(symbol("Xi"), U'Ξ');
  EXPECT_EQ(symbol("doubleR"), U'ℝ');
  EXPECT_EQ(symbol("doubleRR"), std::nullopt);
  EXPECT_EQ(symbol("double1"), char32_t(0x1D7D9));
  EXPECT_EQ(symbol("scriptL"), U'ℒ');
  EXPECT_EQ(symbol("frakturg"), char32_t(0x1D524));
  EXPECT_EQ(symbol("script1"), std::nullopt);
  EXPECT_EQ(symbol("to"), U'→');
  EXPECT_EQ(symbol("funcapply"), kFuncApply);
  EXPECT_EQ(symbol("tvec"), U'\u20E1');
  EXPECT_EQ(symbol(""), std::nullopt);
}

}  // namespace
}  // namespace folimo::doc::math_linear
