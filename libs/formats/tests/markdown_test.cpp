#include <gtest/gtest.h>

#include <chrono>

#include "formats/formats.h"
#include "formats/markdown.h"
#include "formats/markdown/read.h"
#include "formats/model/util.h"
#include "test_util.h"

namespace folimo::formats::markdown {
namespace {

using model::FBlock;
using model::Fmt;
using model::Inline;
using model::Para;
using model::ParaKind;

std::vector<Inline> in(std::string_view s, size_t depth = 0) { return parse_inlines(s, Fmt{}, depth); }

// Text of the inline items, each styled piece marked: *i*, **b**, ~~s~~, `c`, [t](l).
std::string show(const std::vector<Inline>& items) {
  std::string out;
  for (const auto& it : items) {
    if (auto* t = it.as<Inline::Text>()) {
      std::string s = t->text;
      if (t->fmt.mono) s = "`" + s + "`";
      if (t->fmt.italic) s = "*" + s + "*";
      if (t->fmt.bold) s = "**" + s + "**";
      if (t->fmt.strike) s = "~~" + s + "~~";
      if (t->fmt.link) s = "[" + s + "](" + *t->fmt.link + ")";
      out += s;
    } else if (auto* b = it.as<Inline::Bookmark>()) {
      out += "{#" + b->name + "}";
    } else if (it.as<Inline::Image>()) {
      out += "{img}";
    }
  }
  return out;
}

// One line per block: kind letter, list, level, then the shown text.
std::string blocks(std::string_view md) {
  std::string out;
  for (const FBlock& b : parse(md).blocks) {
    if (const auto* t = b.table()) {
      out += "T" + std::to_string(t->rows.size()) + "x" + std::to_string(t->rows[0].size()) + "\n";
      continue;
    }
    const Para& p = *b.para();
    static constexpr std::string_view kinds = "NHTQCR";
    out += kinds[static_cast<size_t>(p.kind)];
    if (p.kind == ParaKind::Heading) out += std::to_string(p.heading);
    if (p.list) out += (*p.list ? "#" : "-") + std::to_string(p.level);
    out += " " + show(p.inlines) + "\n";
  }
  return out;
}

TEST(MarkdownInline, Cases) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\\*a\\*", "*a*"},
      {"\\a", "\\a"},
      {"a\\", "a\\"},
      {"&amp;", "&"},
      {"&nosuch;", "&nosuch;"},
      {"&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;", "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;"},
      {"`&amp;\\*`", "`&amp;\\*`"},
      {"`` a`b ``", "`a`b`"},
      {"` `", "` `"},
      {"`a", "`a"},
      {"```a``", "```a``"},
      {"*a*", "*a*"},
      {"**a**", "**a**"},
      {"~~a~~", "~~a~~"},
      {"~a~", "~a~"},
      {"~~~a~~~", "~~~a~~~"},
      {"foo_bar_baz", "foo_bar_baz"},
      {"foo*bar*baz", "foo*bar*baz"},
      {"_a_b", "_a_b"},
      {"*a**", "*a**"},
      {"**a*", "**a*"},
      {"[a](b)", "[a](b)"},
      {"[a]( <b c> 't' )", "[a](b c)"},
      {"[a](b c)", "[a](b c)"},
      {"[a][b]", "[a][b]"},
      {"[a](b(c)d)", "[a](b(c)d)"},
      {"[a](b\\)c)", "[a](b)c)"},
      {"[a]()", "[a]()"},
      {"[a](&amp;)", "[a](&amp;)"},
      {"[a [b](c)](d)", "[a [b](c)](d)"},
      {"![x *y*](p.png)", "x y"},
      {"<ftp://x>", "[ftp://x](ftp://x)"},
      {"<a@b.c>", "[a@b.c](mailto:a@b.c)"},
      {"<mailto:a@b.c>", "[mailto:a@b.c](mailto:a@b.c)"},
      {"<a@b/c>", "<a@b/c>"},
      {"<a b>", "<a b>"},
      {"a<br>b", "a\nb"},
      {"a<br/>b", "a\nb"},
      {"a<BR />b", "a\nb"},
      {"a<br/ >b", "a<br/ >b"},
      {"<a id='s1'></a>x", "{#s1}x"},
      {"<a href='u'>x</a>", "<a href='u'>x</a>"},
      {"<a class='c'></a>", ""},
  };
  for (auto [src, want] : cases) EXPECT_EQ(show(in(src)), want) << src;
}

TEST(MarkdownInline, EmphasisNestingAndRuleOfThree) {
  auto r = in("***a***");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].as<Inline::Text>()->fmt.bold);
  EXPECT_TRUE(r[0].as<Inline::Text>()->fmt.italic);
  // Rule of 3: "*foo**bar*" is one emphasis holding "foo**bar".
  auto e = in("*foo**bar*");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].as<Inline::Text>()->text, "foo**bar");
  EXPECT_TRUE(e[0].as<Inline::Text>()->fmt.italic);
  // Both lengths multiples of 3 may pair.
  auto b = in("foo***bar***");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_TRUE(b[1].as<Inline::Text>()->fmt.bold && b[1].as<Inline::Text>()->fmt.italic);
  // An italic link: outer emphasis reaches link text.
  auto l = in("*[a](b)*");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_TRUE(l[0].as<Inline::Text>()->fmt.italic);
  EXPECT_EQ(l[0].as<Inline::Text>()->fmt.link, "b");
}

TEST(MarkdownInline, DataUriImageAndDepth) {
  auto png = testing::png(2, 2);
  std::string md = "![pic](data:image/png;base64," + model::base64_encode(png) + ")";
  auto r = in(md);
  ASSERT_EQ(r.size(), 1u);
  auto* img = r[0].as<Inline::Image>();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->alt, "pic");
  EXPECT_EQ(show(in("[a](b)", kMaxDepth)), "[a](b)");
  EXPECT_FALSE(in("[a](b)", kMaxDepth)[0].as<Inline::Text>()->fmt.link);
}

TEST(MarkdownInline, HostileBracketsStayLinear) {
  for (std::string_view unit : {"[", "![", "[a](", "*_"}) {
    std::string s;
    while (s.size() < 100000) s += unit;
    auto t0 = std::chrono::steady_clock::now();
    auto r = in(s);
    auto dt = std::chrono::steady_clock::now() - t0;
    std::string plain;
    for (const auto& it : r)
      if (auto* t = it.as<Inline::Text>()) plain += t->text;
    EXPECT_LE(plain.size(), s.size()) << unit;
    // Quadratic work would take minutes; linear work well under this.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(dt).count(), 20) << unit;
  }
}

TEST(MarkdownBlocks, Cases) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"abc\r\n\r\ndef\n", "N abc\nN def\n"},
      {"\tcode\n    code", "C code\nC code\n"},
      {" \t x", "C  x\n"},
      {"Title\n===", "H1 Title\n"},
      {"Title\n-", "H2 Title\n"},
      {"---", "R \n"},
      {"####### x\n\n#x", "N ####### x\nN #x\n"},
      {"## x ##", "H2 x\n"},
      {"## x##", "H2 x##\n"},
      {"# #", "H1 \n"},
      {"- - -\n\n_ _ _", "R \nR \n"},
      {"--\n\n*-*", "N --\nN *-*\n"},
      {"``` a`b", "N ``` a`b\n"},
      {"~~~ a`b\nx", "C x\n"},
      {"```\na\n~~~\n````\nb", "C a\nC ~~~\nN b\n"},
      {"```\na\n\nb", "C a\nC \nC b\n"},
      {"  ```\n   a\n b\n  ```", "C  a\nC b\n"},
      {"> a\nb", "Q a b\n"},
      {"> a\n\nb", "Q a\nN b\n"},
      {"a\n2. b", "N a 2. b\n"},
      {"a\n1. b", "N a\nN#0 b\n"},
      {"a\n+", "N a +\n"},
      {"a\n-", "H2 a\n"},
      {"1234567890. x", "N 1234567890. x\n"},
      {"123456789. x", "N#0 x\n"},
      {"---\ntitle: x\n---", "R \nH2 title: x\n"},
      {"- a\n\n  b", "N-0 a\nb\n"},
      {"- a\n  - b", "N-0 a\nN-1 b\n"},
      {"- - a", "N-0 \nN-1 a\n"},
      {"-", "N-0 \n"},
      {"-\tx", "N -\tx\n"},
      {"  foo \nbar", "N foo bar\n"},
      {"foo  \nbar", "N foo\nbar\n"},
      {"foo\\\nbar", "N foo\nbar\n"},
      {"foo\\\\\nbar", "N foo\\ bar\n"},
      {"", "N \n"},
      {"\n\n  \n", "N \n"},
  };
  for (auto [src, want] : cases) EXPECT_EQ(blocks(src), want) << src;
}

TEST(MarkdownBlocks, QuoteDepthStopsParsing) {
  std::string md(34, '>');
  md += " *a*";
  auto f = parse(md);
  ASSERT_EQ(f.blocks.size(), 1u);
  EXPECT_EQ(f.blocks[0].para()->kind, ParaKind::Quote);
  EXPECT_EQ(f.blocks[0].para()->text(), "> *a*");
}

TEST(MarkdownTables, Cases) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a|b\n-|-", "T1x2\n"},
      {"a|b\n-", "H2 a|b\n"},
      {"a|\n---", "T1x1\n"},
      {"| a | b |\n| - - | --- |", "N | a | b | | - - | --- |\n"},
      {"| a | b |\n|---|---|\nx", "T1x2\nN x\n"},
      {"| a | b |\n|---|---|\n| 1 |\n\nx", "T2x2\nN x\n"},
      {"| a | b |\n|---|---|\n# x | y", "T1x2\nH1 x | y\n"},
      {"text\na | b\n--- | ---", "N text a | b --- | ---\n"},
  };
  for (auto [src, want] : cases) EXPECT_EQ(blocks(src), want) << src;

  auto t = *parse("| a | b |\n|:--|--:|\n| 1 | 2 | 3 |\n| \\| |").blocks[0].table();
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_TRUE(t.rows[0][0].header);
  EXPECT_FALSE(t.rows[1][0].header);
  EXPECT_EQ(t.rows[0][0].blocks[0].para()->align, std::nullopt);
  EXPECT_EQ(t.rows[0][1].blocks[0].para()->align, doc::Align::right);
  EXPECT_EQ(t.rows[1][1].text(), "2");
  EXPECT_EQ(t.rows[1].size(), 2u);
  EXPECT_EQ(t.rows[2][0].text(), "|");
  EXPECT_EQ(t.rows[2][1].text(), "");

  EXPECT_EQ(split_row("a\\\\|b"), (std::vector<std::string>{"a\\\\", "b"}));
  EXPECT_EQ(split_row("a\\|b"), (std::vector<std::string>{"a|b"}));
  EXPECT_EQ((*align_row("| :-: | ::-:: |"))[1], doc::Align::center);
  EXPECT_FALSE(align_row("| : |"));
}

Para run(std::vector<std::pair<std::string, Fmt>> runs) {
  Para p;
  for (auto& [t, f] : runs) p.push_text(t, f);
  return p;
}

TEST(MarkdownWriter, EscapingAndLineStarts) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"1. Done", "1\\. Done"}, {"# not a heading", "\\# not a heading"},
      {"- x", "\\- x"},         {"+", "\\+"},
      {"- - -", "\\- - -"},     {"\tx", "   x"},
  };
  for (auto [src, want] : cases) EXPECT_EQ(escape_line_start(src), want) << src;
  EXPECT_EQ(escape("a*b_c"), "a\\*b\\_c");
  EXPECT_EQ(escape("x & y"), "x \\& y");
  EXPECT_EQ(code_span("a``b"), "```a``b```");
  EXPECT_EQ(code_span("`x"), "`` `x ``");
  EXPECT_EQ(link_target("a b"), "<a b>");
  EXPECT_EQ(link_target("page(2).html"), "<page(2).html>");
  EXPECT_EQ(link_target("notes.html"), "notes.html");
}

TEST(MarkdownWriter, MarksAndLinks) {
  Fmt b, bi, i, link, bad;
  b.bold = true;
  bi.bold = bi.italic = true;
  i.italic = true;
  link.link = "https://x.org/";
  bad.link = "javascript:alert(1)";
  EXPECT_EQ(inlines_md(run({{" hello ", b}}).inlines, false), " **hello** ");
  EXPECT_EQ(inlines_md(run({{"a", b}, {"b", bi}, {"c", i}}).inlines, false), "**a*b****c*");
  EXPECT_EQ(inlines_md(run({{"x", link}, {"y", bad}}).inlines, false), "[x](https://x.org/)y");
  Fmt code;
  code.mono = true;
  EXPECT_EQ(inlines_md(run({{"a|b", code}}).inlines, true), "`a\\|b`");
}

std::string md_of(std::vector<FBlock> blocks) {
  model::Flow f;
  f.blocks = std::move(blocks);
  return write(f);
}

FBlock item(std::string_view t, bool ordered, uint8_t level) {
  Para p = testing::text_para(t);
  p.list = ordered;
  p.level = level;
  return FBlock{p};
}

TEST(MarkdownWriter, Blocks) {
  EXPECT_EQ(md_of({}), "\n");
  EXPECT_EQ(md_of({item("a", true, 0), item("b", true, 0), item("c", false, 1), item("d", true, 0),
                   FBlock{testing::text_para("x")}, item("e", true, 0)}),
            "1. a\n2. b\n    - c\n3. d\n\nx\n\n1. e\n");
  EXPECT_EQ(md_of({item("--", false, 0), item("- x", false, 0)}), "- \\--\n- \\- x\n");
  Para code = testing::text_para("a`````b");
  code.kind = ParaKind::Code;
  Para h = testing::text_para("H");
  h.kind = ParaKind::Heading;
  h.heading = 9;
  EXPECT_EQ(md_of({FBlock{code}, FBlock{h}, FBlock{Para{}}}), "``````\na`````b\n``````\n\n###### H\n");

  model::FTable t;
  model::Cell wide = model::Cell{};
  wide.blocks.push_back(FBlock{testing::text_para("w")});
  wide.colspan = 3;
  model::Cell right;
  Para rp = testing::text_para("r");
  rp.align = doc::Align::right;
  right.blocks.push_back(FBlock{rp});
  t.rows = {{wide, right}, {right}};
  EXPECT_EQ(md_of({FBlock{t}}), "| w |  |  | r |\n| --- | --- | --- | ---: |\n| r |  |  |  |\n");
}

TEST(MarkdownRoundTrip, ReaderTakesWriterOutputBack) {
  const std::string_view src =
      "# Title\n\nSome *it* and **bold** ~~gone~~ `code` [link](https://a.b/) a\\*b\n\n"
      "> quoted\n\n- one\n- two\n    - deeper\n\n1. first\n2. second\n\n| a | b |\n| --- | ---: |\n| 1 | 2 |\n\n"
      "```\nx = 1\n```\n\n---\n\n1\\. not a list\n";
  auto once = parse(src);
  auto text = write(once);
  EXPECT_EQ(parse(text), once) << text;
  EXPECT_EQ(write(parse(text)), text);
}

TEST(MarkdownRoundTrip, PicturesTravelAsDataUris) {
  auto png = testing::png(3, 2);
  auto img = model::make_img(png, std::nullopt, std::nullopt, "alt text");
  ASSERT_TRUE(img);
  Para p;
  p.inlines.push_back(Inline{*img});
  model::Flow f;
  f.blocks.push_back(FBlock{p});
  std::string md = write(f);
  EXPECT_NE(md.find("](data:image/png;base64,"), std::string::npos) << md;
  auto back = parse(md);
  auto* got = back.blocks[0].para()->inlines[0].as<Inline::Image>();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(*got->data, png);
  EXPECT_EQ(got->alt, "alt text");
}

TEST(MarkdownHub, OpensAndSavesThroughTheHub) {
  std::string_view src = "# Head\n\nBody *text*.\n";
  auto d = formats::import("md", src);
  ASSERT_TRUE(d && *d) << (d ? d->error() : "no format");
  auto out = formats::export_("md", **d);
  ASSERT_TRUE(out && *out) << (out ? out->error() : "no format");
  EXPECT_EQ(testing::str(**out), src);
}

}  // namespace
}  // namespace folimo::formats::markdown
