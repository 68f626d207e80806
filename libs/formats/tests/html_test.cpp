#include <gtest/gtest.h>

#include "formats/html.h"
#include "formats/html/lexer.h"

namespace folimo::formats::html {
namespace {

std::vector<Tok> lex(std::string_view s) {
  Lexer l(s);
  std::vector<Tok> out;
  while (auto t = l.next()) out.push_back(std::move(*t));
  return out;
}

TEST(HtmlLexer, Tokens) {
  auto t = lex("<p class=x>a &amp; b</P>");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(std::get<StartTag>(t[0]), (StartTag{"p", {{"class", "x"}}, false}));
  EXPECT_EQ(std::get<Text>(t[1]).text, "a & b");
  EXPECT_EQ(std::get<EndTag>(t[2]).name, "p");

  EXPECT_TRUE(std::get<StartTag>(lex("<br/>")[0]).self_closing);
  EXPECT_TRUE(std::get<StartTag>(lex("<br />")[0]).self_closing);
  EXPECT_FALSE(std::get<StartTag>(lex("<br/ >")[0]).self_closing);
  EXPECT_EQ(std::get<StartTag>(lex("<a href='x>y'>")[0]).attrs[0].second, "x>y");
  auto a = lex("<a href=x>y");
  EXPECT_EQ(std::get<StartTag>(a[0]).attrs[0].second, "x");
  EXPECT_EQ(std::get<Text>(a[1]).text, "y");
  auto in = std::get<StartTag>(lex("<input disabled checked=checked>")[0]).attrs;
  EXPECT_EQ(in, (Attrs{{"disabled", ""}, {"checked", "checked"}}));
  EXPECT_EQ(attr(in, "checked"), "checked");
  EXPECT_FALSE(attr(in, "nope"));

  std::string many = "<p";
  for (int i = 0; i < 70; ++i) many += " a" + std::to_string(i) + "=1";
  many += ">x";
  auto m = lex(many);
  EXPECT_EQ(std::get<StartTag>(m[0]).attrs.size(), 64u);
  EXPECT_EQ(std::get<Text>(m[1]).text, "x");
}

TEST(HtmlLexer, TextAndComments) {
  struct Case {
    std::string_view in;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"<!-- a -- b -->x", {"", "x"}},
      {"<!-- never closed", {""}},
      {"<!-->x-->y", {"", "y"}},
      {"</ >", {"</", " >"}},
      {"<3", {"<", "3"}},
      {"a < b", {"a ", "<", " b"}},
      {"<", {"<"}},
      {"<!DOCTYPE html>z", {"", "z"}},
      {"<!--StartFragment-->f<!--EndFragment-->", {"", "f", ""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& t : lex(c.in)) got.push_back(std::get<Text>(t).text);
    EXPECT_EQ(got, c.texts) << c.in;
  }
}

TEST(HtmlLexer, SkipPast) {
  Lexer l("<script>if (a<b) x</SCRIPT>after");
  ASSERT_TRUE(l.next());
  l.skip_past("</script>");
  EXPECT_EQ(std::get<Text>(*l.next()).text, "after");
}

TEST(HtmlReferences, Unescape) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"&#0;", "\xEF\xBF\xBD"},
      {"&#x80;", "\xE2\x82\xAC"},
      {"&#129;", "\xC2\x81"},
      {"&#xD800;", "\xEF\xBF\xBD"},
      {"&#1114112;", "\xEF\xBF\xBD"},
      {"&#+65;", "A"},
      {"&#-65;", "&#-65;"},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&AMP;", "&"},
      {"&Amp;", "&Amp;"},
      {"&&amp;", "&&"},
      {"&amp", "&amp"},
      {"&nbsp;&Omega;&hellip;", "\xC2\xA0\xCE\xA9\xE2\x80\xA6"},
      {"&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;", "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;"},
      {"&#99999999999;", "&#99999999999;"},
  };
  for (const auto& c : cases) EXPECT_EQ(unescape(c.in), c.out) << c.in;
}

TEST(HtmlDecode, Charsets) {
  EXPECT_EQ(decode("plain"), "plain");
  EXPECT_EQ(decode("\xEF\xBB\xBFplain"), "plain");
  EXPECT_EQ(decode("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(decode("<META CHARSET=ISO-8859-1>caf\xE9"), "<META CHARSET=ISO-8859-1>caf\xC3\xA9");
  EXPECT_EQ(decode("caf\xE9"), "caf\xC3\xA9");
}

}  // namespace
}  // namespace folimo::formats::html
