#include <gtest/gtest.h>

#include <filesystem>

#include "base/utf8.h"
#include "proof/affix.h"
#include "proof/hunspell.h"

namespace fs = std::filesystem;
using namespace folimo::proof;
using affix::AffixDict;

namespace {
AffixDict load(std::string_view aff, std::string_view dic) {
  auto d = AffixDict::from_hunspell(aff, dic, {});
  EXPECT_TRUE(d.has_value()) << (d ? "" : d.error());
  return d ? std::move(*d) : AffixDict{};
}
std::string error_of(std::string_view aff, std::string_view dic = "") {
  auto d = AffixDict::from_hunspell(aff, dic, {});
  return d ? std::string("<loaded>") : d.error();
}
constexpr std::string_view kCatLock = "SFX S Y 1\nSFX S 0 s\nPFX U Y 1\nPFX U 0 un\n";
}  // namespace

TEST(Affix, CrossProductsAndCasing) {
  AffixDict d = load(kCatLock, "2\ncat/S\nlock/SU\n");
  for (auto w : {"cat", "cats", "lock", "locks", "unlock", "unlocks"}) EXPECT_TRUE(d.contains_excluding(w, 0)) << w;
  for (auto w : {"uncat", "catss", "", "ca"}) EXPECT_FALSE(d.contains_excluding(w, 0)) << w;
  EXPECT_TRUE(d.check_excluding("Cats", 0));
  EXPECT_TRUE(d.check_excluding("CATS", 0));
  EXPECT_FALSE(d.check_excluding("cAts", 0));
  EXPECT_EQ(d.forms("lock"), (std::vector<std::string>{"lock", "locks", "unlock", "unlocks"}));
  EXPECT_TRUE(d.forms("dog").empty());
  EXPECT_FALSE(d.contains_excluding(std::string(121, 'a'), 0));
}

TEST(Affix, ForbiddenFlag) {
  AffixDict d = load(std::string(kCatLock) + "FORBIDDENWORD X\n", "lock/SUX\n");
  for (auto w : {"lock", "locks", "unlock"}) EXPECT_FALSE(d.check_excluding(w, d.forbidden)) << w;
  EXPECT_TRUE(d.check_excluding("lock", 0));
}

TEST(Affix, ContinuationFlagsAndConditions) {
  AffixDict d = load("SFX A Y 1\nSFX A 0 ing/B\nSFX B Y 1\nSFX B 0 s\nSFX C Y 1\nSFX C y ies [^aeiou]y\n",
                     "walk/A\ntry/C\ntoy/C\n");
  EXPECT_TRUE(d.contains_excluding("walkings", 0));
  EXPECT_EQ(d.forms("walk"), (std::vector<std::string>{"walk", "walking", "walkings"}));
  EXPECT_TRUE(d.contains_excluding("tries", 0));
  EXPECT_FALSE(d.contains_excluding("toies", 0));
  const auto& r = d.suffixes[2];
  EXPECT_EQ(r.strip, "y");
  EXPECT_EQ(r.add, "ies");
  ASSERT_EQ(r.conds.size(), 2u);
  EXPECT_TRUE(r.conds[0].negated);
  EXPECT_EQ(r.conds[1].kind, affix::Cond::Kind::Char);
}

TEST(Affix, HeadersRulesAndFields) {
  AffixDict d = load(
      "PFX A Y 1\nPFX A 0 re\nSFX B Y 2\nSFX B Y 2\nSFX C 0 s/BC\nREP a_b c\nREP 3\nMAP 3\nMAP 12\n"
      "MAP (ab)c\nMAP aá\n",
      "3\n3\nword/AB po:noun\na\\b\nkm\\/h/A\n" + std::string(121, 'z') + "\nwalk/A\nwalk/B\n");
  ASSERT_EQ(d.prefixes.size(), 1u);
  EXPECT_TRUE(d.prefixes[0].cross);
  EXPECT_EQ(d.prefixes[0].add, "re");
  ASSERT_EQ(d.suffixes.size(), 2u);
  EXPECT_EQ(d.suffixes[0].strip, "Y");
  EXPECT_EQ(d.suffixes[0].add, "2");
  EXPECT_FALSE(d.suffixes[1].cross);
  EXPECT_EQ(d.suffixes[1].cond_text, ".");
  EXPECT_EQ(d.suffixes[1].cont_flags, d.bit_of('B') | d.bit_of('C'));
  EXPECT_EQ(d.rep, (std::vector<std::pair<std::string, std::string>>{{"a b", "c"}}));
  EXPECT_EQ(d.map, (std::vector<std::u32string>{U"12", U"aá"}));
  EXPECT_TRUE(d.stem_flags_excluding("3", 0));
  EXPECT_EQ(*d.stem_flags_excluding("word", 0), d.bit_of('A') | d.bit_of('B'));
  EXPECT_EQ(*d.stem_flags_excluding("walk", 0), d.bit_of('A') | d.bit_of('B'));
  EXPECT_TRUE(d.stem_flags_excluding("a\\b", 0));
  EXPECT_FALSE(d.stem_flags_excluding("km/h", 0));
  EXPECT_EQ(d.stem_count(), 4u);
}

TEST(Affix, RefusalsNameTheirLine) {
  EXPECT_EQ(error_of("\n\nFLAG long\n"), "line 3: FLAG long is not supported (one-character flags only)");
  EXPECT_EQ(error_of("FLAG UTF-8\nFLAG\n"), "<loaded>");
  EXPECT_EQ(error_of("\n\n\n\n\n\nCOMPOUNDFLAG X\n"), "line 7: COMPOUNDFLAG is not supported");
  EXPECT_EQ(error_of("COMPOUNDWORDMAX 2\nVERSION 1\n"), "<loaded>");
  EXPECT_EQ(error_of("\n\n\nNOSUGGEST\n"), "line 4: NOSUGGEST needs one flag character");
  EXPECT_EQ(error_of("NOSUGGEST AB\n"), "line 1: NOSUGGEST needs one flag character");
  EXPECT_EQ(error_of("PFX AB Y 1\n"), "line 1: flag `AB` is not one character");
  EXPECT_EQ(error_of("PFX A 0\n"), "line 1: short affix rule");
  EXPECT_EQ(error_of("\n\n\n\n\n\n\n\nSFX A 0 s [abc\n"), "line 9: unclosed `[` in condition `[abc`");
  EXPECT_EQ(error_of("SFX A 0 s ab]\n"), "line 1: stray `]` in condition `ab]`");
  std::string many;
  for (char32_t c = 0x100; c < 0x100 + 129; ++c) {
    std::string f;
    folimo::base::utf8::append(f, c);
    many += "w" + std::to_string(c) + "/" + f + "\n";
  }
  EXPECT_EQ(error_of("", many), "129 distinct flags; at most 128 are supported");
}

TEST(Affix, ConditionClassesAndBom) {
  auto empty = affix::parse_cond("[]");
  ASSERT_TRUE(empty);
  EXPECT_FALSE((*empty)[0].matches('a'));
  auto all = affix::parse_cond("[^]");
  ASSERT_TRUE(all);
  EXPECT_TRUE((*all)[0].matches('a'));
  AffixDict d = load("\xEF\xBB\xBFSET UTF-8\nSFX S Y 1\nSFX S 0 s\n",
                     "\xEF\xBB\xBF"
                     "cat/S\n");
  EXPECT_TRUE(d.contains_excluding("cats", 0));
}

TEST(Affix, QueriesAndTextTools) {
  AffixDict d = load("", "cab\ncat\ncow\n");
  EXPECT_EQ(d.stems_with_prefix("ca"), (std::vector<std::string_view>{"cab", "cat"}));
  EXPECT_TRUE(d.stems_with_prefix("z").empty());
  EXPECT_EQ(d.stems_with_prefix("").size(), 3u);
  using C = affix::Casing;
  EXPECT_EQ(affix::casing(""), C::Lower);
  EXPECT_EQ(affix::casing("A"), C::Capitalised);
  EXPECT_EQ(affix::casing("AB"), C::Upper);
  EXPECT_EQ(affix::casing("aB"), C::Mixed);
  EXPECT_EQ(affix::casing("ABc"), C::Mixed);
  EXPECT_EQ(affix::casing("1A"), C::Upper);
  EXPECT_EQ(affix::capitalize("ß"), "SS");
}

// Debian's dictionaries, read by our reader: each loads and knows its own words.
TEST(Affix, DebianDictionaries) {
  struct Case {
    std::vector<std::string> locales;
    std::vector<std::string_view> known;
    std::string_view unknown;
  } cases[] = {
      {{"pl_PL"}, {"kot", "kota", "Warszawa", "zażółcić"}, "kotx"},
      {{"pt_BR"}, {"casa", "casas", "coração"}, "casaq"},
      {{"it_IT"}, {"casa", "case", "ragazzo"}, "casaq"},
      {{"cs_CZ"}, {"dům", "kočka"}, "kočkaq"},
      {{"ru_RU"}, {"дом", "дома", "книга"}, "книгаq"},
  };
  for (const auto& c : cases) {
    auto pair = hunspell::find(c.locales);
    if (!pair) {
      ADD_FAILURE() << c.locales[0] << " is not installed";
      continue;
    }
    auto d = hunspell::load(pair->aff, pair->dic);
    ASSERT_TRUE(d) << c.locales[0] << ": " << d.error();
    for (auto w : c.known) EXPECT_TRUE(d->check_excluding(w, d->forbidden)) << c.locales[0] << " " << w;
    EXPECT_FALSE(d->check_excluding(c.unknown, d->forbidden)) << c.locales[0];
  }
  // Debian's Arabic dictionary uses two-character flags, which the reader
  // refuses; Arabic is spelled by the program instead.
  auto ar = hunspell::find({"ar"});
  ASSERT_TRUE(ar);
  EXPECT_EQ(hunspell::load(ar->aff, ar->dic).error(), "line 1: FLAG long is not supported (one-character flags only)");
  auto hr = hunspell::find({"hr_HR"});
  ASSERT_TRUE(hr);
  auto refused = hunspell::load(hr->aff, hr->dic);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("is not supported"), std::string::npos) << refused.error();
}
