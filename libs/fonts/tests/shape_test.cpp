#include <gtest/gtest.h>

#include "fixtures.h"
#include "fonts/script.h"
#include "fonts/shape.h"

using namespace folimo::fonts;
using fonts_test::read_file;
using fonts_test::system_font;

namespace {

std::vector<size_t> clusters(const std::vector<ShapedGlyph>& g) {
  std::vector<size_t> out;
  for (auto& x : g) out.push_back(x.cluster);
  return out;
}

class Shaping : public ::testing::Test {
 protected:
  static Face load(const std::string& file) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(read_file(system_font(file)));
    auto found = enumerate_faces(*bytes);
    return make_face(bytes, 0, found[0].family, found[0].style, found[0].legacy, {});
  }
  Face latin = load("DejaVuSans.ttf");
};

TEST_F(Shaping, LatinInLogicalOrder) {
  EXPECT_TRUE(shape(*latin, "", {}, identity_hook).empty());
  auto g = shape(*latin, "abc", {}, identity_hook);
  EXPECT_EQ(clusters(g), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(g[0].glyph_id, latin->glyph_for(U'a'));
  EXPECT_EQ(g[0].x_advance, int32_t(latin->advance(g[0].glyph_id)));
}

TEST_F(Shaping, ArabicComesBackInLogicalOrderWithLigatures) {
  // lam alef: one glyph at the lam's offset, nothing at the alef's.
  std::string text = "\u0644\u0627\u0645";  // لام
  auto g = shape(*latin, text, {}, identity_hook);
  auto c = clusters(g);
  EXPECT_EQ(g.size(), 2u);
  EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
  EXPECT_EQ(std::count(c.begin(), c.end(), 2u), 0);
  EXPECT_GE(std::count(c.begin(), c.end(), 0u), 1);
  EXPECT_EQ(c.back(), 4u);
}

TEST_F(Shaping, MixedDirectionsKeepWholeTextOffsets) {
  std::string text = "abc \u05D0\u05D1\u05D2 def";
  auto runs = direction_runs(text);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (DirectionRun{0, 4, false}));
  EXPECT_EQ(runs[1], (DirectionRun{4, 11, true}));
  EXPECT_EQ(runs[2], (DirectionRun{11, text.size(), false}));
  auto g = shape(*latin, text, {}, identity_hook);
  EXPECT_EQ(g.size(), 11u);
  EXPECT_EQ(g.back().cluster, text.size() - 1);
  auto c = clusters(g);
  EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
}

TEST(DirectionRuns, NeutralsJoinTheFirstStrongRun) {
  EXPECT_EQ(direction_runs("12, \u0627"), (std::vector<DirectionRun>{{0, 6, true}}));
  EXPECT_EQ(direction_runs("12 34"), (std::vector<DirectionRun>{{0, 5, false}}));
  EXPECT_EQ(direction_runs(""), (std::vector<DirectionRun>{{0, 0, false}}));
}

TEST(ScriptRuns, SplitOnRealScriptsOnly) {
  using Runs = std::vector<std::pair<size_t, size_t>>;
  EXPECT_EQ(script::script_runs("plain ascii"), (Runs{{0, 11}}));
  // Kanji, hiragana and katakana stay one run.
  std::string ja = "\u65E5\u672C\u306E\u30AB\u30CA";
  EXPECT_EQ(script::script_runs(ja), (Runs{{0, ja.size()}}));
  // Latin then Greek: the space stays with the Latin run.
  std::string mixed = "ab \u03B1\u03B2";
  EXPECT_EQ(script::script_runs(mixed), (Runs{{0, 3}, {3, mixed.size()}}));
  // A leading combining mark joins the first run.
  std::string mark = "\u0301ab";
  EXPECT_EQ(script::script_runs(mark), (Runs{{0, mark.size()}}));
}

TEST_F(Shaping, HookMapsCharactersButKeepsClusters) {
  auto upper = [](char32_t c) -> char32_t { return c >= 'a' && c <= 'z' ? c - 32 : c; };
  auto g = shape(*latin, "ab", {}, upper);
  EXPECT_EQ(g[0].glyph_id, latin->glyph_for(U'A'));
  EXPECT_EQ(clusters(g), (std::vector<size_t>{0, 1}));
}

TEST_F(Shaping, KerningCanBeTurnedOff) {
  // "AV" kerns in DejaVu Sans.
  auto on = shape(*latin, "AV", {}, identity_hook);
  Feature off[] = {{sfnt::tag("kern"), 0, 0, 0xFFFFFFFF}};
  auto plain = shape(*latin, "AV", off, identity_hook);
  EXPECT_LT(on[0].x_advance, plain[0].x_advance);
}

TEST(Shaping2, FaceThatDoesNotOpenGivesNothing) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(read_file(system_font("DejaVuSans.ttf")));
  EXPECT_FALSE(make_face(bytes, 1, "x", "y", "z", {}));
}

std::optional<SymbolTable> fake_symbols(std::string_view family) {
  static const auto table = [] {
    std::array<uint32_t, 224> t{};
    t[0] = 0x20;
    t[0x4A - 0x20] = 0x263A;  // J: smiling face
    t[0x6E - 0x20] = 0x25FC;  // n: black medium square
    return t;
  }();
  if (family == "Wingdings") return SymbolTable(table);
  return std::nullopt;
}

TEST_F(Shaping, SymbolRunsRemapToUnicode) {
  set_symbol_table_lookup(fake_symbols);
  FaceRef ref = FaceRef::of(latin);
  SymbolRun substituted{"Wingdings", ref, false};
  EXPECT_EQ(substituted.show(U'J'), U'\u263A');
  EXPECT_EQ(substituted.show(U'\uF04A'), U'\u263A');
  EXPECT_EQ(substituted.show(U'\u00AD'), U'\u00AD');
  EXPECT_EQ(substituted.show(U'q'), U'q');  // no equivalent in the table
  // DejaVu Sans covers U+25FC itself.
  EXPECT_EQ(substituted.show(U'n'), U'\u25FC');
  // A genuine face that maps the character keeps it.
  SymbolRun genuine{"Wingdings", ref, true};
  EXPECT_EQ(genuine.show(U'J'), U'J');
  SymbolRun other{"Arial", ref, false};
  EXPECT_EQ(other.show(U'J'), U'J');
  set_symbol_table_lookup(nullptr);
}

}  // namespace
