#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fixtures.h"
#include "fonts/fontdb.h"
#include "fonts/script.h"
#include "fonts/ui_fallback.h"

using namespace folimo::fonts;
using fonts_test::TempDir;

namespace {

class Fallback : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.add({"DejaVuSans.ttf", "NotoNaskhArabic-Regular.ttf", "Amiri-Regular.ttf", "NotoSansThai-Regular.ttf",
             "NotoSansSymbols2-Regular.ttf", "NotoMusic-Regular.ttf"});
  }
  TempDir dir;
};

TEST_F(Fallback, ArabicPrefersTheRightToLeftFamilies) {
  FontDb db({dir.path()});
  db.load_cataloged("Amiri");
  db.load_cataloged("Noto Naskh Arabic");
  Face f = db.fallback_styled(U'\u0628', 0, false, false);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->family, "Noto Naskh Arabic");
  // The asking face is never returned.
  Face g = db.fallback_styled(U'\u0628', f->id, false, false);
  ASSERT_TRUE(g);
  EXPECT_NE(g->id, f->id);
}

TEST_F(Fallback, SystemFallbackLoadsScriptFamiliesAndTheCoverageIndex) {
  FontDb db({dir.path()});
  size_t before = db.face_count();
  // Thai: "Noto Sans Thai" is in the Thai list.
  Face thai = db.fallback_styled(U'\u0E01', 0, false, false);
  ASSERT_TRUE(thai);
  EXPECT_EQ(thai->family, "Noto Sans Thai");
  // A family of the common list.
  Face sym = db.fallback_styled(U'\u2B9A', 0, false, false);
  ASSERT_TRUE(sym);
  EXPECT_EQ(sym->family, "Noto Sans Symbols2");
  // A family in no list: the coverage index finds it.
  Face music = db.fallback_styled(U'\U0001D11E', 0, false, false);
  ASSERT_TRUE(music);
  EXPECT_EQ(music->family, "Noto Music");
  EXPECT_GT(db.face_count(), before);
  // Nothing covers a private-use character: cached empty answer.
  EXPECT_FALSE(db.fallback_styled(U'\U000F0000', 0, false, false));
  EXPECT_FALSE(db.fallback_styled(U'\U000F0000', 0, false, false));
}

TEST_F(Fallback, WhiteSpaceNeverLoadsFonts) {
  FontDb db({dir.path()});
  for (char32_t c : {U' ', U'\t', U'\u00A0', U'\u3000'}) EXPECT_FALSE(db.system_fallback(c));
  EXPECT_EQ(db.catalog_generation(), 0u);
}

TEST_F(Fallback, BoldSiblingOnlyWhenItCovers) {
  FontDb db({dir.path()});
  // Source Sans 3 covers Latin; its Bold sibling is used for bold.
  Face f = db.fallback_styled(U'A', 0, true, false);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->family, "Source Sans 3");
  EXPECT_EQ(f->style, "Bold");
  // Noto Naskh Arabic has no Bold here: the plain face stays.
  Face a = db.fallback_styled(U'\u0628', 0, true, false);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->style, "Regular");
}

TEST(FallbackRank, ScriptListsAndNames) {
  EXPECT_EQ(script::fallback_rank(U'\u0E01', "Tahoma"), 2u);
  EXPECT_EQ(script::fallback_rank(U'\u0E01', "Some Thai Face"), 6u);
  EXPECT_EQ(script::fallback_rank(U'\u0905', "My Devanagari"), 6u);
  EXPECT_EQ(script::fallback_rank(U'\u0905', "Unrelated"), 7u);
  EXPECT_EQ(script::fallback_rank(U'\u0628', "Noto Sans Arabic"), 0u);
  EXPECT_EQ(script::fallback_rank(U'\u0628', "Other"), 1u);
  EXPECT_EQ(script::fallback_rank(U'\u05D0', "Noto Sans Hebrew"), 1u);
  EXPECT_TRUE(script::needs_layout_tables(U'\u1A20'));  // Tai Tham
  EXPECT_FALSE(script::needs_layout_tables(U'\u05D0'));
}

TEST(CoverageRanges, Compact) {
  using R = std::vector<std::pair<uint32_t, uint32_t>>;
  R a = {{5, 9}, {1, 3}, {4, 4}, {12, 20}, {10, 11}};
  coverage_ranges::compact(a);
  EXPECT_EQ(a, (R{{1, 20}}));
  R b = {{1, 2}, {4, 5}};
  coverage_ranges::compact(b);
  EXPECT_EQ(b, (R{{1, 2}, {4, 5}}));
  R c;
  coverage_ranges::compact(c);
  EXPECT_TRUE(c.empty());
  R d = {{UINT32_MAX, UINT32_MAX}, {0, UINT32_MAX}};
  coverage_ranges::compact(d);
  EXPECT_EQ(d, (R{{0, UINT32_MAX}}));
}

TEST(EastAsian, RunsShareOneCachedFace) {
  TempDir dir;
  FontDb db({"/usr/share/fonts/opentype/noto"});
  Face a = db.fallback_for_east_asian({U'\u4E2D', U'\u6587', U'\u4E2D'}, 0, false, false);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->covers(U'\u4E2D') && a->covers(U'\u6587'));
  size_t n = db.face_count();
  Face b = db.fallback_for_east_asian({U'\u6587', U'\u4E2D'}, 0, false, false);
  EXPECT_EQ(a, b);
  EXPECT_EQ(db.face_count(), n);
  Face bold = db.fallback_for_east_asian({U'\u6587', U'\u4E2D'}, 0, true, false);
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->family, a->family);
  EXPECT_GE(bold->weight, 600);
  EXPECT_FALSE(db.fallback_for_east_asian({}, 0, false, false));
  // One character nothing covers: no face for the run.
  EXPECT_FALSE(db.fallback_for_east_asian({U'\u4E2D', U'\U000F0001'}, 0, false, false));
}

TEST(UiFallback, CompiledInTableIsEmptyAndTheSystemSearchFindsNoto) {
  EXPECT_TRUE(ui_cjk_fonts_for(false, false).empty());
  std::vector<std::string> texts = {"abc \u0628 \u3000\uFF01\u4E2D \u1100"};
  EXPECT_EQ(ui_uncovered_cjk(texts, {}), (std::vector<char32_t>{U'\u3000', U'\u4E2D', U'\uFF01'}));
  auto ko = system_cjk_ui_font_for(false, true, {});
  ASSERT_TRUE(ko);
  EXPECT_EQ(ko->family, "Noto Sans CJK KR");
  auto zh = system_cjk_ui_font_for(true, false, {U'\u9875'});
  ASSERT_TRUE(zh);
  EXPECT_EQ(zh->family, "Noto Sans CJK SC");
  auto ja = system_cjk_ui_font_for(false, false, {});
  ASSERT_TRUE(ja);
  EXPECT_EQ(ja->family, "Noto Sans CJK JP");
}

}  // namespace

namespace {
TEST_F(Fallback, ManyThreadsShareOneDatabase) {
  FontDb db({dir.path()});
  std::vector<std::thread> threads;
  std::atomic<int> found{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (char32_t c : {U'\u0628', U'\u0E01', U'A', U'\U0001D11E', U'\u2B9A'}) {
        if (db.fallback_styled(c, 0, t % 2, false)) ++found;
        Face f = db.face(t % 2 ? "DejaVu Sans" : "Noto Sans Thai", "Regular");
        FaceRef::of(f);
        (void)db.outline(*f, f->glyph_for(U'A'));
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(found.load(), 40);
}
}  // namespace
