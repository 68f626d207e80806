#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "proof/ar.h"
#include "proof/generation.h"
#include "proof/grammar.h"
#include "proof/grammar_en.h"

using namespace folimo::proof;
namespace g = folimo::proof::grammar;
using K = ProofLang::Kind;

namespace {
std::vector<std::string> messages(const std::vector<Issue>& v) {
  std::vector<std::string> out;
  for (const auto& i : v) out.push_back(i.message);
  return out;
}
std::string span(std::string_view t, const Issue& i) { return std::string(t.substr(i.start, i.end - i.start)); }
}  // namespace

TEST(GrammarRules, TableAndSwitches) {
  EXPECT_EQ(g::rule("en.ThenThan"), &g::RULES[11]);
  EXPECT_EQ(g::rule("en.thenthan"), nullptr);
  EXPECT_FALSE(g::rule_enabled("en.Unknown"));
  EXPECT_EQ(g::rule_for_message("Extra space"), nullptr);
  EXPECT_EQ(g::rule_for_message("There is more than one space between these words."), &g::RULES[3]);
  EXPECT_EQ(g::rules_for({K::En}).size(), 14u);
  EXPECT_EQ(g::rules_for({K::Ar}).size(), 10u);
  EXPECT_TRUE(g::rules_for({K::Pl}).empty());

  uint64_t gen = DICTIONARY_GENERATION.load();
  EXPECT_FALSE(g::configure(true, true, {"xx.none"}));
  EXPECT_EQ(DICTIONARY_GENERATION.load(), gen);
  EXPECT_TRUE(g::configure(true, false, {}));
  EXPECT_EQ(DICTIONARY_GENERATION.load(), gen + 1);
  EXPECT_FALSE(g::configure(true, false, {}));
  EXPECT_TRUE(g::configure(true, true, {"en.TheMy", "ar.ila", "en.TheMy"}));
  EXPECT_FALSE(g::rule_enabled("en.TheMy"));
  EXPECT_TRUE(g::rule_enabled("en.AnA"));
  EXPECT_EQ(g::normalize_off({"en.TheMy", "ar.ila"}), (std::vector<std::string>{"ar.ila", "en.TheMy"}));
  g::configure(true, true, {});
}

TEST(BuiltInGrammar, Checks) {
  auto the = check_grammar("The the cat");
  ASSERT_EQ(the.size(), 1u);
  EXPECT_EQ(the[0].message, "Repeated word: \"the\"");
  EXPECT_EQ(the[0].suggestions, std::vector<std::string>{"The"});
  EXPECT_EQ(messages(check_grammar("the the cat")),
            (std::vector<std::string>{"Repeated word: \"the\"", "Capitalize the first word of a sentence"}));
  for (auto t : {"That that is.", "We had had it.", "So so.", "Bye bye.", "Go 10 10.", "A well-known well-known."})
    EXPECT_TRUE(check_grammar(t).empty()) << t;
  for (auto t : {"We ate an apple", "We waited an hour", "We met an FBI agent", "We had an MRI", "We saw a university",
                 "We met a European", "We want a one", "We need a user"})
    EXPECT_TRUE(check_grammar(t).empty()) << t;
  auto banana = check_grammar("We ate an banana");
  ASSERT_EQ(banana.size(), 1u);
  EXPECT_EQ(banana[0].suggestions, std::vector<std::string>{"a"});
  EXPECT_EQ(check_grammar("An banana")[0].suggestions, std::vector<std::string>{"A"});
  EXPECT_EQ(check_grammar("We ate a apple")[0].suggestions, std::vector<std::string>{"an"});
  EXPECT_EQ(messages(check_grammar("We ate a  apple")), std::vector<std::string>{"Extra space"});
  auto comma = check_grammar("Word , next");
  ASSERT_EQ(comma.size(), 1u);
  EXPECT_EQ(comma[0].suggestions, std::vector<std::string>{","});
  EXPECT_TRUE(check_grammar("Wait ...").empty());
  EXPECT_EQ(check_grammar("A   b c").size(), 1u);
  EXPECT_EQ(check_grammar("A    b c").size(), 1u);
  std::string_view caps = "hello. world";
  auto c = check_grammar(caps);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(span(caps, c[1]), "world");
  for (auto t : {"Note.. next", "End.\nnext"}) EXPECT_TRUE(check_grammar(t).empty()) << t;
  for (auto t : {"Done.) next", "Really?\" next"}) EXPECT_EQ(check_grammar(t).size(), 1u) << t;
  EXPECT_TRUE(check_grammar("").empty());
  g::EN_ON = false;
  EXPECT_TRUE(check_grammar_in("The the cat", {K::En}).empty());
  g::EN_ON = true;
}

TEST(BuiltInGrammar, Suppressions) {
  auto is = [](std::string_view t) {
    auto f = check_grammar(t);
    return !f.empty() && grammar_en::suppress_builtin(t, f[0]);
  };
  EXPECT_TRUE(is("macOS is here."));
  EXPECT_TRUE(is("title: x"));
  EXPECT_TRUE(is("We took an MP4"));
  EXPECT_TRUE(is("An x-ray"));
  EXPECT_TRUE(is("Put \x01 ."));
  EXPECT_FALSE(is("The the"));
  EXPECT_EQ(grammar_en::readable("a\x01"
                                 "b"),
            "a b");
}

// Sentences each rule should and should not flag, with the replacement offered.
TEST(EnglishChecker, RulesFireWhereTheyShould) {
  struct Case {
    std::string_view text, rule, flagged, suggestion;
  } fire[] = {
      {"This is bigger then that.", "ThenThan", "then", "than"},
      {"I like it more then ever.", "ThenThan", "then", "than"},
      {"You're car is red.", "PronounContraction", "You're", "Your"},
      {"It's tail is long.", "PronounContraction", "It's", "Its"},
      {"He are late.", "PronounVerbAgreement", "are", "is"},
      {"They is here.", "PronounVerbAgreement", "is", "are"},
      {"She don't know.", "PronounVerbAgreement", "don't", "doesn't"},
      {"Thanks, your welcome.", "YourPredicateAdjective", "your", "you're"},
      {"I think their going home.", "TheirToTheyre", "their", "they're"},
      {"Their is a problem.", "TheirToThere", "Their", "There"},
      {"They lost there keys.", "ThereToTheir", "there", "their"},
      {"I do not want to loose it.", "ToLoseTooLoose", "loose", "lose"},
      {"The belt is too lose.", "ToLoseTooLoose", "lose", "loose"},
      {"I could of gone.", "ModalOf", "of", "have"},
      {"We might could go.", "DoubleModal", "might could", "might"},
      {"I can't find nothing.", "DoubleNegative", "nothing", "anything"},
      {"We don't have no money.", "HaveNegNoAny", "no", "any"},
      {"I lost the my keys.", "TheMy", "the ", ""},
      {"She ate a orange.", "AnA", "a", "an"},
  };
  for (const auto& c : fire) {
    auto raws = grammar_en::lint_text(c.text);
    auto it = std::find_if(raws.begin(), raws.end(), [&](const grammar_en::Raw& r) { return r.name == c.rule; });
    ASSERT_NE(it, raws.end()) << c.text << (raws.empty() ? "" : " found " + raws[0].name);
    std::u32string cs = U"";
    for (char32_t ch : std::u32string(c.text.begin(), c.text.end())) cs += ch;  // ASCII texts
    EXPECT_EQ(std::string(c.text.substr(it->start, it->end - it->start)), c.flagged) << c.text;
    ASSERT_FALSE(it->suggestions.empty()) << c.text;
    EXPECT_EQ(it->suggestions[0], c.suggestion) << c.text;
  }
  for (auto t : {"This is bigger than that.",
                 "We ate, then we left.",
                 "You're right.",
                 "It's late.",
                 "He is late.",
                 "They are here.",
                 "Let it have a rest.",
                 "Thanks, you're welcome.",
                 "Your right hand hurts.",
                 "Their house is big.",
                 "There is a problem.",
                 "Is there water?",
                 "I went there.",
                 "They lost their keys.",
                 "I do not want to lose it.",
                 "The belt is too loose.",
                 "I could have gone.",
                 "The might of the army.",
                 "I can't find anything.",
                 "We don't have any money.",
                 "I lost my keys.",
                 "She ate an orange.",
                 "He has a university degree.",
                 "An hour passed.",
                 "I have no idea."})
    EXPECT_TRUE(grammar_en::lint_text(t).empty()) << t << ": " << grammar_en::lint_text(t)[0].name;
}

TEST(EnglishChecker, WrapperWarmsUpThenReportsWithTheRuleExplanation) {
  std::string_view t = "I could of gone.";
  grammar_en::engine::warm_up();
  for (int i = 0; i < 500 && grammar_en::engine::STATE.load() != 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(grammar_en::engine::STATE.load(), 2);
  auto found = grammar_en::check_with(t, g::rule_enabled);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].message, g::rule("en.ModalOf")->explanation);
  EXPECT_EQ(span(t, found[0]), "of");
  EXPECT_EQ(found[0].kind, kWithSuggestions);
  EXPECT_TRUE(grammar_en::check_with(t, [](std::string_view) { return false; }).empty());
  EXPECT_TRUE(grammar_en::check_with(std::string(10'001, 'a'), g::rule_enabled).empty());
  EXPECT_TRUE(grammar_en::check_with("   ", g::rule_enabled).empty());
  auto all = check_grammar_in("We ate a apple. I could of gone.", {K::En});
  EXPECT_EQ(messages(all),
            (std::vector<std::string>{"Use \"an\" before a vowel sound", g::rule("en.ModalOf")->explanation.data()}));
  EXPECT_TRUE(grammar_en::check_with("A-level results (A grade).", g::rule_enabled).empty());
}

TEST(ArabicGrammar, SimpleChecks) {
  auto ids = [](std::string_view t) {
    std::vector<std::string> out;
    for (auto& [id, issue] : grammar_ar::scan(t, g::rule_enabled)) out.push_back(id);
    return out;
  };
  EXPECT_EQ(ids("ذهب ذهب الولد"), std::vector<std::string>{"ar.repeat"});
  EXPECT_EQ(ids("ذهب  الولد"), std::vector<std::string>{"ar.double-space"});
  EXPECT_EQ(ids("ذهب ، الولد"), std::vector<std::string>{"ar.space-before"});
  EXPECT_EQ(ids("ذهب, الولد"), std::vector<std::string>{"ar.latin-punct"});
  EXPECT_EQ(ids("ذهب،الولد"), std::vector<std::string>{"ar.space-after"});
  EXPECT_EQ(ids("العدد ١2٣"), std::vector<std::string>{"ar.mixed-digits"});
  EXPECT_EQ(ids("ذهب الي البيت"), std::vector<std::string>{"ar.ila"});
  EXPECT_TRUE(ids("ذهب الولد إلى المدرسة، ثم عاد.").empty());
  EXPECT_TRUE(ids("one  two, three").empty());
  auto found = check_grammar_in("ذهب الي البيت", {K::Ar});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].message, g::rule("ar.ila")->explanation);
  EXPECT_EQ(found[0].suggestions, std::vector<std::string>{"إلى"});
  g::configure(true, true, {"ar.ila"});
  EXPECT_TRUE(check_grammar_in("ذهب الي البيت", {K::Ar}).empty());
  g::configure(true, true, {});
}
