#include <gtest/gtest.h>

#include "doc/symbol_fonts.h"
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

TEST_F(Shaping, IdentityHookAndMappingHooksAgree) {
  auto same = [](char32_t c) { return c; };
  for (std::string text : {std::string("abc \u0627\u0644\u0633 def"), std::string("a\xFF\xC3(b\xE2\x82"),
                           std::string("\u05D0\u0301x \u4E2D\u3042")}) {
    EXPECT_EQ(shape(*latin, text, {}, identity_hook), shape(*latin, text, {}, same)) << text;
  }
}

TEST_F(Shaping, ParagraphHookUpperCasesTheFirstCharacter) {
  auto hook = paragraph_hook(std::nullopt, true);
  EXPECT_EQ(hook(U'a'), U'A');
  EXPECT_EQ(hook(U'\u00E9'), U'\u00C9');
  EXPECT_EQ(hook(U'\u00DF'), U'S');
  EXPECT_EQ(hook(U'1'), U'1');
  EXPECT_EQ(paragraph_hook(std::nullopt, false)(U'a'), U'a');
  auto g = shape(*latin, "\u00DFa", {}, hook);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].glyph_id, latin->glyph_for(U'S'));
  EXPECT_EQ(clusters(g), (std::vector<size_t>{0, 2}));
  // A symbol run's remapping comes first.
  auto sym = paragraph_hook(SymbolRun{"Wingdings", FaceRef::of(latin), false}, true);
  EXPECT_NE(sym(U'J'), U'J');
  EXPECT_EQ(sym(U'\u0101'), U'\u0100');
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

TEST_F(Shaping, SymbolRunsRemapToUnicode) {
  const auto* wingdings = folimo::doc::symbol_fonts::table("Wingdings");
  ASSERT_TRUE(wingdings);
  char32_t smiley = char32_t((*wingdings)[U'J' - 0x20]);
  ASSERT_NE(smiley, 0u);
  FaceRef ref = FaceRef::of(latin);
  SymbolRun substituted{"Wingdings", ref, false};
  EXPECT_EQ(substituted.show(U'J'), smiley);
  EXPECT_EQ(substituted.show(U'\uF04A'), smiley);
  EXPECT_EQ(substituted.show(U'\u00AD'), U'\u00AD');
  EXPECT_EQ(substituted.show(U'\u0100'), U'\u0100');
  // A genuine face that maps the character keeps it.
  SymbolRun genuine{"Wingdings", ref, true};
  EXPECT_EQ(genuine.show(U'J'), U'J');
  SymbolRun other{"Arial", ref, false};
  EXPECT_EQ(other.show(U'J'), U'J');
  // Of the three characters with an alternate, the first that some face shows.
  for (size_t i = 0; i < 224; ++i) {
    uint32_t u = (*wingdings)[i];
    if (u != 0x25FC && u != 0x26AB && u != 0x2B9A) continue;
    char32_t got = substituted.show(char32_t(0x20 + i));
    EXPECT_TRUE(got == u || got == U'\u25A0' || got == U'\u25CF' || got == U'\u27A2') << std::hex << u;
  }
}

}  // namespace
