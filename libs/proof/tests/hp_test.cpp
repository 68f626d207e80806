#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "proof/generation.h"
#include "proof/hp.h"

namespace fs = std::filesystem;
using namespace folimo::proof;
using hp::CheckerStatus;

namespace {

fs::path scratch() {
  static fs::path d = [] {
    fs::path p = fs::temp_directory_path() / ("nuwrite-hp-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p / "dicts");
    std::ofstream(p / "dicts" / "xx.aff") << "SET UTF-8\n";
    std::ofstream(p / "dicts" / "xx.dic") << "2\nAbc\nlanguage/S\n";
    return p;
  }();
  return d;
}

// A stand-in for the spelling program that speaks the pipe protocol.
fs::path fake(std::string_view name, std::string_view banner, std::string_view body) {
  fs::path p = scratch() / name;
  std::ofstream(p) << "#!/bin/bash\necho '" << banner << "'\n"
                   << "while IFS= read -r line; do\n  w=\"${line#^}\"\n  case \"$w\" in\n"
                   << body << "\n  *) printf '*\\n\\n' ;;\n  esac\ndone\n";
  fs::permissions(p, fs::perms::owner_all);
  return p;
}

constexpr std::string_view kBanner = "@(#) International Ispell Version 3.2.06 (but really Hunspell 1.7.1)";

hp::Spec spec_for(std::string key) {
  return hp::Spec{key,
                  {"xx"},
                  {scratch() / "dicts"},
                  {},
                  std::nullopt,
                  [](std::string_view w) { return !w.empty() && w.find(' ') == std::string_view::npos; },
                  std::string("language"),
                  hp::SpellKind::Other};
}

template <class F>
bool eventually(F f) {
  for (int i = 0; i < 400; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

}  // namespace

TEST(PipeProtocol, ParseLine) {
  EXPECT_TRUE(hp::parse_line("*", "word")->ok);
  EXPECT_TRUE(hp::parse_line("+ root", "word")->ok);
  EXPECT_TRUE(hp::parse_line("- compound", "word")->ok);
  EXPECT_FALSE(hp::parse_line("-", "word"));
  EXPECT_FALSE(hp::parse_line("x", "word"));
  auto amp = hp::parse_line("& helo 3 0: hello, help, hell", "helo");
  ASSERT_TRUE(amp);
  EXPECT_FALSE(amp->ok);
  EXPECT_EQ(amp->suggestions, (std::vector<std::string>{"hello", "help", "hell"}));
  auto hash = hp::parse_line("# zzxq 0", "zzxq");
  ASSERT_TRUE(hash);
  EXPECT_TRUE(hash->suggestions.empty());
  EXPECT_FALSE(hp::parse_line("# zzxq", "zzxq"));
  EXPECT_FALSE(hp::parse_line("& other 1 0: x", "helo"));
  std::string list = "& w 2 0: a, , " + std::string(81, 'b');
  for (int i = 0; i < 20; ++i) list += ", s" + std::to_string(i);
  auto many = hp::parse_line(list, "w");
  ASSERT_TRUE(many);
  ASSERT_EQ(many->suggestions.size(), 16u);
  EXPECT_EQ(many->suggestions[0], "a");
  EXPECT_EQ(many->suggestions[1], "s0");
}

TEST(PipeProtocol, FakeProgramAnswersAndFailures) {
  hp::Spec spec = spec_for("fake");
  fs::path dict = scratch() / "dicts" / "xx";
  auto bad = hp::Pipe::start(fake("bad-banner", "Ispell 3.2", ""), dict, spec);
  EXPECT_EQ(std::get<CheckerStatus>(bad), CheckerStatus::Unavailable);
  auto no_hunspell = hp::Pipe::start(fake("no-name", "@(#) Ispell 3.2", ""), dict, spec);
  EXPECT_EQ(std::get<CheckerStatus>(no_hunspell), CheckerStatus::Unavailable);
  auto rejects_probe =
      hp::Pipe::start(fake("rejects", kBanner, "  language) printf '# language 0\\n\\n' ;;"), dict, spec);
  EXPECT_EQ(std::get<CheckerStatus>(rejects_probe), CheckerStatus::Unavailable);

  auto started = hp::Pipe::start(fake("good", kBanner,
                                      "  helo) printf '& helo 2 0: hello, help\\n\\n' ;;\n"
                                      "  well-knwon) printf '*\\n& knwon 1 5: known\\n\\n' ;;\n"
                                      "  slow) sleep 5 ;;\n"
                                      "  many) for i in $(seq 17); do echo '*'; done; echo ;;\n"
                                      "  crlf) printf '& crlf 1 0: curl\\r\\n\\r\\n' ;;\n"
                                      "  lone) printf -- '-\\n\\n' ;;"),
                                 dict, spec);
  auto* pipe = std::get_if<std::unique_ptr<hp::Pipe>>(&started);
  ASSERT_TRUE(pipe);
  EXPECT_EQ((*pipe)->version(), kBanner);
  EXPECT_EQ((*pipe)->check("fine"), (hp::Answer{{}, true}));
  EXPECT_EQ((*pipe)->check("helo"), (hp::Answer{{"hello", "help"}, false}));
  EXPECT_EQ((*pipe)->check("well-knwon"), (hp::Answer{{"well-known"}, false}));
  EXPECT_EQ((*pipe)->check("crlf"), (hp::Answer{{"curl"}, false}));
  EXPECT_FALSE((*pipe)->check("lone"));
  EXPECT_FALSE((*pipe)->check("slow"));
  EXPECT_FALSE((*pipe)->check("many"));
}

TEST(PipeProtocol, RealProgramWithDebianDictionaries) {
  auto program = hp::find_engine(std::nullopt);
  ASSERT_TRUE(program) << "hunspell is not installed";
  hp::Spec en{"en", {"en_US"}, {}, {"en_GB"}, std::nullopt, en_hs::valid_word, std::nullopt, hp::SpellKind::English};
  auto found = hp::discover(en, {});
  ASSERT_TRUE(std::holds_alternative<hp::Found>(found));
  auto started = hp::Pipe::start(std::get<hp::Found>(found).program, std::get<hp::Found>(found).dictionary, en);
  auto* pipe = std::get_if<std::unique_ptr<hp::Pipe>>(&started);
  ASSERT_TRUE(pipe);
  EXPECT_TRUE((*pipe)->check("language")->ok);
  EXPECT_TRUE((*pipe)->check("colour")->ok);  // the British dictionary rides along
  auto helo = (*pipe)->check("helo");
  ASSERT_TRUE(helo);
  EXPECT_FALSE(helo->ok);
  EXPECT_NE(std::find(helo->suggestions.begin(), helo->suggestions.end(), "hello"), helo->suggestions.end());

  auto v = hp::Validator::start(*program, "/usr/share/hunspell/ar");
  ASSERT_TRUE(v);
  auto r = v->validate_within({"كتاب", "كتابببب", "abc", "ك"}, 5);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (std::vector<bool>{true, false, false, false}));
  auto again = v->validate_within({"المدرسة"}, 5);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, std::vector<bool>{true});
  EXPECT_FALSE(hp::Validator::start(*program, "/usr/share/hunspell/en_US"));
}

TEST(Discovery, EngineOverridesAndProbeWords) {
  EXPECT_FALSE(hp::find_engine(fs::path("hunspell")));
  EXPECT_FALSE(hp::find_engine(fs::path("")));
  EXPECT_FALSE(hp::find_engine(scratch() / "missing"));
  fs::path plain = scratch() / "not-executable";
  std::ofstream(plain) << "#!/bin/sh\n";
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(hp::find_engine(plain));
  EXPECT_FALSE(hp::find_engine(scratch()));
  EXPECT_EQ(hp::first_dictionary_word(scratch() / "dicts" / "xx.dic"), "language");
  std::ofstream(scratch() / "count.dic") << "12\n";
  EXPECT_FALSE(hp::first_dictionary_word(scratch() / "count.dic"));
  hp::Spec s = spec_for("none");
  s.folders = {scratch() / "nowhere"};
  s.names = {"zz_ZZ"};
  EXPECT_EQ(std::get<CheckerStatus>(hp::discover(s, {})), CheckerStatus::NoDictionary);
  EXPECT_EQ(std::get<CheckerStatus>(hp::discover(s, {scratch() / "missing", std::nullopt})), CheckerStatus::NoEngine);
}

TEST(Workers, OneTimeOutRestartsTheProgramInsteadOfGivingUp) {
  fs::path flag = scratch() / "slow-once";
  std::ofstream(flag) << "";
  fs::path prog = fake("flaky", kBanner,
                       "  sleepy) if [ -f '" + flag.string() + "' ]; then rm -f '" + flag.string() +
                           "'; sleep 5; else printf '*\\n\\n'; fi ;;\n"
                           "  bad) printf '& bad 1 0: bat\\n\\n' ;;");
  hp::set_engine(prog);
  hp::Worker* w = hp::spawn(spec_for("flaky"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(eventually([&] { return w->status() == CheckerStatus::Ready; }));
  EXPECT_FALSE(w->check("sleepy"));  // queued; the program then times out
  EXPECT_TRUE(eventually([&] { return !w->word_pending("sleepy") || w->status() != CheckerStatus::Ready; }));
  EXPECT_TRUE(eventually([&] { return w->check("sleepy") == true; }));
  EXPECT_EQ(w->status(), CheckerStatus::Ready);
  EXPECT_TRUE(eventually([&] { return w->check("bad") == false; }));
  EXPECT_EQ(w->suggest("bad", 50), std::vector<std::string>{"bat"});
  EXPECT_TRUE(w->suggest("bad", 0).empty());
  EXPECT_TRUE(w->final_word("bad"));
  EXPECT_FALSE(w->check(std::string(257, 'a')));

  uint64_t g = DICTIONARY_GENERATION.load();
  w->reconfigure();
  EXPECT_GT(DICTIONARY_GENERATION.load(), g);
  EXPECT_FALSE(w->cached("bad"));
  hp::set_engine(scratch() / "missing");
  EXPECT_TRUE(eventually([&] { return w->status() == CheckerStatus::NoEngine; }));
  EXPECT_FALSE(w->check("fine"));
  EXPECT_FALSE(w->word_pending("fine"));
  hp::set_engine(std::nullopt);
}

TEST(Enrichment, ArabicVariantsAndProbes) {
  using nu_suggestions::arabic_probes;
  using nu_suggestions::arabic_variants;
  auto v = arabic_variants(U"اكل");
  ASSERT_GE(v.size(), 3u);
  EXPECT_EQ(v[0], "أكل");
  EXPECT_EQ(v[1], "إكل");
  EXPECT_EQ(v[2], "آكل");
  auto ta = arabic_variants(U"مدرسة");
  EXPECT_NE(std::find(ta.begin(), ta.end(), "مدرسه"), ta.end());
  auto ya = arabic_variants(U"علي\u064E");
  EXPECT_NE(std::find(ya.begin(), ya.end(), "على\u064E"), ya.end());
  auto dbl = arabic_variants(U"كتتاب");
  EXPECT_NE(std::find(dbl.begin(), dbl.end(), "كتاب"), dbl.end());
  EXPECT_LE(arabic_probes("كَتب", {}).size(), 12u);  // a diacritic: variants only
  auto plain = arabic_probes("سلم", {"سلام"});
  EXPECT_EQ(std::find(plain.begin(), plain.end(), "سلام"), plain.end());
  EXPECT_NE(std::find(plain.begin(), plain.end(), "شلم"), plain.end());  // keyboard slip
  EXPECT_EQ(std::find(plain.begin(), plain.end(), "ضلم"), plain.end());  // too far
  EXPECT_TRUE(std::all_of(plain.begin(), plain.end(), [](const std::string& p) { return p.size() >= 4; }));
  std::string long_word;
  for (int i = 0; i < 25; ++i) long_word += i % 2 ? "ب" : "ت";
  EXPECT_LE(arabic_probes(long_word, {}).size(), 12u);  // over 24 letters: variants only
  EXPECT_TRUE(arabic_probes("book", {}).empty());
}

TEST(Enrichment, ArabicMisspellingGetsValidatedSuggestions) {
  hp::Worker& ar = hp::arabic();
  ASSERT_TRUE(eventually([&] { return ar.status() == CheckerStatus::Ready; }));
  std::string word = "المدرسسة";
  ar.prioritize(word);
  EXPECT_TRUE(eventually([&] { return ar.check(word).has_value() && ar.final_word(word); }));
  auto a = ar.cached(word);
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->ok);
  EXPECT_NE(std::find(a->suggestions.begin(), a->suggestions.end(), "المدرسة"), a->suggestions.end());
  EXPECT_LE(a->suggestions.size(), 16u);
}
