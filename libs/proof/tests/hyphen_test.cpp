#include <gtest/gtest.h>

#include "proof/dict.h"
#include "proof/hyphen.h"
#include "proof/patterns.h"

using namespace folimo::proof;
using K = ProofLang::Kind;

namespace {
std::string stored(std::string_view inflated) { return dict::deflate_raw(inflated); }
}  // namespace

TEST(WordList, StoredForm) {
  auto empty = Dictionary::from_bytes(stored("DCHYPH1\n"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 0u);
  EXPECT_FALSE(empty->get("a"));
  auto two = Dictionary::from_bytes(stored(std::string("DCHYPH1\n\0a\n\x01-a\n", 15)));
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ(two->get("a"), 0u);
  EXPECT_EQ(two->get("aa"), 2u);
  EXPECT_EQ(Dictionary::from_bytes(stored(std::string("DCHYPH1\n\x01"
                                                      "a\n",
                                                      11)))
                .error(),
            "hyphenation dictionary: bad prefix");
  EXPECT_EQ(Dictionary::from_bytes(stored(std::string("DCHYPH1\n\0a", 10))).error(),
            "hyphenation dictionary: truncated");
  EXPECT_EQ(Dictionary::from_bytes(stored(std::string("DCHYPH1\n\0", 9))).error(), "hyphenation dictionary: truncated");
  EXPECT_EQ(Dictionary::from_bytes(stored(std::string("DCHYPH1\n\0\xC3\n", 11))).error(),
            "hyphenation dictionary: bad utf-8");
  EXPECT_EQ(Dictionary::from_bytes(stored("DCHYPH1")).error(), "hyphenation dictionary: bad header");
  EXPECT_EQ(Dictionary::from_bytes(stored("DCHYPH2\n")).error(), "hyphenation dictionary: bad header");
  EXPECT_TRUE(
      Dictionary::from_bytes("not deflate at all").error().starts_with("hyphenation dictionary: inflate failed: "));
  EXPECT_EQ(dict::parse_hyphenated("-ab-c"), std::make_pair(std::string("abc"), uint64_t(1) << 2));
  EXPECT_EQ(dict::parse_hyphenated("ab--c"), std::make_pair(std::string("abc"), uint64_t(1) << 2));
  EXPECT_EQ(dict::parse_hyphenated(std::string(65, 'a') + "-" + std::string(5, 'a')).second, 0u);
  EXPECT_TRUE(Dictionary::en_us().get("danish"));
  EXPECT_FALSE(Dictionary::en_us().get("Danish"));
}

TEST(Patterns, LiangValuesAndExceptions) {
  Patterns p = Patterns::parse("1ba\n" + std::string(21, 'x') + "\n123\n");
  EXPECT_EQ(p.values(U"aba"), (std::vector<uint8_t>{0, 1, 0, 0}));
  EXPECT_EQ(p.points(U"aba"), (std::vector<size_t>{1}));
  EXPECT_EQ(p.longest(), 2u);
  EXPECT_FALSE(p.values(U"abz"));
  EXPECT_EQ(p.values(U""), (std::vector<uint8_t>{0}));
  Patterns e = Patterns::parse(
      "\\hyphenation{ta-ble hard-ware}\n1ba\n\\patterns{ tw-o }\n% comment\n# note\na1b % tail\n-ab--c-\n");
  EXPECT_EQ(*e.exception("table"), (std::vector<size_t>{2}));
  EXPECT_EQ(*e.exception("hardware"), (std::vector<size_t>{4}));
  EXPECT_EQ(*e.exception("two"), (std::vector<size_t>{2}));
  EXPECT_EQ(*e.exception("abc"), (std::vector<size_t>{2}));
  EXPECT_EQ(e.points(U"aba"), (std::vector<size_t>{1}));
  EXPECT_EQ(e.values(U"ab"), (std::vector<uint8_t>{0, 1, 0}));
  EXPECT_FALSE(Patterns::en_us().empty());
  EXPECT_FALSE(Patterns::pl().empty());
  EXPECT_FALSE(Patterns::it().empty());
  EXPECT_FALSE(Patterns::pt().empty());
}

TEST(Hyphenation, PointsAndOptions) {
  hyphen::HyphenOptions o{5, 2, 2, true};
  EXPECT_TRUE(hyphen::hyphen_points_in("", o, {K::En}).empty());
  EXPECT_TRUE(hyphen::hyphen_points_in("a 42 !", o, {K::En}).empty());
  auto inter = hyphen::hyphen_points_in("Internationalization", o, {K::En});
  EXPECT_GE(inter.size(), 5u);
  EXPECT_TRUE(hyphen::hyphen_points_in("INTERNATIONALIZATION", o, {K::En}).empty());
  EXPECT_TRUE(hyphen::hyphen_points_in("Paris parish", {5, 2, 2, false}, {K::En}) ==
              hyphen::hyphen_points_in("xxxxx parish", {5, 2, 2, false}, {K::En}));
  // A word missing from the list takes its stem's breaks, never after the stem.
  auto stem = hyphen::hyphen_points_in("hyphenation", o, {K::En});
  auto plural = hyphen::hyphen_points_in("hyphenations", o, {K::En});
  EXPECT_FALSE(plural.empty());
  for (size_t p : plural) EXPECT_LT(p, 11u);
  EXPECT_TRUE(stem.size() <= plural.size() + 1);
  for (size_t p : hyphen::hyphen_points_in("'doesn't'", {2, 1, 1, true}, {K::En})) {
    EXPECT_NE(p, 6u);
    EXPECT_NE(p, 7u);
  }
  auto loose = hyphen::hyphen_points_in("ab", {0, 0, 0, true}, {K::En});
  EXPECT_TRUE(loose.empty() || loose == std::vector<size_t>{1});
  auto ru = hyphen::hyphen_points_in("молоко", o, {K::Ru});
  EXPECT_FALSE(ru.empty());
  EXPECT_FALSE(hyphen::hyphen_points_in("книгаbook", o, {K::Ru}).empty());
  EXPECT_FALSE(hyphen::hyphen_points_in("przyjaciel", o, {K::Pl}).empty());
  EXPECT_FALSE(hyphen::hyphen_points_in("qwerqowerqa", o, {K::Pl}).empty());
  EXPECT_FALSE(hyphen::hyphen_points_in("cantare", o, {K::It}).empty());
  EXPECT_FALSE(hyphen::hyphen_points_in("computador", o, {K::Pt}).empty());
}

TEST(Hyphenation, SyllableRules) {
  EXPECT_EQ(hyphen::heuristic_points(U"abc"), std::vector<size_t>{});
  EXPECT_EQ(hyphen::heuristic_points(U"butter"), (std::vector<size_t>{3}));
  EXPECT_EQ(hyphen::heuristic_points(U"paper"), (std::vector<size_t>{2}));
  EXPECT_EQ(hyphen::heuristic_points(U"baked"), std::vector<size_t>{});
  EXPECT_EQ(bg::points(U"мляко"), (std::vector<size_t>{3}));
  EXPECT_TRUE(bg::points(U"a").empty());
  EXPECT_EQ(hyphen::heuristic_points_pl(U"matka"), (std::vector<size_t>{2}));
}
