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

#include "formats/html/css.h"

namespace folimo::formats::html {
namespace {

ElemStyle styled(std::string_view css, ElemStyle s = {}) {
  apply_style(Attrs{{"style", std::string(css)}}, s);
  return s;
}

TEST(HtmlCss, Declarations) {
  EXPECT_EQ(styled("color: RED !important").fmt.color, (doc::Rgb{255, 0, 0}));
  EXPECT_FALSE(styled("color: red !IMPORTANT").fmt.color);
  EXPECT_FALSE(styled("font-size: 0.5pt").fmt.size);
  EXPECT_FALSE(styled("font-size: 3000px").fmt.size);
  EXPECT_EQ(styled("font-size: 12").fmt.size, 9.f);
  EXPECT_EQ(styled("font-size: 150%").fmt.size, 18.f);
  EXPECT_EQ(styled("font-size: x-large").fmt.size, 18.f);
  ElemStyle b;
  b.fmt.bold = true;
  b.fmt.underline = true;
  EXPECT_FALSE(styled("font-weight: normal", b).fmt.bold);
  EXPECT_TRUE(styled("font-weight: bolder").fmt.bold);
  EXPECT_TRUE(styled("font-weight: +600").fmt.bold);
  EXPECT_FALSE(styled("font-weight: 700.5").fmt.bold);
  EXPECT_FALSE(styled("text-decoration: none", b).fmt.underline);
  auto both = styled("text-decoration: underline line-through");
  EXPECT_TRUE(both.fmt.underline && both.fmt.strike);
  ElemStyle fam;
  fam.fmt.font = "Inherited";
  auto mono = styled("font-family: 'Courier New', monospace", fam);
  EXPECT_TRUE(mono.fmt.mono);
  EXPECT_EQ(mono.fmt.font, "Inherited");
  EXPECT_EQ(styled("font-family: Georgia, serif").fmt.font, "Georgia");
  EXPECT_FALSE(styled("font-family: serif").fmt.font);
  EXPECT_EQ(styled("background: url(a.png) #ff0000 no-repeat").fmt.background, (doc::Rgb{255, 0, 0}));
  EXPECT_EQ(styled("text-align: end").align, doc::Align::right);
  EXPECT_TRUE(styled("white-space: pre-wrap").pre);
  EXPECT_TRUE(styled("break-before: page").page_break);
  auto sup = styled("vertical-align: super");
  EXPECT_TRUE(sup.fmt.sup && !sup.fmt.sub);

  std::string many;
  for (int i = 0; i < 64; ++i) many += "x: y;";
  EXPECT_FALSE(styled(many + "font-style: italic").fmt.italic);
  EXPECT_TRUE(styled("x: y;" + std::string("font-style: italic")).fmt.italic);
}

TEST(HtmlCss, Lengths) {
  EXPECT_EQ(css_len_pt("1in"), 72.f);
  EXPECT_NEAR(*css_len_pt("2.54cm"), 72.f, 1e-4);
  EXPECT_EQ(css_len_pt("12 px"), 9.f);
  EXPECT_EQ(css_len_pt("-2pt"), -2.f);
  EXPECT_EQ(css_len_pt("1e1pt"), 10.f);
  for (std::string_view bad : {"3pc", "smaller", "", "px", "1ex", "inf"}) EXPECT_FALSE(css_len_pt(bad)) << bad;
}

TEST(HtmlCss, Borders) {
  EXPECT_TRUE(declares_border({{"border", "0"}, {"style", "border: 1px solid black"}}, true));
  EXPECT_TRUE(declares_border({{"border", "1"}, {"style", "border: none"}}, true));
  EXPECT_TRUE(declares_border({{"border", ""}}, true));
  EXPECT_FALSE(declares_border({{"border", "1"}}, false));
  EXPECT_FALSE(declares_border({{"border", "1px"}}, true));
  EXPECT_FALSE(declares_border({{"style", "border: 0px; border-top: hidden"}}, false));
  EXPECT_TRUE(declares_border({{"style", "border: none; border-bottom: 1pt solid"}}, false));
}

}  // namespace
}  // namespace folimo::formats::html
