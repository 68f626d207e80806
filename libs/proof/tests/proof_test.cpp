#include <gtest/gtest.h>

#include "proof/lang.h"
#include "proof/proof.h"

using folimo::proof::Issue;
using folimo::proof::ProofLang;
using K = ProofLang::Kind;

TEST(ProofLang, FromTag) {
  struct Case {
    std::optional<std::string_view> tag;
    K want;
  } cases[] = {
      {std::nullopt, K::En}, {"  ", K::En},  {"en-US", K::En},          {"ar_SA", K::Ar},
      {"pt-BR", K::Pt},      {"CZE", K::Cs}, {"fr-FR", K::Unsupported}, {"abcdefghijklmnopq-x", K::Unsupported}};
  for (const auto& c : cases) EXPECT_EQ(ProofLang::from_tag(c.tag).kind, c.want) << c.tag.value_or("<none>");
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
