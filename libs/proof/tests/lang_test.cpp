#include <gtest/gtest.h>

#include <algorithm>

#include "proof/lang.h"
#include "proof/proof.h"

using folimo::proof::Issue;
using folimo::proof::ProofLang;
using K = ProofLang::Kind;
namespace lang = folimo::proof::lang;

TEST(ProofLang, FromTag) {
  struct Case {
    std::optional<std::string_view> tag;
    K want;
  } cases[] = {{std::nullopt, K::En},
               {"", K::En},
               {"   ", K::En},
               {"EN-gb", K::En},
               {"eng", K::En},
               {"en_US", K::En},
               {"ar-SA", K::Ar},
               {"ARA", K::Ar},
               {"cze", K::Cs},
               {"ces-CZ", K::Cs},
               {"bg", K::Bg},
               {"pt-PT", K::Pt},
               {"pt_BR", K::Pt},
               {"xx-YY", K::Unsupported},
               {"de-AT", K::Unsupported},
               {"abcdefghijklmnopq-x", K::Unsupported}};
  for (const auto& c : cases) EXPECT_EQ(ProofLang::from_tag(c.tag).kind, c.want) << c.tag.value_or("<none>");
}

TEST(ProofLang, OrderAndEquality) {
  std::vector<ProofLang> v{{K::Pack, 3}, {K::Ar}, {K::En}, {K::Pack, 1}};
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, (std::vector<ProofLang>{{K::En}, {K::Ar}, {K::Pack, 1}, {K::Pack, 3}}));
  EXPECT_NE((ProofLang{K::Pack, 1}), (ProofLang{K::Pack, 2}));
  EXPECT_EQ((ProofLang{K::En, 7}), (ProofLang{K::En, 0}));
}

TEST(NormalizeTag, Examples) {
  struct Case {
    std::string in;
    std::optional<std::string> want;
  } cases[] = {{" en_us ", "en-US"},
               {"ZH-hant-tw", "zh-Hant-TW"},
               {"sr-LATN", "sr-Latn"},
               {"x-Klingon", "x-klingon"},
               {"en-x-us", "en-x-us"},
               {"english-language-x", "english-language-x"},
               {"en--us", std::nullopt},
               {"e-us", std::nullopt},
               {"portuguese-BR", std::nullopt},
               {"de-AT!", std::nullopt},
               {std::string(36, 'a'), std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(lang::normalize_tag(c.in), c.want) << c.in;
}

TEST(Words, Tokeniser) {
  using R = std::vector<std::pair<size_t, size_t>>;
  EXPECT_TRUE(folimo::proof::words("").empty());
  EXPECT_EQ(folimo::proof::words("Hello, world"), (R{{0, 5}, {7, 12}}));
  EXPECT_EQ(folimo::proof::words("-a-"), (R{{1, 2}}));
  EXPECT_EQ(folimo::proof::words("\u2019tis"), (R{{3, 6}}));
  EXPECT_EQ(folimo::proof::words("كتابٌ"), (R{{0, 10}}));
  EXPECT_EQ(folimo::proof::words("e-mail don't"), (R{{0, 6}, {7, 12}}));
  EXPECT_EQ(folimo::proof::words("a\u2014b"), (R{{0, 1}, {4, 5}}));
  EXPECT_TRUE(folimo::proof::words("--").empty());
  EXPECT_EQ(folimo::proof::words("mp3 2024"), (R{{0, 3}, {4, 8}}));
}

TEST(Lex, SplitKeepsOrderAndFlags) {
  std::vector<Issue> in{{"", {}, 0, 3, {}, 0}, {"", {}, 4, 6, {}, 2}, {"", {}, 7, 9, {}, 1}};
  auto [issues, ambiguous] = folimo::proof::lex::split(in);
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0], std::make_tuple(size_t(0), size_t(3), false));
  EXPECT_EQ(issues[1], std::make_tuple(size_t(7), size_t(9), true));
  ASSERT_EQ(ambiguous.size(), 1u);
  EXPECT_EQ(ambiguous[0], std::make_pair(size_t(4), size_t(6)));
}
