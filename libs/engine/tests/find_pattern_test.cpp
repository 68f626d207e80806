// The find-what language: codes, wildcards, counts, classes, Arabic folding
// and conjunctions, replacement templates, and searches over documents.

#include <gtest/gtest.h>

#include "engine/cmd/edit_search.h"
#include "engine/cmd/find_pattern.h"
#include "engine/cmd/nu_arabic_fold.h"
#include "engine/regex.h"
#include "engine/session.h"

namespace folimo::engine::cmd::find_pattern {
namespace {

Options plain_opts() {
  Options o;
  o.loose_arabic = false;
  return o;
}
Options wild() {
  Options o = plain_opts();
  o.wildcards = true;
  return o;
}

// The matches of a compiled find text in a subject, as the matched texts.
std::vector<std::string> matches(std::string_view find, const Options& o, std::string_view subject) {
  auto c = compile(find, o);
  EXPECT_TRUE(c) << find << ": " << (c ? "" : c.error());
  if (!c) return {};
  auto re = Regex::compile(c->pattern, c->ignore_case);
  EXPECT_TRUE(re) << c->pattern << ": " << (re ? "" : re.error());
  if (!re) return {};
  std::vector<std::string> out;
  (void)re->each_match(subject, [&](const Regex::Match& m) {
    out.emplace_back(subject.substr(m.start, m.end - m.start));
    return true;
  });
  return out;
}

using V = std::vector<std::string>;

TEST(FindPattern, SpecialAndNumericCodes) {
  Options loose;
  auto c = compile("a^pb", loose);
  ASSERT_TRUE(c);
  std::string ign(nu_arabic_fold::ignorable_class());
  EXPECT_EQ(c->pattern, "a" + ign + "*\\r" + ign + "*b" + ign + "*");
  EXPECT_TRUE(c->crosses_paragraphs);
  EXPECT_TRUE(c->ignore_case);
  EXPECT_EQ(matches("^", plain_opts(), "a^b"), V{"^"});
  EXPECT_EQ(matches("^z", plain_opts(), "^z"), V{"^z"});
  EXPECT_EQ(matches("^u", plain_opts(), "x^uy"), V{"^u"});
  EXPECT_EQ(matches("^0065", plain_opts(), "xAy"), V{"A"});
  EXPECT_EQ(matches("^01234", plain_opts(), "{4"), V{"{4"});
  EXPECT_EQ(matches("^u1604", plain_opts(), "\u0644"), V{"\u0644"});
  EXPECT_EQ(matches("^10", plain_opts(), "^10"), V{"^10"});
  EXPECT_TRUE(compile("^13", plain_opts())->crosses_paragraphs);
  EXPECT_EQ(matches("^#^#", plain_opts(), "a12b345"), (V{"12", "34"}));
  Options literal = plain_opts();
  literal.plain = true;
  EXPECT_EQ(matches("^p", literal, "x^py"), V{"^p"});
  EXPECT_FALSE(compile("^p", literal)->crosses_paragraphs);
}

TEST(FindPattern, WildcardsCountsAndClasses) {
  EXPECT_EQ(matches("colou?r", wild(), "color colouer"), V{"colouer"});
  EXPECT_EQ(matches("lo{2}k", wild(), "lok look loook"), (V{"look"}));
  EXPECT_EQ(matches("xa{,3}", wild(), "x xaaaa"), (V{"x", "xaaa"}));
  EXPECT_EQ(matches("xa{3;5}", wild(), "xaa xaaaaaa"), V{"xaaaaa"});
  EXPECT_EQ(matches("[!a-c]", wild(), "abxc\r"), V{"x"});
  EXPECT_EQ(matches("Cat", wild(), "cat Cat"), V{"Cat"});
  EXPECT_EQ(matches("*x*y", wild(), "ab x cd y\rx y"), (V{"ab x cd y", "x y"}));
  EXPECT_EQ(matches("a.b", wild(), "a.b axb"), V{"a.b"});
  struct Case {
    const char* find;
    const char* error;
  };
  for (const Case& c : std::vector<Case>{
           {"a{1001}", "counts go up to 1000"},
           {"a{}", "{} is not a valid count"},
           {"a{5,2}", "{5,2} is not a valid count"},
           {"a{x}", "{x} is not a valid count"},
           {"a{2", "a { needs a closing }"},
           {"[ab", "a [ needs a closing ]"},
           {"[]", "[ ] needs at least one character"},
           {"[!]", "[ ] needs at least one character"},
           {"[z-a]", "[z-a] is not in ascending order"},
           {"(a)\\1", "back-references (\\1) work in Replace with, not in Find what"},
       }) {
    auto r = compile(c.find, wild());
    ASSERT_FALSE(r) << c.find;
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(compile(std::string(1025, 'a'), Options{}).error(), "the Find what text is longer than 1024 characters");
  EXPECT_TRUE(compile(std::string(1024, 'a'), Options{}));
}

TEST(FindPattern, WordEdgesWorkOnArabic) {
  // "<" and ">" in Arabic with diacritics inside the word.
  std::string text = "\u0643\u064E\u062A\u064E\u0628\u064E \u0628\u0643\u062A\u0628";
  EXPECT_EQ(matches("<\u0643*>", wild(), text), V{"\u0643\u064E\u062A\u064E\u0628\u064E"});
  Options whole = plain_opts();
  whole.whole_word = true;
  EXPECT_EQ(matches("cat", whole, "cat concat cats cat"), (V{"cat", "cat"}));
  Options regex = plain_opts();
  regex.regex = true;
  regex.whole_word = true;
  EXPECT_EQ(matches("\\d+", regex, "12 a34 56"), (V{"12", "56"}));
}

TEST(FindPattern, LooseArabicFoldsAndConjunctions) {
  Options loose;
  // Alef forms, teh marbuta and heh, ignored marks.
  EXPECT_EQ(matches("\u0627\u062D\u0645\u062F", loose, "\u0623\u064E\u062D\u0652\u0645\u064E\u062F"),
            V{"\u0623\u064E\u062D\u0652\u0645\u064E\u062F"});
  EXPECT_EQ(matches("1", loose, "\u0661 \u06F1 1"), (V{"\u0661", "\u06F1", "1"}));
  // A four-letter text with a leading waw also finds the word without it.
  std::string w = "\u0648\u0643\u062A\u0628";
  EXPECT_EQ(matches(w, loose, "\u0643\u062A\u0628"), V{"\u0643\u062A\u0628"});
  // Whole word: a three-letter word is found with feh attached.
  Options whole;
  whole.whole_word = true;
  EXPECT_EQ(matches("\u0643\u062A\u0628", whole, "\u0641\u0643\u062A\u0628 x"), V{"\u0641\u0643\u062A\u0628"});
  // Two letters get no conjunction.
  EXPECT_EQ(compile("\u0643\u062A", whole)->pattern.find("[وف]"), std::string::npos);
  EXPECT_EQ(nu_arabic_fold::leading_word("\u0648\u0643\u062A\u0628"), (std::pair{true, size_t(3)}));
  EXPECT_EQ(nu_arabic_fold::leading_word("\u0648\u0643\u062A"), (std::pair{false, size_t(3)}));
  EXPECT_EQ(nu_arabic_fold::leading_word("word"), (std::pair{false, size_t(0)}));
  EXPECT_FALSE(nu_arabic_fold::atom(0x0628));
  EXPECT_EQ(*nu_arabic_fold::atom(0x0647), "[\\x{629}\\x{647}]");
  EXPECT_EQ(*nu_arabic_fold::atom(0x06F5), "[\\x{35}\\x{665}\\x{6F5}]");
}

TEST(FindPattern, IgnorePunctAndSpace) {
  Options o = plain_opts();
  o.ignore_punct = true;
  EXPECT_EQ(matches("e.g.", o, "eg e-g"), (V{"eg", "e-g"}));
}

TEST(FindPattern, ReplaceTemplates) {
  auto no_groups = [](uint32_t) -> std::optional<std::string_view> { return std::nullopt; };
  EXPECT_EQ(expand(parse_replace("^&^&", Options{}), "ab", no_groups, ""), "abab");
  auto groups = [](uint32_t n) -> std::optional<std::string_view> {
    if (n == 1) return "one";
    if (n == 2) return "two";
    return std::nullopt;
  };
  EXPECT_EQ(expand(parse_replace("\\2 \\1\\0", wild()), "", groups, ""), "two one0");
  EXPECT_EQ(expand(parse_replace("\\2", Options{}), "", groups, ""), "\\2");
  EXPECT_EQ(expand(parse_replace("<^c>", Options{}), "", no_groups, "a\r\nb\nc"), "<a\rb\rc>");
  Options regex;
  regex.regex = true;
  EXPECT_EQ(parse_replace("$1^p", regex), (std::vector<Piece>{Literal{"$1^p"}}));
  EXPECT_EQ(expand(parse_replace("x^py^t^^", Options{}), "", no_groups, ""), "x\ry\t^");
  EXPECT_EQ(expand(parse_replace("^&", Options{}), "a\x1D", no_groups, ""), "a\r");
}

TEST(FindPattern, HostilePatternEndsWithAClearError) {
  auto re = Regex::compile("(a+)+$", false);
  ASSERT_TRUE(re);
  std::string subject(40, 'a');
  subject += 'b';
  auto r = re->each_match(subject, [](const Regex::Match&) { return true; });
  // JIT or not, the match either fails fast or ends at its limit.
  if (!r) {
    EXPECT_EQ(r.error(), kTooComplex);
  }
  EXPECT_FALSE(Regex::compile(std::string(300, '(') + std::string(300, ')'), false));
}

TEST(SearchFull, SkipsDeletedRunsAndCrossesParagraphs) {
  Session s(doc::Document::from_text("abc\ndef"));
  // Mark "b" as deleted: "ac" must not match across it.
  ASSERT_TRUE(s.doc.format_range(doc::Pos::body(0, 1), doc::Pos::body(0, 2), [](doc::CharProps& c) { c.del = 0; }));
  s.find.text = "ac";
  auto r = edit::search_full(s, doc::StoryRef::body(), false);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->found.empty());
  s.find.text = "c^pd";
  r = edit::search_full(s, doc::StoryRef::body(), false);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->found.size(), 1u);
  EXPECT_EQ(r->found[0].start, doc::Pos::body(0, 2));
  EXPECT_EQ(r->found[0].end, doc::Pos::body(1, 1));
  s.find.text = "e";
  s.find.with = "[^&]";
  r = edit::search_full(s, doc::StoryRef::body(), true);
  ASSERT_EQ(r->found.size(), 1u);
  EXPECT_EQ(r->found[0].replacement, "[e]");
  s.find.wildcards = true;
  s.find.text = "[z-a]";
  r = edit::search_full(s, doc::StoryRef::body(), false);
  EXPECT_EQ(r.error().message(), "bad parameters: [z-a] is not in ascending order");
}

TEST(SearchFull, StopsAtTheLimitAndSaysSo) {
  Session s(doc::Document::from_text(std::string(edit::kMaxMatches + 5, 'a')));
  s.find.text = "a";
  auto r = edit::search_full(s, doc::StoryRef::body(), false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->found.size(), edit::kMaxMatches);
  EXPECT_TRUE(r->cut);
}

TEST(SearchFull, HighlightsCachedPerEdit) {
  Session s(doc::Document::from_text("aXa"));
  s.find.text = "a";
  EXPECT_TRUE(s.find_highlights().empty());
  s.find.highlight = true;
  EXPECT_EQ(s.find_highlights().size(), 2u);
  s.find.text = "X";  // same edit count: the cached list stands
  EXPECT_EQ(s.find_highlights().size(), 2u);
  s.touch();
  EXPECT_EQ(s.find_highlights().size(), 1u);
}

}  // namespace
}  // namespace folimo::engine::cmd::find_pattern
