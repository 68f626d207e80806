#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "proof/ar.h"
#include "proof/dict.h"
#include "proof/generation.h"
#include "proof/hp.h"
#include "proof/proof.h"
#include "proof/user_dict.h"

using namespace folimo::proof;
using K = ProofLang::Kind;

namespace {

// Takes the English worker away for a test, so the built-in lists decide.
struct WithoutEnglishWorker {
  WithoutEnglishWorker() {
    hp::set_engine(std::filesystem::path("/nonexistent/hunspell"));
    for (int i = 0; i < 200 && en_hs::worker().status() == hp::CheckerStatus::Checking; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~WithoutEnglishWorker() { hp::set_engine(std::nullopt); }
};

std::vector<std::string> spans(std::string_view text, const std::vector<Issue>& issues) {
  std::vector<std::string> out;
  for (const auto& i : issues) out.emplace_back(text.substr(i.start, i.end - i.start));
  return out;
}

}  // namespace

TEST(Acceptance, UserSwitches) {
  Options none;
  for (auto w : {"x", "''", "42", "3.14", "\u2014", "a'"}) EXPECT_TRUE(accepted_by_options(w, none)) << w;
  Options numbers{false, true, false};
  EXPECT_TRUE(accepted_by_options("mp3", numbers));
  EXPECT_TRUE(accepted_by_options("B2B", numbers));
  EXPECT_FALSE(accepted_by_options("mp3", none));
  Options upper{true, false, false};
  EXPECT_TRUE(accepted_by_options("NASA", upper));
  EXPECT_TRUE(accepted_by_options("ÉTÉ", upper));
  EXPECT_FALSE(accepted_by_options("NaSa", upper));
  EXPECT_FALSE(accepted_by_options("iPhone", upper));
}

TEST(Acceptance, BuiltInEnglishKnowledge) {
  ASSERT_GT(Dictionary::en_us().size(), 100'000u) << "the English word list is missing from the data folder";
  for (auto w : {"cats", "cat's", "baked", "tried", "running", "unhappy", "emails", "reupload", "stopped", "biggest"})
    EXPECT_TRUE(known_core(w)) << w;
  for (auto w : {"catz", "runnning", "qwertyx"}) EXPECT_FALSE(known_core(w)) << w;
  WithoutEnglishWorker off;
  Options o;
  EXPECT_TRUE(is_correct_with("well-known", o));
  EXPECT_FALSE(is_correct_with("well-knwon", o));
  EXPECT_TRUE(is_correct_in_with("Kubernetes", {K::En}, o));
  EXPECT_TRUE(is_correct_in_with("github", {K::En}, o));
  EXPECT_TRUE(is_correct_with("Ελληνικά", o));
  EXPECT_TRUE(is_correct_in_with("anything", {K::Bg}, o));
  EXPECT_TRUE(is_correct_in_with("zzzq", {K::Unsupported}, o));
}

TEST(Acceptance, Vietnamese) {
  EXPECT_TRUE(vi::is_vietnamese_word("Việt"));
  EXPECT_TRUE(vi::is_vietnamese_word("tiếng"));
  EXPECT_FALSE(vi::is_vietnamese_word("Nam"));
  EXPECT_FALSE(vi::is_vietnamese_word("resume"));
  EXPECT_TRUE(vi::looks_vietnamese("the phở"));
  EXPECT_FALSE(vi::looks_vietnamese("I like the phở here"));
  EXPECT_TRUE(vi::looks_vietnamese("one two three four five six seven eight nine ten phở tiếng"));
}

TEST(TextChecking, RunsAddressesAndMessages) {
  WithoutEnglishWorker off;
  Options o;
  EXPECT_TRUE(check_text_with("", {}, o, true).empty());
  EXPECT_TRUE(check_text_with("... !!", {}, o, false).empty());
  std::string_view t = "The catt sat.";
  auto found = check_text_with(t, {}, o, false);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], (Issue{"Possible spelling mistake", {}, 4, 8, {K::En}, kSpelling}));

  std::string_view pl = "kot kotx";
  auto polish = check_text_with(pl, {{0, 4, {K::Pl}}, {4, 8, {K::Pl}}}, o, false);
  ASSERT_EQ(polish.size(), 1u);
  EXPECT_EQ(polish[0].message, "Możliwy błąd pisowni");
  EXPECT_EQ(polish[0].lang, (ProofLang{K::Pl}));

  std::string_view addr = "see www.exampel.com and WWW.EXAMPEL.COM and mail\u00a0bob@exampel.org";
  Options internet{false, false, true};
  auto a = spans(addr, check_text_with(addr, {}, internet, false));
  EXPECT_EQ(a, (std::vector<std::string>{"WWW", "EXAMPEL"}));
  EXPECT_TRUE(enclosing_token(addr, 4, 7).looks_like_address);

  std::string_view vn = "Tôi nói tiếng Việt";
  EXPECT_TRUE(check_text_with(vn, {}, o, false).empty());
}

TEST(TextChecking, GrammarPassesPerLanguageAndOrder) {
  WithoutEnglishWorker off;
  Options o;
  std::string_view t = "the the cat";
  auto found = check_text_with(t, {}, o, true);
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0].message, "Capitalize the first word of a sentence");
  EXPECT_EQ(found[1].message, "Repeated word: \"the\"");
  // A spelling and a grammar finding on one range are both kept, spelling first.
  std::string_view twice = "Wordq wordq";
  auto both = check_text_with(twice, {}, o, true);
  ASSERT_GE(both.size(), 2u);
  EXPECT_EQ(both[0].kind, kSpelling);
  std::string_view pl = "kot kot. Dog";
  auto mixed = check_text_with(pl, {{0, 8, {K::Pl}}, {8, 12, {K::En}}}, o, true);
  ASSERT_FALSE(mixed.empty());
  EXPECT_EQ(mixed[0].message, "Powtórzone słowo: „kot”");
}

TEST(Suggestions, BuiltInRankingAndCase) {
  WithoutEnglishWorker off;
  auto teh = suggest("teh", 3);
  ASSERT_FALSE(teh.empty());
  EXPECT_EQ(teh[0], "the");
  EXPECT_EQ(suggest("Teh", 1), std::vector<std::string>{"The"});
  EXPECT_EQ(suggest("TEH", 1), std::vector<std::string>{"THE"});
  auto occurr = suggest("occurr", 2);
  ASSERT_FALSE(occurr.empty());
  EXPECT_EQ(occurr[0], "occur");
  EXPECT_EQ(suggest("house", 1), std::vector<std::string>{"house"});
  EXPECT_TRUE(suggest(std::string(41, 'a'), 5).empty());
  EXPECT_LE(suggest("ab", 100).size(), 16u);
  for (K k : {K::En, K::Bg, K::Unsupported}) EXPECT_TRUE(suggest_in("teh", 0, {k}).empty());
  EXPECT_TRUE(suggest_in("teh", 5, {K::Bg}).empty());
  EXPECT_TRUE(suggest_in("teh", 5, {K::Pack, 200}).empty());
  auto pl = suggest_in("kotx", 5, {K::Pl});
  EXPECT_NE(std::find(pl.begin(), pl.end(), "kot"), pl.end());
}

TEST(Suggestions, SlipClasses) {
  using nu_suggestions::english_slip;
  EXPECT_EQ(english_slip(U"occurr", U"occur"), 0);
  EXPECT_EQ(english_slip(U"teh", U"the"), 1);
  EXPECT_EQ(english_slip(U"ocur", U"occur"), 2);
  EXPECT_EQ(english_slip(U"teh", U"ten"), 3);
  EXPECT_EQ(english_slip(U"teh", U"tea"), 4);
  EXPECT_EQ(nu_suggestions::osa(U"ca", U"abc"), 3u);
  EXPECT_EQ(nu_suggestions::osa(U"teh", U"the"), 1u);
}

TEST(Suggestions, WorkerAnswersWhenReady) {
  for (int i = 0; i < 400 && en_hs::worker().status() != hp::CheckerStatus::Ready; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(en_hs::worker().status(), hp::CheckerStatus::Ready);
  for (int i = 0; i < 400 && !en_hs::worker().cached("helo"); ++i) {
    en_hs::worker().check("helo");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto s = suggest("helo", 5);
  EXPECT_NE(std::find(s.begin(), s.end(), "hello"), s.end());
  Options o;
  EXPECT_FALSE(is_correct_with("helo", o));
  EXPECT_TRUE(is_correct_with("hello", o) || en_hs::worker().word_pending("hello"));
}

TEST(Folders, InstalledAndMissingDictionaries) {
  auto installed = installed_dictionaries();
  ASSERT_EQ(installed.size(), 5u);
  EXPECT_EQ(installed[0].first, (ProofLang{K::Pl}));
  EXPECT_TRUE(installed[0].second.has_value());
  EXPECT_EQ(missing_dictionary("pl-PL"), std::nullopt);
  for (auto tag : {"it-IT", "hr", "tr", "ru", "cs", "bg", "en-US"}) EXPECT_EQ(missing_dictionary(tag), std::nullopt);
  EXPECT_EQ(missing_dictionary(std::nullopt), std::nullopt);
  uint64_t g = DICTIONARY_GENERATION.load();
  set_dictionaries_folder(std::nullopt);
  EXPECT_GT(DICTIONARY_GENERATION.load(), g);
}

TEST(Arabic, Detection) {
  EXPECT_EQ(ar::detected_language("كتاب", {K::En}), (ProofLang{K::Ar}));
  EXPECT_EQ(ar::detected_language("book", {K::Ar}), (ProofLang{K::En}));
  EXPECT_EQ(ar::detected_language("پیش", {K::En}), (ProofLang{K::En}));
  EXPECT_EQ(ar::detected_language("kot", {K::Pl}), (ProofLang{K::Pl}));
  EXPECT_TRUE(ar::valid_word("كتابٌ"));
  EXPECT_FALSE(ar::valid_word("ٌ"));
  EXPECT_FALSE(ar::valid_word("book"));
}
