#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "doc/math_linear.h"
#include "fonts/math.h"
#include "fonts/word.h"
#include "layout/display/lines.h"
#include "layout/math/ctx.h"
#include "layout/math/eq.h"

namespace folimo::layout::math {
namespace {

using doc::math::Math;
using doc::math::MathProps;
namespace lin = doc::math_linear;

constexpr const char* kTermes = "/usr/share/texmf/fonts/opentype/public/tex-gyre-math/texgyretermes-math.otf";

// The pinned math face: TeX Gyre Termes Math with its MATH table.
const fonts::math::MathFace& termes() {
  static const fonts::math::MathFace mf = [] {
    std::ifstream in(kTermes, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    fonts::Face f = fonts::make_face(bytes, 0, "TeX Gyre Termes Math", "Regular", "TeX Gyre Termes Math", {});
    return fonts::math::MathFace{fonts::FaceRef::of(f), fonts::math::table(*f)};
  }();
  return mf;
}
// A face without MATH table.
fonts::math::MathFace plain() { return {fonts::word::resolve("DejaVu Sans", false, false).face, nullptr}; }

doc::ResolvedChar run_props(float size = 10) {
  doc::ResolvedChar rc;
  rc.font = "DejaVu Sans";
  rc.size = size;
  return rc;
}

std::shared_ptr<const MathLayout> lay(const fonts::math::MathFace& mf, std::string_view linear, bool display = false,
                                      float width = 1000, MathProps props = {}, uint32_t* counter = nullptr) {
  uint32_t c = 0;
  return layout_in(mf, width, Math{}, linear, run_props(), display, props, counter ? *counter : c);
}

Ctx ctx_of(const fonts::math::MathFace& mf, float size = 10) {
  return Ctx{"DejaVu Sans", {}, {}, mf.face, mf.table, 0, float(std::max(mf.face->units_per_em, 1.0)), size, {}};
}

float K(C c, float size = 10) { return termes().table->at(c) * size / float(termes().face->units_per_em); }

const MItem::Glyphs* first_glyphs(const MathLayout& m, std::string_view text = {}) {
  for (const auto& it : m.items)
    if (const auto* g = std::get_if<MItem::Glyphs>(&it.v); g && (text.empty() || g->text == text)) return g;
  return nullptr;
}

TEST(MathBoxes, PutAndPlaceholder) {
  Bx child;
  child.ascent = 5;
  child.descent = 1;
  child.items.push_back(MItem{MItem::ScreenOnly{MItem{MItem::Line{0, 0, 1, 1, 1, {}, false}}}});
  Bx b;
  b.put(child, 3, 2);
  EXPECT_EQ(b.ascent, 7);
  EXPECT_EQ(b.descent, 0);
  const auto& l = std::get<MItem::Line>(std::get<MItem::ScreenOnly>(b.items[0].v).item->v);
  EXPECT_EQ(l.x0, 3);
  EXPECT_EQ(l.y1, 3);

  Ctx c = ctx_of(plain());
  Bx p = c.placeholder(make_style(false, false, false, 1));
  EXPECT_NEAR(p.width, 4.62f, 1e-5);
  EXPECT_NEAR(p.ascent, 4.9f, 1e-5);
  EXPECT_NEAR(p.descent, 0.42f, 1e-5);
  ASSERT_EQ(p.items.size(), 4u);
  EXPECT_EQ(std::get<MItem::Line>(std::get<MItem::ScreenOnly>(p.items[0].v).item->v).width, 0.4f);
  ASSERT_EQ(p.slots.size(), 1u);
  EXPECT_NEAR(p.slots[0].a, 5.04f, 1e-5);
  EXPECT_NEAR(p.slots[0].d, 1.54f, 1e-5);
}

TEST(MathBoxes, ScriptFactorOutOfRangeIsSeventy) {
  auto t = std::make_shared<fonts::math::MathTable>(*termes().table);
  t->script_percent_scale_down = 25;
  Ctx c = ctx_of({termes().face, t});
  EXPECT_FLOAT_EQ(c.factor(1), 0.7f);
}

TEST(MathBoxes, HitAndSlot) {
  MathLayout m;
  EXPECT_FALSE(m.hit(0, 0));
  m.slots = {Slot{{{0, 1}}, 0, 5, 0, 20, 0}};
  EXPECT_EQ(m.hit(100, -50)->path, (MPath{{0, 1}}));
  m.slots = {Slot{{}, 0, 5, 0, 20, 0}, Slot{{{0, 0}}, 0, 5, 5, 4, 4}};
  EXPECT_EQ(m.hit(5, 6)->path, (MPath{{0, 0}}));
  m.slots = {Slot{{}, 0, 0, 0, 1, 1}, Slot{{}, 1, 5, 0, 1, 1}, Slot{{{2, 0}}, 0, 9, 0, 1, 1}};
  EXPECT_EQ(m.slot({}, 7)->off, 1u);
  EXPECT_EQ(m.slot({}, 0)->x, 0);
  EXPECT_FALSE(m.slot({{5, 5}}, 0));
}

Bx atom(uint8_t cls) {
  Bx b;
  b.width = 1;
  b.left = b.right = cls;
  return b;
}

TEST(MathBoxes, SpacingAndClasses) {
  Style text = 0, script = make_style(false, false, false, 1);
  std::vector<Bx> apb{atom(Ord), atom(Bin), atom(Ord)};
  auto g = gaps_between(apb, text, 18);
  EXPECT_EQ(g, (std::vector<float>{0, 4, 4}));
  EXPECT_EQ(gaps_between(apb, script, 18), (std::vector<float>{0, 0, 0}));
  auto lead = classes({atom(Bin), atom(Ord)});
  EXPECT_EQ(lead[0], (std::pair<uint8_t, uint8_t>{Ord, Ord}));
  EXPECT_EQ(gaps_between({atom(Bin), atom(Ord)}, text, 18)[1], 0);
  auto rel = classes({atom(Ord), atom(Bin), atom(Rel), atom(Ord)});
  EXPECT_EQ(rel[1], (std::pair<uint8_t, uint8_t>{Ord, Ord}));
  EXPECT_EQ(gaps_between({atom(Ord), atom(Op)}, script, 18)[1], 3);
  Bx one = atom(Bin);
  one.italic = 2;
  Bx c = compose({one}, text, 18);
  EXPECT_EQ(c.left, Bin);
  EXPECT_EQ(c.italic, 2);
}

TEST(MathRuns, AtomsClassesAndCarets) {
  Ctx c = ctx_of(termes());
  auto parts = c.run_atoms(doc::math::MRun::make("x+y"), 0, 0, {});
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[1].box.left, Bin);
  const auto& gx = std::get<MItem::Glyphs>(parts[0].box.items[0].v);
  EXPECT_EQ(gx.glyphs[0].id, termes().face->glyph_for(0x1D465));  // italic x

  EXPECT_EQ(c.run_atoms(doc::math::MRun::make("2ab"), 0, 0, {}).size(), 1u);
  auto amp = c.run_atoms(doc::math::MRun::make("a&b"), 0, 0, {});
  ASSERT_EQ(amp.size(), 3u);
  EXPECT_EQ(amp[1].kind, 1);
  EXPECT_EQ(amp[1].box.slots[0].off, 1u);
  EXPECT_EQ(amp[1].box.slots[1].off, 2u);
  auto lit = doc::math::MRun::make("a&b");
  lit.lit = true;
  EXPECT_EQ(c.run_atoms(lit, 0, 0, {}).size(), 1u);
  auto sp = c.run_atoms(doc::math::MRun::make("a b"), 0, 0, {});
  ASSERT_EQ(sp.size(), 3u);
  EXPECT_TRUE(sp[1].box.spacer);
  EXPECT_FLOAT_EQ(sp[1].box.width, 4);
  auto minus = c.run_atoms(doc::math::MRun::make("a-b"), 0, 0, {});
  EXPECT_EQ(std::get<MItem::Glyphs>(minus[1].box.items[0].v).text, "\u2212");

  // n characters give n + 1 carets, the last at the width.
  Bx g = c.glyphs(termes().face, "abc", 10, 0, {}, false, false);
  ASSERT_EQ(g.carets.size(), 4u);
  EXPECT_EQ(g.carets[0], 0);
  EXPECT_EQ(g.carets[3], g.width);

  auto big = doc::math::MRun::make("x");
  big.size = 5000;
  auto bp = c.run_atoms(big, make_style(false, false, false, 1), 0, {});
  EXPECT_FLOAT_EQ(std::get<MItem::Glyphs>(bp[0].box.items[0].v).size,
                  1638 * termes().table->script_percent_scale_down / 100);
}

TEST(MathRuns, RightToLeftTextGetsOneCaretStopPerCharacter) {
  Ctx c = ctx_of(termes());
  auto r = doc::math::MRun::make("سلام");
  r.nor = true;
  auto parts = c.run_atoms(r, 0, 0, {});
  ASSERT_EQ(parts.size(), 1u);
  const auto& slots = parts[0].box.slots;
  ASSERT_EQ(slots.size(), 5u);
  std::vector<float> xs;
  for (const auto& s : slots) xs.push_back(s.x);

  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(std::adjacent_find(xs.begin(), xs.end()), xs.end()) << "caret stops coincide";
  // Reading right to left: the caret before the first character is at the right.
  EXPECT_GT(slots[0].x, slots[4].x);
}

TEST(MathLayoutNumbers, PinnedFont) {
  // Fraction rule: the font's thickness, centred on the axis.
  auto frac = lay(termes(), "a/b");
  const MItem::Rect* rule = nullptr;
  for (const auto& it : frac->items)
    if (const auto* r = std::get_if<MItem::Rect>(&it.v)) rule = r;
  ASSERT_TRUE(rule);
  EXPECT_NEAR(rule->h, std::max(K(C::fractionRuleThickness), 0.4f), 1e-4);
  EXPECT_NEAR(rule->y + rule->h / 2, K(C::axisHeight), 1e-4);

  // Superscript shift: at least superscriptShiftUp (text style, not cramped).
  auto sup = lay(termes(), "x^2");
  const auto* two = first_glyphs(*sup, "2");
  ASSERT_TRUE(two);
  EXPECT_GE(two->glyphs[0].y + 1e-4, K(C::superscriptShiftUp));
  EXPECT_LT(two->size, 10);

  // A parenthesis around a tall fraction stretches beyond the plain glyph.
  auto small = lay(termes(), "(a)", true);
  auto tall = lay(termes(), "(a/b/c/d)", true);
  const auto* p0 = first_glyphs(*small);
  ASSERT_TRUE(p0);
  EXPECT_GT(tall->ascent + tall->descent, small->ascent + small->descent + 10);
  const MItem::Glyphs* paren = nullptr;
  for (const auto& it : tall->items)
    if (const auto* g = std::get_if<MItem::Glyphs>(&it.v); g && g->text.empty()) paren = g;
  ASSERT_TRUE(paren) << "the delimiter is a size variant or assembly";
  EXPECT_NE(paren->glyphs[0].id, p0->glyphs[0].id);
}

TEST(MathLayoutNumbers, WithoutMathTable) {
  auto frac = lay(plain(), "a/b");
  const MItem::Glyphs* a = first_glyphs(*frac, "a");
  const MItem::Glyphs* b = first_glyphs(*frac, "b");
  ASSERT_TRUE(a && b);
  EXPECT_GE(a->glyphs[0].y, 3.9f * 0.7f - 1e-4);  // numerator at script size 7
  EXPECT_LE(b->glyphs[0].y, -3.4f * 0.7f + 1e-4);
}

TEST(MathBreaking, JustWiderStaysJustOverBreaks) {
  auto one = lay(termes(), "a+b+c+d", true, 100000);
  float T = one->width;
  auto keep = lay(termes(), "a+b+c+d", true, T - 0.005f);
  EXPECT_FLOAT_EQ(keep->descent, one->descent);
  EXPECT_FLOAT_EQ(keep->width, T);
  auto broken = lay(termes(), "a+b+c+d", true, T - 0.02f);
  EXPECT_GT(broken->descent, one->descent + 5);
  EXPECT_FLOAT_EQ(broken->width, T - 0.02f);
}

TEST(MathBreaking, OperatorsAtBreaks) {
  auto one = lay(termes(), "a+b−c", true, 100000);
  // Just too narrow: one break, at the minus.
  float W = one->width - 0.5f;
  auto count = [](const MathLayout& m, std::string_view t) {
    int n = 0;
    for (const auto& it : m.items)
      if (const auto* g = std::get_if<MItem::Glyphs>(&it.v); g && g->text == t) ++n;
    return n;
  };
  MathProps repeat;
  repeat.brkBin = doc::math::BrkBin::repeat;
  repeat.brkBinSub = doc::math::BrkBinSub::minusPlus;
  auto r = lay(termes(), "a+b−c", true, W, repeat);
  EXPECT_GT(r->descent, one->descent + 5);
  // The minus ends the line as a minus and starts the next one as a plus.
  EXPECT_EQ(count(*r, "\u2212"), 1);
  EXPECT_EQ(count(*r, "+"), 2);
  MathProps indent;
  indent.wrapIndent = 2000;
  auto wide = lay(termes(), "a+b+c+d+e", true, 30, indent);
  EXPECT_GE(wide->width, 30);
}

TEST(MathEntry, NumbersAndPrompt) {
  auto sp = split_number(lin::parse("x")[0].v.index() == 0
                             ? doc::math::MList{doc::math::MNode{doc::math::MRun::make("E=mc^2#(1)")}}
                             : doc::math::MList{});
  ASSERT_TRUE(sp);
  EXPECT_EQ(std::get<doc::math::MRun>(sp->lead[0].v).text, "E=mc^2");
  EXPECT_EQ(std::get<doc::math::MRun>(sp->number[0].v).text, "(1)");
  EXPECT_EQ(sp->mark, 6u);
  auto auto_num = split_number({doc::math::MNode{doc::math::MRun::make("x#")}});
  ASSERT_TRUE(auto_num);
  EXPECT_TRUE(auto_num->number.empty());
  EXPECT_EQ(auto_num->mark, 1u);
  doc::math::Frac f;
  f.num = {doc::math::MNode{doc::math::MRun::make("#")}};
  EXPECT_FALSE(split_number({doc::math::MNode{f}}));

  uint32_t counter = 4;
  auto arr = lay(termes(), "█(a@b#@c#)", true, 300, {}, &counter);
  EXPECT_EQ(counter, 6u);
  EXPECT_TRUE(first_glyphs(*arr, "(5)") || first_glyphs(*arr, "(") != nullptr);

  uint32_t c0 = 0;
  auto empty = layout_in(termes(), 100, Math{}, "", run_props(), false, {}, c0);
  ASSERT_EQ(empty->slots.size(), 1u);
  EXPECT_EQ(empty->slots[0].off, 0u);
  for (const auto& it : empty->items) EXPECT_TRUE(std::holds_alternative<MItem::ScreenOnly>(it.v));
  EXPECT_FALSE(empty->items.empty());

  auto rc = run_props(10);
  rc.vertAlign = doc::VertAlign::superscript;
  auto small = layout_in(termes(), 100, Math{}, "x", rc, false, {}, c0);
  EXPECT_FLOAT_EQ(first_glyphs(*small)->size, 6.5f);
}

TEST(MathEntry, NumberedArrayPlacement) {
  // Numbers flush right at the available width.
  uint32_t counter = 0;
  auto arr = lay(termes(), "█(a#@b)", true, 300, {}, &counter);
  EXPECT_EQ(counter, 1u);
  EXPECT_FLOAT_EQ(arr->width, 300);
}

TEST(MathEntry, EveryStructureLaysOut) {
  const char* texts[] = {"√(3&x)", "∑_(i=1)^n▒i", "∫▒f",    "lim┬(n→∞)", "x\u0302",    "¯x",           "▁x",
                         "▭x",     "□x",          "⏞(a+b)", "⟡x",        "■(a&b@c&d)", "█(a&=b@c&=d)", "sin x",
                         "_a^b▒x", "a⁄b",         "a∕b",    "a¦b",       "├|a|┤",      "(a│b│c)"};
  for (const char* t : texts) {
    for (bool display : {false, true}) {
      auto m = lay(termes(), t, display);
      EXPECT_GT(m->width, 0) << t;
      EXPECT_FALSE(m->slots.empty()) << t;
      EXPECT_GE(m->ascent, 0) << t;
    }
  }
  // Deep nesting stays bounded: structures below 32 levels are empty boxes.
  doc::math::MList l{doc::math::MNode{doc::math::MRun::make("x")}};
  for (int i = 0; i < 40; ++i) l = {doc::math::MNode{doc::math::Boxed{l}}};
  uint32_t c0 = 0;
  Math m;
  m.nodes = l;
  auto deep = layout_in(termes(), 100, m, "", run_props(), false, {}, c0);
  EXPECT_EQ(deep->items.size(), 0u);
}

TEST(MathStretch, VariantsThenAssembly) {
  const auto& mf = termes();
  float upem = float(mf.face->units_per_em);
  Ctx c = ctx_of(mf, upem);  // one point per design unit
  uint32_t g1 = mf.face->glyph_for(U'('), g2 = mf.face->glyph_for(U'['), g3 = mf.face->glyph_for(U'{');
  fonts::math::Construction con;
  con.variants = {{g1, 100}, {g2, 300}};
  auto first = c.stretch(con, true, 10, 99, upem);
  ASSERT_TRUE(first);
  EXPECT_EQ(std::get<MItem::Glyphs>(first->items[0].v).glyphs[0].id, g1);
  EXPECT_EQ(std::get<MItem::Glyphs>(c.stretch(con, true, 10, 250, upem)->items[0].v).glyphs[0].id, g2);
  // No parts: the largest variant.
  EXPECT_EQ(std::get<MItem::Glyphs>(c.stretch(con, true, 10, 900, upem)->items[0].v).glyphs[0].id, g2);
  con.parts = {{g1, 50, 50, 200, false}, {g2, 50, 50, 100, true}, {g3, 50, 50, 200, false}};
  auto a = c.stretch(con, true, 10, 500, upem);
  ASSERT_TRUE(a);
  // Two extenders reach 500; the slack spreads over the three joins.
  EXPECT_EQ(std::get<MItem::Glyphs>(a->items[0].v).glyphs.size(), 4u);
  EXPECT_NEAR(a->ascent, 500, 1e-3);
  EXPECT_EQ(a->descent, 0);
  EXPECT_FALSE(c.stretch(fonts::math::Construction{}, true, 10, 500, upem));
}

TEST(MathStretch, LimitsFollowTheItalicCorrection) {
  Ctx c = ctx_of(plain());
  auto marked = [](float w) {
    Bx b;
    b.width = w;
    b.slots.push_back(Slot{{}, 0, 0, 0, 0, 0});
    return b;
  };
  Bx base = marked(10);
  Bx out = c.limits(base, marked(4), marked(4), 0, 2, true);
  ASSERT_EQ(out.slots.size(), 3u);
  EXPECT_FLOAT_EQ(out.slots[1].x, 4);  // upper: centred, then right by italic / 2
  EXPECT_FLOAT_EQ(out.slots[2].x, 2);  // lower: left by italic / 2
  EXPECT_GE(out.slots[1].y, 0.2f * 10);
}

TEST(MathStructures, ArraysMatricesAndBorders) {
  // Rows align at "&": the two equals signs stand at one x.
  auto arr = lay(termes(), "█(a&=b@c&=d+e)");
  std::vector<float> eq_x;
  for (const auto& it : arr->items)
    if (const auto* g = std::get_if<MItem::Glyphs>(&it.v); g && g->text == "=") eq_x.push_back(g->glyphs[0].x);
  ASSERT_EQ(eq_x.size(), 2u);
  EXPECT_FLOAT_EQ(eq_x[0], eq_x[1]);

  Ctx c = ctx_of(termes());
  float wx = c.run_atoms(doc::math::MRun::make("x"), 0, 0, {})[0].box.width;
  doc::math::Matrix m;
  doc::math::MList x{doc::math::MNode{doc::math::MRun::make("x")}};
  m.rows = {{x, x, x}, {x, x, x}};
  m.col_jc = {doc::math::ColJc::left};
  c.stack.push_back(0);
  Bx mb = c.node(doc::math::MNode{m}, 0, 0);
  EXPECT_NEAR(mb.width, 3 * wx + 2 * 0.8f * 10, 1e-4);

  doc::math::BorderBox hidden;
  hidden.hide = {true, true, true, true};
  hidden.e = x;
  Bx bb = c.node(doc::math::MNode{hidden}, 0, 0);
  float th = std::max(K(C::fractionRuleThickness), 0.4f);
  EXPECT_NEAR(bb.width, wx + 2 * 1.2f + 2 * th, 1e-4);
  EXPECT_EQ(bb.items.size(), 1u);  // the letter, no sides
  doc::math::BorderBox struck;
  struck.strike = {true, true, true, true};
  struck.e = x;
  EXPECT_EQ(c.node(doc::math::MNode{struck}, 0, 0).items.size(), 1u + 4 + 4);

  // A hidden degree takes no room: the sign starts at x = 0.
  doc::math::Rad rad{{}, true, x};
  Bx rb = c.node(doc::math::MNode{rad}, 0, 0);
  const auto& sign = std::get<MItem::Glyphs>(rb.items[0].v);
  EXPECT_NEAR(sign.glyphs[0].x, 0, 1e-4);
}

TEST(MathEntry, DrawnOnScreenAndInPrint) {
  // An empty argument: its placeholder is drawn on screen only.
  auto m = lay(termes(), "x/");
  display::DrawList screen, print;
  display::equation(*m, true, screen, 100, 50, 1);
  display::equation(*m, false, print, 100, 50, 1);
  EXPECT_EQ(screen.size(), print.size() + 4);
  const display::Draw::Glyphs* x = nullptr;
  for (const auto& d : print)
    if (const auto* g = d.as<display::Draw::Glyphs>()) x = g;
  ASSERT_TRUE(x);
  const auto* src = first_glyphs(*m);
  // Page y grows downward from the baseline at 50.
  EXPECT_FLOAT_EQ(x->glyphs[0].x, 100 + src->glyphs[0].x);
  EXPECT_FLOAT_EQ(x->glyphs[0].y, 50 - src->glyphs[0].y);
  bool rule = false;
  for (const auto& d : print) rule = rule || d.is<display::Draw::Fill>();
  EXPECT_TRUE(rule);
}

TEST(MathEntry, Overstrike) {
  auto o = eq::parse_overstrike("eq \\o\\ac(○,12)");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->shapes, (std::vector<eq::Shape>{eq::Shape::Circle}));
  EXPECT_EQ(o->pieces, (std::vector<std::string>{"12"}));
  EXPECT_FALSE(eq::parse_overstrike("eq \\x(a)"));
}

}  // namespace
}  // namespace folimo::layout::math
