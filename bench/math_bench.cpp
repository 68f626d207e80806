// Equation layout: every gallery template laid out cold (MATH table parsed
// afresh) and warm; a 1,000 x 64 matrix; a 300-term display equation broken
// into lines; a 20,000-character run; and relayout after one keystroke in an
// equation (target: under 2 ms). The math face is pinned to TeX Gyre Termes
// Math, so figures do not depend on the fonts installed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_fonts.h"
#include "doc/math_linear.h"
#include "fonts/math.h"
#include "fonts/sfnt.h"
#include "layout/math/ctx.h"

using namespace folimo;
using layout::math::layout_in;

namespace {

constexpr const char* kTermes = "/usr/share/texmf/fonts/opentype/public/tex-gyre-math/texgyretermes-math.otf";

// The linear texts of the equation gallery's templates.
const char* const kGallery[] = {
    "⬚/⬚",
    "⬚⁄⬚",
    "⬚∕⬚",
    "⬚¦⬚",
    "dy/dx",
    "Δy/Δx",
    "∂y/∂x",
    "δy/δx",
    "π/2",
    "1/2",
    "⬚^⬚",
    "⬚_⬚",
    "⬚_⬚^⬚",
    "_⬚^⬚▒⬚",
    "x_y^2",
    "e^(−iωt)",
    "x^2",
    "_1^n▒Y",
    "√⬚",
    "√(⬚&⬚)",
    "√(2&⬚)",
    "√(3&⬚)",
    "(−b±√(b^2−4ac))/2a",
    "√(a^2+b^2)",
    "∫▒⬚",
    "∫_⬚^⬚▒⬚",
    "∫_⬚^⬚▒⬚",
    "∬▒⬚",
    "∬_⬚^⬚▒⬚",
    "∬_⬚^⬚▒⬚",
    "∭▒⬚",
    "∭_⬚^⬚▒⬚",
    "∭_⬚^⬚▒⬚",
    "∮▒⬚",
    "∮_⬚^⬚▒⬚",
    "∮_⬚^⬚▒⬚",
    "∯▒⬚",
    "∯_⬚^⬚▒⬚",
    "∯_⬚^⬚▒⬚",
    "∰▒⬚",
    "∰_⬚^⬚▒⬚",
    "∰_⬚^⬚▒⬚",
    "dx",
    "dy",
    "dθ",
    "∑▒⬚",
    "∑_⬚^⬚▒⬚",
    "∑_⬚^⬚▒⬚",
    "∑_⬚▒⬚",
    "∑_⬚▒⬚",
    "∏▒⬚",
    "∏_⬚^⬚▒⬚",
    "∏_⬚^⬚▒⬚",
    "∏_⬚▒⬚",
    "∐▒⬚",
    "∐_⬚^⬚▒⬚",
    "∐_⬚^⬚▒⬚",
    "∐_⬚▒⬚",
    "⋃▒⬚",
    "⋃_⬚^⬚▒⬚",
    "⋃_⬚^⬚▒⬚",
    "⋃_⬚▒⬚",
    "⋂▒⬚",
    "⋂_⬚^⬚▒⬚",
    "⋂_⬚^⬚▒⬚",
    "⋂_⬚▒⬚",
    "⋁▒⬚",
    "⋁_⬚^⬚▒⬚",
    "⋀▒⬚",
    "⋀_⬚^⬚▒⬚",
    "⨁▒⬚",
    "⨂▒⬚",
    "⨀▒⬚",
    "⨄▒⬚",
    "⨆▒⬚",
    "∑_k▒〖(n¦k)〗",
    "∑_(i=0)^n▒⬚",
    "∑_(0≤i≤m,0<j<n)▒P(i,j)",
    "∏_(k=1)^n▒A_k",
    "⋃_(n=1)^m▒〖(X_n∩Y_n)〗",
    "(⬚)",
    "[⬚]",
    "{⬚}",
    "⟨⬚⟩",
    "⌊⬚⌋",
    "⌈⬚⌉",
    "|⬚|",
    "‖⬚‖",
    "⟦⬚⟧",
    "├[⬚[┤",
    "├]⬚]┤",
    "├]⬚[┤",
    "(⬚│⬚)",
    "{⬚│⬚}",
    "⟨⬚│⬚⟩",
    "⟨⬚│⬚│⬚⟩",
    "(⬚┤",
    "├⬚)",
    "[⬚┤",
    "├⬚]",
    "{⬚┤",
    "├⬚}",
    "├|⬚┤",
    "⟨⬚┤",
    "{█(⬚@⬚)┤",
    "{█(⬚@⬚@⬚)┤",
    "█(⬚@⬚)",
    "█(⬚@⬚@⬚)",
    "(⬚¦⬚)",
    "⟨⬚¦⬚⟩",
    "f(x)={█(−x,&x<0@x,&x≥0)┤",
    "(n¦k)",
    "⟨n¦k⟩",
    "sin⬚",
    "cos⬚",
    "tan⬚",
    "csc⬚",
    "sec⬚",
    "cot⬚",
    "sin^(−1)⬚",
    "cos^(−1)⬚",
    "tan^(−1)⬚",
    "csc^(−1)⬚",
    "sec^(−1)⬚",
    "cot^(−1)⬚",
    "sinh⬚",
    "cosh⬚",
    "tanh⬚",
    "csch⬚",
    "sech⬚",
    "coth⬚",
    "sinh^(−1)⬚",
    "cosh^(−1)⬚",
    "tanh^(−1)⬚",
    "csch^(−1)⬚",
    "sech^(−1)⬚",
    "coth^(−1)⬚",
    "sinθ",
    "cos2x",
    "tanθ=sinθ/cosθ",
    "⬚̇",
    "⬚̈",
    "⬚⃛",
    "⬚̂",
    "⬚̌",
    "⬚́",
    "⬚̀",
    "⬚̆",
    "⬚̃",
    "⬚̅",
    "⬚̿",
    "⏞⬚",
    "⏟⬚",
    "⏞(⬚)┴⬚",
    "⏟(⬚)┬⬚",
    "⬚⃖",
    "⬚⃗",
    "⬚⃡",
    "⬚⃐",
    "⬚⃑",
    "▭(⬚)",
    "▭(a^2=b^2+c^2)",
    "¯(⬚)",
    "▁(⬚)",
    "A⃗",
    "(AB)⃡",
    "x̅",
    "¯(A⊕B)",
    "log_⬚⬚",
    "log⬚",
    "lim┬⬚⬚",
    "min┬⬚⬚",
    "max┬⬚⬚",
    "ln⬚",
    "lim┬(n→∞)〖(1+1/n)^n〗",
    "max┬(0≤x≤1)〖xe^(−x^2)〗",
    "≔",
    "==",
    "+=",
    "−=",
    "≝",
    "≞",
    "≜",
    "⟵┬⬚",
    "⟶┬⬚",
    "⟵┴⬚",
    "⟶┴⬚",
    "⟸┬⬚",
    "⟹┬⬚",
    "⟸┴⬚",
    "⟹┴⬚",
    "⟷┬⬚",
    "⟷┴⬚",
    "⟺┬⬚",
    "⟺┴⬚",
    "≔┴⬚",
    "=┴⬚",
    "⟶┴(yields)",
    "⟶┴∆",
    "■(⬚&⬚)",
    "■(⬚@⬚)",
    "■(⬚&⬚&⬚)",
    "■(⬚@⬚@⬚)",
    "■(⬚&⬚@⬚&⬚)",
    "■(⬚&⬚&⬚@⬚&⬚&⬚)",
    "■(⬚&⬚@⬚&⬚@⬚&⬚)",
    "■(⬚&⬚&⬚@⬚&⬚&⬚@⬚&⬚&⬚)",
    "⋯",
    "…",
    "⋮",
    "⋱",
    "⋰",
    "■(1&0@0&1)",
    "■(1&⬚@⬚&1)",
    "■(1&0&0@0&1&0@0&0&1)",
    "■(1&⬚&⬚@⬚&1&⬚@⬚&⬚&1)",
    "(■(⬚&⬚@⬚&⬚))",
    "[■(⬚&⬚@⬚&⬚)]",
    "|■(⬚&⬚@⬚&⬚)|",
    "‖■(⬚&⬚@⬚&⬚)‖",
    "(■(a_11&⋯&a_(1n)@⋮&⋱&⋮@a_(m1)&⋯&a_(mn)))",
    "[■(1&0&⋯&0@0&1&⋯&0@⋮&⋮&⋱&⋮@0&0&⋯&1)]",
};

struct Pinned {
  fonts::Face face;
  std::vector<uint8_t> math_bytes;
  fonts::math::MathFace math;
};

const Pinned& pinned() {
  static const Pinned p = [] {
    bench_fonts::use_fixed_fonts();
    std::ifstream in(kTermes, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    fonts::Face face = fonts::make_face(bytes, 0, "TeX Gyre Termes Math", "Regular", "TeX Gyre Termes Math", {});
    Pinned out{face, {}, {fonts::FaceRef::of(face), fonts::math::table(*face)}};
    auto font = fonts::sfnt::open(*bytes, 0);
    auto t = font->table(fonts::sfnt::tag("MATH"));
    out.math_bytes.assign(t->begin(), t->end());
    return out;
  }();
  return p;
}

doc::ResolvedChar props() {
  doc::ResolvedChar rc;
  rc.font = "DejaVu Sans";
  rc.size = 12;
  return rc;
}

std::vector<doc::math::Math> gallery() {
  std::vector<doc::math::Math> out;
  for (const char* t : kGallery) out.push_back(doc::math::Math{doc::math_linear::parse(t), {}, {}, false});
  return out;
}

float lay_all(const fonts::math::MathFace& mf, const std::vector<doc::math::Math>& eqs) {
  float w = 0;
  uint32_t counter = 0;
  for (const auto& m : eqs) w += layout_in(mf, 400, m, "", props(), true, {}, counter)->width;
  return w;
}

void BM_GalleryCold(benchmark::State& state) {
  const auto& p = pinned();
  auto eqs = gallery();
  for (auto _ : state) {
    // The table parsed afresh, as the first equation of a session finds it.
    auto t = fonts::math::parse(p.math_bytes);
    fonts::math::MathFace mf{p.math.face, std::make_shared<const fonts::math::MathTable>(std::move(*t))};
    benchmark::DoNotOptimize(lay_all(mf, eqs));
  }
  state.counters["templates"] = double(eqs.size());
}
BENCHMARK(BM_GalleryCold)->Unit(benchmark::kMillisecond);

void BM_GalleryWarm(benchmark::State& state) {
  const auto& p = pinned();
  auto eqs = gallery();
  for (auto _ : state) benchmark::DoNotOptimize(lay_all(p.math, eqs));
  state.counters["templates"] = double(eqs.size());
}
BENCHMARK(BM_GalleryWarm)->Unit(benchmark::kMillisecond);

void BM_Matrix1000x64(benchmark::State& state) {
  const auto& p = pinned();
  doc::math::Matrix mx;
  for (int r = 0; r < 1000; ++r) {
    std::vector<doc::math::MList> row;
    for (int c = 0; c < 64; ++c)
      row.push_back({doc::math::MNode{doc::math::MRun::make("a" + std::to_string((r + c) % 10))}});
    mx.rows.push_back(std::move(row));
  }
  doc::math::Math m{{doc::math::MNode{std::move(mx)}}, {}, {}, false};
  for (auto _ : state) {
    uint32_t counter = 0;
    benchmark::DoNotOptimize(layout_in(p.math, 400, m, "", props(), true, {}, counter));
  }
}
BENCHMARK(BM_Matrix1000x64)->Unit(benchmark::kMillisecond);

void BM_Broken300Terms(benchmark::State& state) {
  const auto& p = pinned();
  std::string text = "S=";
  for (int i = 1; i <= 300; ++i) text += (i > 1 ? "+" : "") + std::string("a_") + std::to_string(i) + "x^2";
  doc::math::Math m{doc::math_linear::parse(text), {}, {}, false};
  for (auto _ : state) {
    uint32_t counter = 0;
    benchmark::DoNotOptimize(layout_in(p.math, 400, m, "", props(), true, {}, counter));
  }
}
BENCHMARK(BM_Broken300Terms)->Unit(benchmark::kMillisecond);

void BM_Run20000(benchmark::State& state) {
  const auto& p = pinned();
  std::string text;
  for (int i = 0; i < 20000; ++i) text += char('a' + i % 26);
  doc::math::Math m{{doc::math::MNode{doc::math::MRun::make(text)}}, {}, {}, false};
  for (auto _ : state) {
    uint32_t counter = 0;
    benchmark::DoNotOptimize(layout_in(p.math, 400, m, "", props(), false, {}, counter));
  }
}
BENCHMARK(BM_Run20000)->Unit(benchmark::kMillisecond);

void BM_Keystroke(benchmark::State& state) {
  const auto& p = pinned();
  // A typical display equation; each keystroke appends to its last run and
  // lays the whole equation out again.
  doc::math::Math m{
      doc::math_linear::parse("x=(−b±√(b^2−4ac))/2a+∑_(k=0)^n▒(n¦k) x^k a^(n−k)+∫_0^∞▒e^(−t^2) dt"), {}, {}, false};
  m.nodes.push_back(doc::math::MNode{doc::math::MRun::make("+y")});
  for (auto _ : state) {
    std::get<doc::math::MRun>(m.nodes.back().v).text += "z";
    uint32_t counter = 0;
    benchmark::DoNotOptimize(layout_in(p.math, 400, m, "", props(), true, {}, counter));
    if (std::get<doc::math::MRun>(m.nodes.back().v).text.size() > 64)
      std::get<doc::math::MRun>(m.nodes.back().v).text = "+y";
  }
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

void BM_ParseAdversarial(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "├|";
  for (int i = 0; i < 4000; ++i) text += "┤";
  for (auto _ : state) benchmark::DoNotOptimize(doc::math_linear::parse(text));
}
BENCHMARK(BM_ParseAdversarial)->Unit(benchmark::kMillisecond);

}  // namespace
