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

#include "test_util.h"

namespace folimo::formats::html {
namespace {

model::Flow read(std::string_view s, const PictureLoader& load = {}) { return parse_with(s, load); }

// Paragraph texts with "|" between blocks; a table shows as "[...]".
std::string texts(const std::vector<model::FBlock>& bs) {
  std::string out;
  for (const auto& b : bs) {
    if (!out.empty()) out += "|";
    if (b.para()) {
      out += b.para()->text();
    } else {
      out += "[";
      for (const auto& row : b.table()->rows) {
        out += "(";
        for (const auto& c : row) out += "<" + texts(c.blocks) + ">";
        out += ")";
      }
      out += "]";
    }
  }
  return out;
}

const model::Para& para(const model::Flow& f, size_t i) { return *f.blocks.at(i).para(); }

TEST(HtmlRead, ImpliedEndsAndStructure) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"<p>a<p>b", "a|b"},
      {"<p>a<div>b</div>c", "a|b|c"},
      {"<blockquote><p>a</blockquote>", "a"},
      {"<ul>text</ul>", "text"},
      {"<p>&nbsp;</p>", ""},
      {"<p> </p>", ""},
      {"a<br>b", "a\nb"},
      {"<pre>a<br>b</pre>", "a|b"},
      {"<p>a</p><hr><p>b</p>", "a||b"},
      {"<table><td>a<td>b</table>", "[(<a>)(<b>)]"},
      {"<table><tr><td>a<td>b</table>", "[(<a><b>)]"},
      {"<table> <tr> <td>a</td> </tr> </table>", "[(<a>)]"},
      {"<table>x<tr><td>a</table>", "x|[(<a>)]"},
      {"<div><table><tr><td>a</div>b</td></tr></table>", "[(<ab>)]"},
      {"<table><tr></tr></table>", ""},
      {"<table><tr><td><table><tr><td>in</table></td></tr></table>", "[(<[(<in>)]>)]"},
      {"<p>a   b\n c</p>", "a b c"},
      {"<pre>\nx  y\n\nz</pre>", "x  y||z"},
      {"<pre>a\n</pre>", "a"},
      {"<div style=\"white-space:pre\">a\n b</div>", "a\n b"},
      {"<script>if (a<b) x()</script>y", "y"},
      {"<script>never", ""},
      {"<html><head><title> My   Doc </title><style>p{color:red}</style></head><body><p>x</p></body></html>", "x"},
      {"<head><title>a</title><p>b", "b"},
      {"<b/>x", "x"},
      {"<img src=\"pic.png\" alt=\"X\">", "X"},
      {"<m:math><m:mi>x</m:mi></m:math>y", "y"},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(read(c.in).blocks), c.out) << c.in;
}

TEST(HtmlRead, KindsAndLists) {
  auto f = read("<h2>a<h3>b</h3><blockquote>q</blockquote><pre>c</pre><h9>d</h9>");
  EXPECT_EQ(para(f, 0).heading, 2);
  EXPECT_EQ(para(f, 1).heading, 3);
  EXPECT_EQ(para(f, 2).kind, model::ParaKind::Quote);
  EXPECT_EQ(para(f, 3).kind, model::ParaKind::Code);
  EXPECT_EQ(para(f, 4).kind, model::ParaKind::Normal);

  auto l = read("<ul><li>a<li>b</ul><ol><li>c<ol><li>d</ol></ol>");
  ASSERT_EQ(l.blocks.size(), 4u);
  EXPECT_EQ(para(l, 0).list, false);
  EXPECT_EQ(para(l, 1).list, false);
  EXPECT_EQ(para(l, 2).list, true);
  EXPECT_EQ(para(l, 3).level, 1);

  auto two = read("<ul><li><p>one</p><p>two</p></li></ul>");
  ASSERT_EQ(two.blocks.size(), 1u);
  EXPECT_EQ(para(two, 0).text(), "one\ntwo");

  auto pb = read("<div style=\"page-break-before:always\"><p>a</p><p>b</p></div>");
  EXPECT_TRUE(para(pb, 0).page_break && para(pb, 1).page_break);
}

TEST(HtmlRead, Formatting) {
  auto f = read("<p> a <b> b </b> c </p>");
  const auto& in = para(f, 0).inlines;
  ASSERT_EQ(in.size(), 3u);
  EXPECT_EQ(in[0].as<model::Inline::Text>()->text, "a ");
  EXPECT_EQ(in[1].as<model::Inline::Text>()->text, "b ");
  EXPECT_TRUE(in[1].as<model::Inline::Text>()->fmt.bold);
  EXPECT_EQ(in[2].as<model::Inline::Text>()->text, "c");

  auto links = read("<a href=\"file:x\">t</a> <a href=\" http://x/ \">u</a><a name=\"n\"></a>");
  const auto& li = para(links, 0).inlines;
  ASSERT_EQ(li.size(), 3u);
  EXPECT_EQ(li[0].as<model::Inline::Text>()->text, "t ");
  EXPECT_FALSE(li[0].as<model::Inline::Text>()->fmt.link);
  EXPECT_EQ(li[1].as<model::Inline::Text>()->fmt.link, "http://x/");
  EXPECT_EQ(li[2].as<model::Inline::Bookmark>()->name, "n");

  auto font = read("<font size=\"+2\">a</font><font size=9 face=\"Georgia, serif\">b</font>");
  EXPECT_EQ(para(font, 0).inlines[0].as<model::Inline::Text>()->fmt.size, 10.f);
  EXPECT_EQ(para(font, 0).inlines[1].as<model::Inline::Text>()->fmt.size, 36.f);
  EXPECT_EQ(para(font, 0).inlines[1].as<model::Inline::Text>()->fmt.font, "Georgia");

  auto meta = read("<head><meta name=\"Author\" content=\"A\"><title> My   Doc </title></head>");
  EXPECT_EQ(meta.meta.author, "A");
  EXPECT_EQ(meta.meta.title, "My Doc");
  EXPECT_EQ(read("<title>t").meta.title, "");
}

TEST(HtmlRead, Tables) {
  auto f = read(
      "<table border=1><tr><th>h<td colspan=0 bgcolor=red>a<td colspan=100>b</tr>"
      "<tr><td rowspan=5000>c<td colspan=2x>d</table>");
  const auto* t = f.blocks.at(0).table();
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->plain);
  const auto& r0 = t->rows[0];
  EXPECT_TRUE(r0[0].header);
  EXPECT_TRUE(r0[0].blocks[0].para()->inlines[0].as<model::Inline::Text>()->fmt.bold);
  EXPECT_EQ(r0[1].colspan, 1u);
  EXPECT_EQ(r0[1].shading, (doc::Rgb{255, 0, 0}));
  EXPECT_FALSE(r0[1].blocks[0].para()->inlines[0].as<model::Inline::Text>()->fmt.background);
  EXPECT_EQ(r0[2].colspan, 63u);
  EXPECT_EQ(t->rows[1][0].rowspan, 1000u);
  EXPECT_EQ(t->rows[1][1].colspan, 1u);
  EXPECT_TRUE(read("<table><tr><td>x</table>").blocks[0].table()->plain);
}

TEST(HtmlRead, PicturesComeOnlyThroughTheLoader) {
  auto png = testing::png(4, 4);
  std::vector<std::string> asked;
  PictureLoader load = [&](std::string_view src) -> std::optional<std::vector<uint8_t>> {
    asked.emplace_back(src);
    return png;
  };
  auto f = read("<img src=\" pic.png \" width=\"40px\" style=\"height: 1in\">", load);
  EXPECT_EQ(asked, std::vector<std::string>{"pic.png"});
  const auto* img = para(f, 0).inlines.at(0).as<model::Inline::Image>();
  ASSERT_TRUE(img);
  EXPECT_FLOAT_EQ(img->width, 30);
  EXPECT_FLOAT_EQ(img->height, 72);
  EXPECT_TRUE(read("<img src=\"pic.png\">").blocks.empty());
}

TEST(HtmlRead, ClipboardFragmentEqualsItsMarkup) {
  std::string_view inner = "<p>a <b>b</b></p><ul><li>c</ul>";
  std::string clip = "Version:0.9\r\nStartHTML:0\r\n<html><body><!--StartFragment-->" + std::string(inner) +
                     "<!--EndFragment--></body></html>";
  auto frag = read(clip);
  auto plain = read(inner);
  // The clipboard header lines become a paragraph of their own before the fragment.
  ASSERT_EQ(frag.blocks.size(), plain.blocks.size() + 1);
  EXPECT_TRUE(std::equal(plain.blocks.begin(), plain.blocks.end(), frag.blocks.begin() + 1));
}

TEST(HtmlRead, DeepNestingIsBounded) {
  std::string s;
  for (int i = 0; i < 300; ++i) s += "<div>";
  s += "x";
  auto f = read(s);
  EXPECT_EQ(texts(f.blocks), "x");
  auto d = import("<p>x");
  ASSERT_TRUE(d);
}

}  // namespace
}  // namespace folimo::formats::html

#include "formats/model/build.h"
#include "formats/model/util.h"

namespace folimo::formats::html {
namespace {

model::Para item(std::string_view t, bool numbered, uint8_t level) {
  auto p = testing::text_para(t);
  p.list = numbered;
  p.level = level;
  return p;
}

std::string body_of(std::vector<model::FBlock> blocks) {
  std::string out;
  blocks_html(blocks, out, 0);
  return out;
}

TEST(HtmlWrite, Lists) {
  EXPECT_EQ(body_of({{item("A", false, 0)}, {item("B", false, 0)}}), "<ul><li>A</li>\n<li>B</li></ul>\n");
  EXPECT_EQ(body_of({{item("A", false, 0)}, {item("B", false, 1)}, {item("C", false, 0)}}),
            "<ul><li>A<ul><li>B</li></ul></li>\n<li>C</li></ul>\n");
  EXPECT_EQ(body_of({{item("A", false, 0)}, {item("B", true, 0)}}), "<ul><li>A</li></ul><ol><li>B</li></ol>\n");
  EXPECT_EQ(body_of({{item("A", true, 2)}}), "<ol><li><ol><li><ol><li>A</li></ol></li></ol></li></ol>\n");
}

TEST(HtmlWrite, ParagraphsAndRuns) {
  model::Para empty;
  empty.align = doc::Align::center;
  EXPECT_EQ(para_html(empty), "<p style=\"text-align:center\">&nbsp;</p>");
  model::Para h = testing::text_para("x");
  h.kind = model::ParaKind::Heading;
  EXPECT_EQ(para_html(h), "<h1>x</h1>");
  h.heading = 9;
  EXPECT_EQ(para_html(h), "<h6>x</h6>");

  model::Fmt f;
  f.bold = f.italic = true;
  f.size = 12;
  f.font = "Evil'</style>\\";
  std::vector<model::Inline> in = {model::Inline{model::Inline::Text{"a  b", f}}};
  EXPECT_EQ(inlines_html(in),
            "<strong><em><span style=\"font-size:12pt;font-family:'Evil&lt;/style&gt;\\\\'\">a &nbsp;b</span></em>"
            "</strong>");
  model::Fmt bad;
  bad.link = "javascript:x";
  EXPECT_EQ(inlines_html({model::Inline{model::Inline::Text{"t", bad}}}), "t");
  model::Fmt sz;
  sz.size = 10.5f;
  EXPECT_EQ(inlines_html({model::Inline{model::Inline::Text{"t", sz}}}), "<span style=\"font-size:10.5pt\">t</span>");

  auto img = model::make_img(testing::png(2, 2), 72.f, 36.f, "a\"b");
  ASSERT_TRUE(img);
  EXPECT_NE(inlines_html({model::Inline{*img}}).find("alt=\"a&quot;b\" width=\"96\" height=\"48\""), std::string::npos);
  EXPECT_EQ(esc("<&>"), "&lt;&amp;&gt;");
}

TEST(HtmlWrite, Tables) {
  model::FTable t;
  model::Cell one;
  one.blocks.push_back(model::FBlock{testing::text_para("a")});
  model::Cell two;
  two.blocks.push_back(model::FBlock{testing::text_para("b")});
  two.blocks.push_back(model::FBlock{testing::text_para("c")});
  two.colspan = 2;
  two.shading = doc::Rgb{0xAB, 0, 0};
  t.rows.push_back({one, two});
  EXPECT_EQ(body_of({model::FBlock{t}}),
            "<table style=\"border-collapse:collapse\">\n<tr><td style=\"border:1px solid #999;padding:4px 6px;"
            "vertical-align:top\">a</td><td colspan=\"2\" style=\"border:1px solid #999;padding:4px 6px;"
            "vertical-align:top;background-color:#AB0000\">\n<p>b</p>\n<p>c</p>\n</td></tr>\n</table>\n");
}

TEST(HtmlRoundTrip, PageReadsBack) {
  model::Flow f;
  f.meta.title = "T <1>";
  f.meta.author = "A";
  auto h = testing::text_para("Head");
  h.kind = model::ParaKind::Heading;
  h.heading = 2;
  f.blocks.push_back(model::FBlock{h});
  model::Para p;
  model::Fmt link;
  link.link = "https://x.org/?a=1&b=2";
  p.push_text("go", link);
  model::Fmt b;
  b.bold = true;
  p.push_text(" now", b);
  f.blocks.push_back(model::FBlock{p});
  f.blocks.push_back(model::FBlock{item("one", true, 0)});
  f.blocks.push_back(model::FBlock{item("two", true, 1)});
  auto q = testing::text_para("quote");
  q.kind = model::ParaKind::Quote;
  f.blocks.push_back(model::FBlock{q});
  auto code = testing::text_para("x  <y>");
  code.kind = model::ParaKind::Code;
  f.blocks.push_back(model::FBlock{code});

  auto back = parse_with(export_flow(f, "ar"), {});
  EXPECT_EQ(back.meta.title, "T <1>");
  EXPECT_EQ(back.meta.author, "A");
  ASSERT_EQ(back.blocks.size(), 6u);
  EXPECT_EQ(back.blocks[0].para()->heading, 2);
  const auto& in = back.blocks[1].para()->inlines;
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[0].as<model::Inline::Text>()->fmt.link, "https://x.org/?a=1&b=2");
  EXPECT_TRUE(in[1].as<model::Inline::Text>()->fmt.bold);
  EXPECT_EQ(back.blocks[2].para()->list, true);
  EXPECT_EQ(back.blocks[3].para()->level, 1);
  EXPECT_EQ(back.blocks[4].para()->kind, model::ParaKind::Quote);
  EXPECT_EQ(back.blocks[5].para()->kind, model::ParaKind::Code);
  EXPECT_EQ(back.blocks[5].para()->text(), "x  <y>");

  auto d = model::to_doc_in(f, {});
  d.styles.defaultChr.lang.reset();
  EXPECT_TRUE(export_page(d).find("<html lang=\"en\">") != std::string::npos);
  EXPECT_TRUE(export_fragment(d).starts_with("<meta charset=\"utf-8\"><h2>Head</h2>"))
      << export_fragment(d).substr(0, 80);
}

}  // namespace
}  // namespace folimo::formats::html
