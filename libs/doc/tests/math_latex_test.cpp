#include "doc/math_latex.h"

#include <gtest/gtest.h>

#include <string>

#include "doc/math_linear.h"

using namespace folimo::doc;
using namespace folimo::doc::math;
using math_latex::parse_latex;
using math_latex::to_latex;

namespace {

MNode r(std::string t, std::optional<MSty> sty = std::nullopt) {
  MRun run = MRun::make(std::move(t));
  run.sty = sty;
  return MNode{run};
}
template <class T>
T only(const MList& l) {
  EXPECT_EQ(l.size(), 1u);
  return std::get<T>(l.at(0).v);
}
std::string text_of(const MList& l) { return math_linear::to_linear(l); }

}  // namespace

TEST(MathLatexRead, ScriptsFractionsRoots) {
  EXPECT_TRUE(parse_latex("").empty());
  EXPECT_TRUE(parse_latex("   ").empty());
  for (const char* src : {"x_1^2", "x^2_1"}) {
    const auto& s = only<Script>(parse_latex(src));
    EXPECT_EQ(s.kind, ScriptKind::subSup) << src;
  }
  const auto& nested = only<Script>(parse_latex("x^a^b"));
  EXPECT_EQ(std::get<Script>(nested.base.at(0).v).kind, ScriptKind::sup);

  const auto& f = only<Frac>(parse_latex("\\frac12"));
  EXPECT_EQ(f.num, MList{r("1")});
  EXPECT_EQ(f.den, MList{r("2")});
  EXPECT_TRUE(only<Frac>(parse_latex("\\frac{a}")).den.empty());

  const auto& sq = only<Rad>(parse_latex("\\sqrt{x}"));
  EXPECT_TRUE(sq.deg_hide);
  EXPECT_TRUE(sq.deg.empty());
  const auto& cube = only<Rad>(parse_latex("\\sqrt[3]{x}"));
  EXPECT_FALSE(cube.deg_hide);
  EXPECT_EQ(cube.deg, MList{r("3")});
}

TEST(MathLatexRead, OperatorsAndFunctions) {
  MList l = parse_latex("\\sum_{i=1}^{n} i^2 + 1");
  ASSERT_EQ(l.size(), 2u);
  const auto& n = std::get<Nary>(l[0].v);
  EXPECT_EQ(n.chr, U'\u2211');
  EXPECT_FALSE(n.sub_hide);
  EXPECT_FALSE(n.sup_hide);
  EXPECT_EQ(n.sub, MList{r("i=1")});
  EXPECT_EQ(std::get<Script>(n.e.at(0).v).kind, ScriptKind::sup);
  EXPECT_EQ(l[1], r("+1"));

  const auto& sin = only<Func>(parse_latex("\\sin^2 x"));
  EXPECT_EQ(std::get<Script>(sin.name.at(0).v).base, MList{r("sin", MSty::plain)});
  EXPECT_EQ(sin.e, MList{r("x")});
  const auto& lim = only<Func>(parse_latex("\\lim_{x\\to 0} f"));
  EXPECT_EQ(std::get<Lim>(lim.name.at(0).v).e, MList{r("lim", MSty::plain)});
  MList sin2x = parse_latex("\\sin 2x");
  ASSERT_EQ(sin2x.size(), 2u);
  EXPECT_EQ(std::get<Func>(sin2x[0].v).e, MList{r("2")});
}

TEST(MathLatexRead, DelimitersAndEnvironments) {
  auto d = only<Delim>(parse_latex("\\left( x \\middle. y \\right."));
  EXPECT_EQ(d.beg, U'(');
  EXPECT_EQ(d.elems.size(), 2u);
  EXPECT_EQ(d.sep, U'|');
  EXPECT_FALSE(d.end);

  const auto& pm = only<Delim>(parse_latex("\\begin{pmatrix}1&2\\\\3&4\\\\\\end{pmatrix}"));
  EXPECT_EQ(pm.beg, U'(');
  EXPECT_EQ(pm.end, U')');
  const auto& m = only<Matrix>(pm.elems.at(0));
  ASSERT_EQ(m.rows.size(), 2u);
  EXPECT_EQ(m.rows[1].size(), 2u);

  const auto& a = only<EqArr>(parse_latex("\\begin{align*}a&=b\\\\c&=d\\end{align*}"));
  ASSERT_EQ(a.rows.size(), 2u);
  EXPECT_EQ(a.rows[0], MList{r("a&=b")});

  const auto& cases = only<Delim>(parse_latex("\\begin{cases}1&x>0\\\\0&x\\le 0\\end{cases}"));
  EXPECT_EQ(cases.beg, U'{');
  EXPECT_FALSE(cases.end);
}

TEST(MathLatexRead, TextNumberMarkAndSymbols) {
  EXPECT_TRUE(std::holds_alternative<EqArr>(parse_latex("x # 1").at(0).v));
  EXPECT_FALSE(std::holds_alternative<EqArr>(parse_latex("x \\# 1").at(0).v));
  EXPECT_FALSE(std::holds_alternative<EqArr>(parse_latex("\\text{#}").at(0).v));

  MList tl = parse_latex("\\text{a   b}");
  const auto& t = std::get<MRun>(tl.at(0).v);
  EXPECT_EQ(t.text, "a b");
  EXPECT_TRUE(t.nor);
  EXPECT_EQ(parse_latex("a   b"), MList{r("ab")});
  EXPECT_EQ(parse_latex("\\foo"), MList{r("\\foo")});
  EXPECT_EQ(parse_latex("\\alpha"), MList{r("α")});
  EXPECT_EQ(parse_latex("\\quad"), MList{r("\u2003")});
}

TEST(MathLatexRead, MalformedInputGivesATree) {
  struct Case {
    const char* src;
    const char* linear;
  } cases[] = {
      {"}}a{b", "ab"},         // stray closers skipped, missing closer tolerated
      {"\\frac{a}{b", "a/b"},  // unclosed group ends at the end
      {"a & b", "a&b"},        // stray column mark is text
      {"\\unknown x", "\\unknownx"},
      {"x^", "x^()"},
      {"\\left( x", ""},           // no \right: end absent
      {"\\begin{matrix}a&b", ""},  // no \end
  };
  for (const auto& c : cases) {
    MList l = parse_latex(c.src);
    EXPECT_FALSE(l.empty()) << c.src;
    if (*c.linear) {
      EXPECT_EQ(text_of(l), c.linear) << c.src;
    }
  }
  EXPECT_FALSE(std::get<Delim>(parse_latex("\\left( x").at(0).v).end);
  EXPECT_TRUE(parse_latex("\\").empty());  // a lone trailing backslash is dropped
}

TEST(MathLatexRead, DepthAndLengthLimits) {
  // 40 nested groups: the 32nd group's contents and all after them are dropped.
  std::string src;
  for (int i = 0; i < 40; ++i) src += "{a";
  for (int i = 0; i < 40; ++i) src += "}";
  MList l = parse_latex(src);
  std::string lin = text_of(l);
  EXPECT_EQ(lin, std::string(31, 'a'));

  // 64 nested fractions read without failure.
  std::string deep;
  for (int i = 0; i < 64; ++i) deep += "\\frac{";
  deep += "x";
  for (int i = 0; i < 64; ++i) deep += "}{y}";
  EXPECT_FALSE(parse_latex(deep).empty());

  std::string longer(20001, 'a');
  longer.back() = 'b';
  EXPECT_EQ(parse_latex(longer), MList{r(std::string(20000, 'a'))});
}

TEST(MathLatexWrite, Forms) {
  auto sup = [](MList b, MList s) {
    Script sc;
    sc.kind = ScriptKind::sup;
    sc.base = std::move(b);
    sc.sup = std::move(s);
    return MNode{sc};
  };
  EXPECT_EQ(to_latex({}), "");
  EXPECT_EQ(to_latex({r("sin", MSty::plain)}), "\\sin");
  EXPECT_EQ(to_latex({sup({r("x")}, {r("2")})}), "{x}^{2}");
  Script pre;
  pre.kind = ScriptKind::pre;
  pre.base = {r("x")};
  pre.sub = {r("a")};
  pre.sup = {r("b")};
  EXPECT_EQ(to_latex({MNode{pre}}), "{}_{a}^{b}{x}");
  Frac nb{FracKind::noBar, {r("a")}, {r("b")}};
  EXPECT_EQ(to_latex({MNode{nb}}), "\\genfrac{}{}{0pt}{}{a}{b}");
  Frac lin{FracKind::linear, {r("a")}, {r("b")}};
  EXPECT_EQ(to_latex({MNode{lin}}), "{a}/{b}");
  Rad rad{{r("3")}, true, {r("x")}};
  EXPECT_EQ(to_latex({MNode{rad}}), "\\sqrt{x}");
  Nary integral;
  integral.chr = U'\u222B';
  integral.lim_loc = LimLoc::subSup;
  integral.sub_hide = integral.sup_hide = true;
  EXPECT_EQ(to_latex({MNode{integral}}), "\\int {}");
  Nary sum = integral;
  sum.chr = U'\u2211';
  EXPECT_EQ(to_latex({MNode{sum}}), "\\sum\\nolimits {}");
  Delim three;
  three.beg = U'(';
  three.elems = {{r("a")}, {r("b")}, {r("c")}};
  EXPECT_EQ(to_latex({MNode{three}}), "\\left(a\\middle|b\\middle|c\\right.");
  EXPECT_EQ(to_latex({r("a#b")}), "a\\#b");
  MRun pct = MRun::make("50%");
  pct.nor = true;
  EXPECT_EQ(to_latex({MNode{pct}}), "\\text{50\\%}");
  EXPECT_EQ(to_latex({r("\u22121")}), "-1");
  EXPECT_EQ(to_latex({r("α"), r("x")}), "\\alpha x");
  EqArr arr;
  arr.rows = {{r("a&=b")}, {r("c&=d")}};
  EXPECT_EQ(to_latex({MNode{arr}}), "\\begin{aligned}a&=b\\\\c&=d\\end{aligned}");
  EqArr numbered;
  numbered.rows = {{r("E=mc#1")}};
  EXPECT_EQ(to_latex({MNode{numbered}}), "E=mc\\#1");
  BorderBox bb;
  bb.e = {r("x")};
  EXPECT_EQ(to_latex({MNode{bb}}), "\\boxed{x}");
}

TEST(MathLatexWrite, MendedForms) {
  // Ring accents, separators, skewed fractions, grouping boxes and the
  // linear-format bracket marks all survive a write and a read.
  Acc ring{U'\u030A', {r("x")}};
  EXPECT_EQ(to_latex({MNode{ring}}), "\\mathring{x}");
  Delim semi;
  semi.beg = U'(';
  semi.end = U')';
  semi.sep = U';';
  semi.grow = true;
  semi.elems = {{r("a")}, {r("b")}};
  EXPECT_EQ(to_latex({MNode{semi}}), "\\left(a\\middle;b\\right)");
  for (const char* t : {"\u251Cx\u2524", "\u3016y\u3017"}) {
    MList l{r(t)};
    EXPECT_EQ(parse_latex(to_latex(l)), l) << to_latex(l);
  }
}

TEST(MathLatexRoundTrip, EveryNodeKind) {
  auto R = [](const char* t) { return MList{r(t)}; };
  Nary sum;
  sum.chr = U'\u2211';
  sum.sub = R("i=1");
  sum.sup = R("n");
  sum.e = R("i");
  Nary lsum = sum;
  lsum.lim_loc = LimLoc::undOvr;
  Delim d;
  d.beg = U'[';
  d.end = U'\u27E9';
  d.sep = U'|';
  d.grow = true;
  d.elems = {R("a"), R("b")};
  Func func{{r("sin", MSty::plain)}, R("x")};
  GroupChr brace{U'\u23DE', true, R("a+b")};
  Lim over{true, {MNode{brace}}, R("n")};
  Lim under{false, R("x"), R("y")};
  Lim limf{false, {r("lim", MSty::plain)}, R("n")};
  Matrix m;
  m.rows = {{R("1"), R("2")}, {R("3"), R("4")}};
  EqArr arr;
  arr.rows = {R("a&=b"), R("c&=d")};
  Phant ph;
  ph.show = false;
  ph.e = R("x");
  MRun bold = MRun::make("v");
  bold.sty = MSty::bold;
  MRun text = MRun::make("if x");
  text.nor = true;
  text.sty = MSty::plain;
  MRun bb = MRun::make("R");
  bb.scr = MScr::doubleStruck;

  std::vector<MNode> nodes = {
      MNode{Frac{FracKind::bar, R("a"), R("b")}},
      MNode{Frac{FracKind::skewed, R("a"), R("b")}},
      MNode{Frac{FracKind::noBar, R("a"), R("b")}},
      MNode{Script{ScriptKind::sup, R("x"), {}, R("2")}},
      MNode{Script{ScriptKind::sub, R("x"), R("1"), {}}},
      MNode{Script{ScriptKind::subSup, R("x"), R("1"), R("2")}},
      MNode{Script{ScriptKind::pre, R("x"), R("a"), R("b")}},
      MNode{Rad{{}, true, R("x")}},
      MNode{Rad{R("3"), false, R("x")}},
      MNode{sum},
      MNode{lsum},
      MNode{d},
      MNode{func},
      MNode{over},
      MNode{under},
      MNode{limf},
      MNode{Acc{U'\u0302', R("a")}},
      MNode{Acc{U'\u030A', R("a")}},
      MNode{Bar{true, R("a")}},
      MNode{Bar{false, R("a")}},
      MNode{BorderBox{{}, {}, R("a")}},
      MNode{Boxed{R("a")}},
      MNode{GroupChr{U'\u23DF', false, R("a")}},
      MNode{m},
      MNode{arr},
      MNode{ph},
      MNode{bold},
      MNode{text},
      MNode{bb},
      r("\u03B1+1"),
  };
  for (const auto& n : nodes) {
    MList l{n};
    std::string tex = to_latex(l);
    EXPECT_EQ(parse_latex(tex), l) << tex;
    // Written again, the text is the same.
    EXPECT_EQ(to_latex(parse_latex(tex)), tex);
  }
}

TEST(MathLatexWrite, DepthLimitKeepsBracesBalanced) {
  MList l{r("x")};
  for (int i = 0; i < 80; ++i) l = MList{MNode{Frac{FracKind::bar, l, {r("y")}}}};
  std::string tex = to_latex(l);
  long level = 0;
  for (char c : tex) level += c == '{' ? 1 : c == '}' ? -1 : 0;
  EXPECT_EQ(level, 0);
  EXPECT_EQ(tex.find('x'), std::string::npos);
  EXPECT_FALSE(parse_latex(tex).empty());
}
