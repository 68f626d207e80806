#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "formats/formats.h"
#include "formats/latex.h"
#include "formats/latex/lexer.h"
#include "formats/model/build.h"
#include "test_util.h"

namespace folimo::formats::latex {
namespace {

using model::FBlock;
using model::Fmt;
using model::Inline;
using model::Para;
using model::ParaKind;
using K = Tok::Kind;

std::string show_inlines(const std::vector<Inline>& items) {
  std::string out;
  for (const auto& it : items) {
    if (auto* t = it.as<Inline::Text>()) {
      std::string s = t->text;
      if (t->fmt.mono) s = "`" + s + "`";
      if (t->fmt.italic) s = "*" + s + "*";
      if (t->fmt.bold) s = "**" + s + "**";
      if (t->fmt.underline) s = "_" + s + "_";
      if (t->fmt.link) s = "[" + s + "](" + *t->fmt.link + ")";
      out += s;
    } else if (auto* b = it.as<Inline::Bookmark>()) {
      out += "{#" + b->name + "}";
    } else if (auto* e = it.as<Inline::Equation>()) {
      out += (e->display ? "$$" : "$") + e->linear + (e->display ? "$$" : "$");
    }
  }
  return out;
}

// One line per block: kind letter, heading level or list, alignment, text.
std::string show(const model::Flow& f) {
  std::string out;
  for (const FBlock& b : f.blocks) {
    if (const auto* t = b.table()) {
      out += "T" + std::to_string(t->rows.size()) + "\n";
      continue;
    }
    const Para& p = *b.para();
    static constexpr std::string_view kinds = "NHTQCR";
    out += kinds[static_cast<size_t>(p.kind)];
    if (p.kind == ParaKind::Heading) out += std::to_string(p.heading);
    if (p.list) out += (*p.list ? "#" : "-") + std::to_string(p.level);
    if (p.align == doc::Align::center) out += "^";
    if (p.page_break) out += "!";
    out += " " + show_inlines(p.inlines) + "\n";
  }
  return out;
}

std::string body(std::string_view src) { return show(parse(src)); }

TEST(LatexTokens, Tokenizer) {
  auto t = tokenize("a  b\n\nc");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], (Tok{K::Text, "a b", false}));
  EXPECT_EQ(t[1].kind, K::Par);
  EXPECT_EQ(tokenize("a\r\n\r\nb")[1].kind, K::Par);
  EXPECT_EQ(tokenize("\\foo*")[0], (Tok{K::Cmd, "foo*", false}));
  auto bs = tokenize("\\\\*");
  EXPECT_EQ(bs[0], (Tok{K::Cmd, "\\", false}));
  EXPECT_EQ(bs[1], (Tok{K::Text, "*", false}));
  auto dm = tokenize("$$x$$");
  ASSERT_EQ(dm.size(), 1u);
  EXPECT_TRUE(dm[0].display);
  auto two = tokenize("$a$$b$");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].text, "b");
  EXPECT_EQ(tokenize("\\verb|a b|")[0], (Tok{K::Verb, "a b", false}));
  EXPECT_TRUE(tokenize("\\verb").empty());
  EXPECT_TRUE(tokenize("\\begin{comment}x\\end{comment}").empty());
  EXPECT_EQ(tokenize("\\begin {itemize}")[0], (Tok{K::BeginEnv, "itemize", false}));
  EXPECT_EQ(tokenize("\\begin{" + std::string(65, 'a') + "}")[0], (Tok{K::Cmd, "begin", false}));
  EXPECT_EQ(tokenize("a % c\n  b")[0].text, "a b");
}

TEST(LatexRead, Paragraphs) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\\foo\n\nbar", "N bar\n"},
      {"\\relax\nbar", "N bar\n"},
      {"a {\\bf b} c", "N a **b** c\n"},
      {"x\\\\ y", "N x\ny\n"},
      {"a~b & c", "N a\u00A0b c\n"},
      {"a $$x$$ b", "N a\nN $$x$$\nN b\n"},
      {"\\emph{a \\emph{b} c}", "N *a *b* c*\n"},
      {"\\section{A}", "H1 A\n"},
      {"\\chapter{C}\\section{A}", "H1 C\nH2 A\n"},
      {"\\part{P}\\chapter{C}\\subparagraph{S}", "H1 P\nH2 C\nH6 S\n"},
      {"\\section[Short]{Long}", "H1 Long\n"},
      {"\\ref{fig:a}\\label{fig:a}", "N [fig:a](#fig:a){#fig:a}\n"},
      {"\\cite[p.~4]{k1, ,k2}", "N [k1, k2]\n"},
      {"word\\footnote{note}", "N word (note)\n"},
      {"\\includegraphics[width=3cm]{img.png}", "N *[Picture: img.png]*\n"},
      {"\\foo{bar} \\foo[x]{baz}", "N bar baz\n"},
      {"\\newcommand{\\x}{y} \\x", ""},
      {"\\usepackage[utf8]{inputenc}\\setlength{\\parindent}{0pt}z", "N z\n"},
      {"\\item[Note] text", "N **Note **text\n"},
      {"\\title{T}\\author{A \\and B}\\maketitle", "T T\nN^ A B\n"},
      {"\\rule{\\linewidth}{0.4pt}\\rule{2cm}{1pt}", "R \n"},
      {"\\newpage\\clearpage Text", "N! Text\n"},
      {"\\'e \\'{e} \\c{c}a \\v{s} \\'{\\i} \\'ecole \\'{ab}", "N é é ça š í école áb\n"},
      {"\\LaTeXe{} rocks", "N LaTeX2ε rocks\n"},
      {"a---b -- c ``q'' `s'", "N a—b – c “q” ‘s'\n"},
      {"\\href{https://x.org}{site} \\url{http://y}", "N [site](https://x.org) [http://y](http://y)\n"},
      {"\\begin{itemize}\\item a\\begin{enumerate}\\item b\\end{enumerate}\\item c\\end{itemize}",
       "N-0 a\nN#1 b\nN-0 c\n"},
      {"\\begin{theorem}[Pythagoras] text\\end{theorem}", "N **Theorem. **text\n"},
      {"\\begin{proof}x\\end{proof}", "N *Proof. *x\n"},
      {"\\begin{foo}a\\end{foo} b", "N a b\n"},
      {"\\begin{center}a\\end{center} b", "N^ a\nN b\n"},
      {"\\begin{quote}q\\end{quote}", "Q q\n"},
      {"\\begin{verbatim} lost\nx \\y\n\nz\n\\end{verbatim}", "C x \\y\nC \nC z\n"},
      {"\\begin{tabular}{ll}\\end{tabular}", ""},
      {"\\begin{tabular}{ll} a & b \\\\ \\hline c & d \\\\ \\hline\\end{tabular}", "T2\n"},
      {"\\documentclass{article}\\title{X}\\begin{document}Hi\\end{document}after", "N Hi\n"},
  };
  for (auto [src, want] : cases) EXPECT_EQ(body(src), want) << src;
  EXPECT_EQ(parse("\\title{X}\\author{Y}\\begin{document}\\end{document}").meta.title, "X");
}

TEST(LatexRead, DepthLimitDegradesToText) {
  std::string src;
  for (int i = 0; i < 40; ++i) src += "{";
  src += "\\bf x";
  for (int i = 0; i < 40; ++i) src += "}";
  EXPECT_EQ(body(src), "N \\bfx\n");
  std::string envs;
  for (int i = 0; i < 40; ++i) envs += "\\begin{center}";
  envs += "deep";
  EXPECT_EQ(body(envs), "N^ deep\n");
  std::string labels;
  for (int i = 0; i < 65; ++i) labels += "\\label{l" + std::to_string(i) + "}";
  EXPECT_EQ(parse("x" + labels).blocks[0].para()->inlines.size(), 65u);
}

TEST(LatexRead, TableSpansAndWidths) {
  auto table = [](std::string_view src) { return *parse(src).blocks.at(0).table(); };
  auto t = table(
      "\\begin{tabular}{|p{2cm}|p{3cm}|}\\multicolumn{2}{c}{x} \\\\ \\multirow{2}{*}{y} & a \\\\ & b\\end{tabular}");
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0][0].colspan, 2u);
  EXPECT_EQ(t.rows[0][0].text(), "x");
  EXPECT_EQ(t.rows[1][0].rowspan, 2u);
  EXPECT_TRUE(t.rows[2][0].covered);
  EXPECT_TRUE(t.rows[2][0].blocks.empty());
  ASSERT_EQ(t.widths.size(), 2u);
  EXPECT_NEAR(t.widths[0], *length_pt("2cm") + 12, 1e-3);
  EXPECT_EQ(table("\\begin{tabular}{c}\\multicolumn{0}{c}{x}\\end{tabular}").rows[0][0].colspan, 1u);
  EXPECT_EQ(table("\\begin{tabular}{c}\\multicolumn{100}{c}{x}\\end{tabular}").rows[0][0].colspan, 63u);
  EXPECT_TRUE(table("\\begin{tabular}{|l|p{3cm}|}a&b\\end{tabular}").widths.empty());
  EXPECT_TRUE(table("\\begin{tabular}{|p{2cm}|p{3cm}|}a&b&c\\end{tabular}").widths.empty());
  EXPECT_EQ(column_widths_at("*{3}{p{1cm}}", 0).second.size(), 3u);
  auto shaded = table("\\begin{tabular}{l}\\cellcolor[HTML]{FF8800} x\\end{tabular}");
  EXPECT_EQ(shaded.rows[0][0].shading, (doc::Rgb{255, 136, 0}));
  auto nested = table("\\begin{tabular}{l}\\begin{tabular}{l}in\\end{tabular}\\end{tabular}");
  ASSERT_NE(nested.rows[0][0].blocks.at(0).table(), nullptr);
}

TEST(LatexValues, ColoursLengthsSizes) {
  EXPECT_EQ(parse_color("rgb", "1, 0.5, 0"), (doc::Rgb{255, 128, 0}));
  EXPECT_FALSE(parse_color("rgb", "1,0.5"));
  EXPECT_EQ(parse_color("RGB", "300, -4, 12.9"), (doc::Rgb{255, 0, 12}));
  EXPECT_EQ(parse_color("gray", "0.5"), (doc::Rgb{128, 128, 128}));
  EXPECT_FALSE(parse_color("gray", "abc"));
  EXPECT_EQ(parse_color(std::nullopt, " blue!40!white "), (doc::Rgb{0, 0, 255}));
  EXPECT_FALSE(parse_color(std::nullopt, "Blue"));
  // TeX points are 1/72.27 inch: one inch is 72 document points.
  EXPECT_NEAR(*length_pt("1in"), 72.0f, 1e-3);
  EXPECT_NEAR(*length_pt("2cm"), 56.9 * 72 / 72.27, 1e-3);
  EXPECT_NEAR(*length_pt("0.5\\linewidth"), 172.5 * 72 / 72.27, 1e-3);
  EXPECT_FALSE(length_pt("12"));
  EXPECT_FALSE(length_pt("-3pt"));
  EXPECT_FALSE(length_pt("200in"));
  EXPECT_EQ(size_of("Large"), 14.4f);
  EXPECT_EQ(size_of("normalsize"), 0.0f);
  EXPECT_FALSE(size_of("HUGE"));
  auto red = parse("\\textcolor{red}{x}{\\color{nosuchcolor} y}\\hl{z}").blocks[0].para()->inlines;
  EXPECT_EQ(red[0].as<Inline::Text>()->fmt.color, (doc::Rgb{255, 0, 0}));
  EXPECT_FALSE(red[1].as<Inline::Text>()->fmt.color);
  EXPECT_EQ(red.back().as<Inline::Text>()->fmt.background, (doc::Rgb{255, 255, 0}));
  auto sized = parse("\\fontsize{14}{16}\\selectfont a").blocks[0].para()->inlines;
  EXPECT_EQ(sized[0].as<Inline::Text>()->fmt.size, 14.0f);
}

TEST(LatexMath, ToLinear) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\\frac{a+b}{2}", "(a+b)/2"},
      {"\\frac12", "1/2"},
      {"\\frac{}{x}", "()/x"},
      {"\\sqrt[3]{x}", "√(3&x)"},
      {"\\sqrt{x+1}", "√(x+1)"},
      {"x^{2}", "x^2"},
      {"x_{ij}", "x_(ij)"},
      {"x^{10}", "x^10"},
      {"\\alpha + \\beta", "α + β"},
      {"\\sin x", "sin x"},
      {"\\lim_{n\\to\\infty}", "lim _(n→∞)"},
      {"\\left( x \\right)", "( x )"},
      {"\\left. x \\right|", "x |"},
      {"\\binom{n}{k}", "(n¦k)"},
      {"\\hat{x}", "x\u0302"},
      {"\\overline{AB}", "(AB)¯"},
      {"\\text{if } x", "if x"},
      {"\\foo{x}", "\\foo x"},
      {"a}b", "a"},
      {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", "a b c d"},
      {"  ", ""},
  };
  for (auto [src, want] : cases) EXPECT_EQ(latex_to_linear(src), want) << src;
}

TEST(LatexMath, FromLinearAndRoundTrip) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"(a+b)/(c)", "\\frac{a+b}{c}"},
      {"(a+b)/c", "(a+b)/c"},
      {"√(3&x)", "\\sqrt[3]{x}"},
      {"√x", "\\surd x"},
      {"x^(n+1)", "x^{n+1}"},
      {"αx", "\\alpha x"},
      {"α+β", "\\alpha+\\beta"},
      {"a~b", "a\\sim b"},
      {"50%", "50\\%"},
      {"\\foo", "\\backslash foo"},
      {"", ""},
  };
  for (auto [src, want] : cases) EXPECT_EQ(linear_to_latex_at(src, 0), want) << src;
  for (std::string_view lin : {"(a+b)/(c+d)", "√(3&x+1)", "x^(n+1)", "α+β≤γ"})
    EXPECT_EQ(latex_to_linear(linear_to_latex_at(lin, 0)), lin) << lin;
  // Deep nesting is cut off, not recursed into.
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "\\frac{";
  EXPECT_NO_FATAL_FAILURE(latex_to_linear(deep));
}

model::Flow flow_of(std::vector<FBlock> blocks) {
  model::Flow f;
  f.blocks = std::move(blocks);
  return f;
}

Para styled(std::string_view t, Fmt f) {
  Para p;
  p.push_text(t, f);
  return p;
}

TEST(LatexWrite, EscapesAndInlines) {
  EXPECT_EQ(escape_text("50% of A&B"), "50\\% of A\\&B");
  EXPECT_EQ(escape_text("--"), "-{}-");
  EXPECT_EQ(escape_text("''"), "'{}'");
  EXPECT_EQ(escape_text("[x]"), "{[}x]");
  EXPECT_EQ(escape_text("a\n\n"), "a\\\\\n\\mbox{}\\\\\n");
  Fmt f;
  f.bold = f.italic = f.underline = true;
  auto tex = write(flow_of({FBlock{styled("a", f)}}));
  EXPECT_NE(tex.find("\\uline{\\textit{\\textbf{a}}}"), std::string::npos);
  EXPECT_NE(tex.find("\\usepackage[normalem]{ulem}\n"), std::string::npos);
  Fmt s;
  s.size = 11;
  EXPECT_NE(write(flow_of({FBlock{styled("text", s)}})).find("{\\fontsize{11}{13.2}\\selectfont text}"),
            std::string::npos);
  Fmt in, bad;
  in.link = "#sec1";
  bad.link = "javascript:x()";
  auto links = write(flow_of({FBlock{styled("t", in)}, FBlock{styled("u", bad)}}));
  EXPECT_NE(links.find("\\hyperlink{sec1}{t}"), std::string::npos);
  EXPECT_EQ(links.find("javascript"), std::string::npos);
}

TEST(LatexWrite, BlocksListsTablesTitle) {
  Para empty_title;
  empty_title.kind = ParaKind::Title;
  Para title = testing::text_para("Report");
  title.kind = ParaKind::Title;
  auto tex = write(flow_of({FBlock{empty_title}, FBlock{title}}));
  EXPECT_NE(tex.find("\\title{Report}\n\\author{}\n\\date{}\n"), std::string::npos);
  EXPECT_NE(tex.find("\\maketitle"), std::string::npos);

  auto item = [](std::string_view t, bool ordered, uint8_t level) {
    Para p = testing::text_para(t);
    p.list = ordered;
    p.level = level;
    return FBlock{p};
  };
  auto lists = write(flow_of({item("a", false, 0), item("b", true, 1), item("c", false, 0)}));
  EXPECT_NE(lists.find("\\begin{itemize}\n  \\item a\n  \\begin{enumerate}\n    \\item b\n  \\end{enumerate}\n  "
                       "\\item c\n\\end{itemize}\n"),
            std::string::npos)
      << lists;
  EXPECT_NE(write(flow_of({item("deep", false, 7)})).find("        \\item deep"), std::string::npos);

  model::FTable t;
  model::Cell c;
  c.blocks.push_back(FBlock{testing::text_para("x")});
  t.rows = {{c, c}};
  t.widths = {200, 200};
  EXPECT_NE(write(flow_of({FBlock{t}})).find("{|p{160.5pt}|p{160.5pt}|}"), std::string::npos);
  t.rows = {{c, c, c}};
  t.widths.clear();
  EXPECT_NE(write(flow_of({FBlock{t}})).find("{|p{103pt}|p{103pt}|p{103pt}|}"), std::string::npos);

  Para code = testing::text_para("\\end{verbatim}");
  code.kind = ParaKind::Code;
  EXPECT_NE(write(flow_of({FBlock{code}})).find("\\end {verbatim}\n\\end{verbatim}"), std::string::npos);
}

TEST(LatexRoundTrip, ReadsBackWhatItWrites) {
  std::string_view src =
      "\\section*{Intro}\n\nSome \\textbf{bold} and \\textit{it} text with $x^{2}$.\n\n"
      "\\begin{itemize}\n\\item one\n\\item two\n\\end{itemize}\n\n"
      "\\begin{tabular}{|l|l|}\\multicolumn{2}{|c|}{wide} \\\\ \\multirow{2}{*}{tall} & a \\\\ & b \\\\ "
      "\\end{tabular}\n";
  auto once = parse(src);
  auto again = parse(write(once));
  EXPECT_EQ(show(again), show(once));
  ASSERT_NE(again.blocks.back().table(), nullptr);
  EXPECT_EQ(again.blocks.back().table()->rows[0][0].colspan, 2u);
  EXPECT_EQ(again.blocks.back().table()->rows[1][0].rowspan, 2u);
}

TEST(LatexWrite, ArabicDocumentsGetARightToLeftPreamble) {
  auto en = write(flow_of({FBlock{testing::text_para("Hello")}}));
  EXPECT_EQ(en.find("polyglossia"), std::string::npos);
  auto ar = write(flow_of({FBlock{testing::text_para("مرحبا بالعالم")}}));
  EXPECT_NE(ar.find("\\usepackage{polyglossia}"), std::string::npos);
  EXPECT_NE(ar.find("\\setotherlanguage{arabic}"), std::string::npos);
  EXPECT_NE(ar.find("\\textarabic{مرحبا بالعالم}"), std::string::npos);
}

// Compiles exported documents when a Unicode TeX engine is installed.
TEST(LatexWrite, ExportCompilesWithTeX) {
  if (std::system("command -v xelatex >/dev/null 2>&1") != 0) GTEST_SKIP() << "xelatex is not installed";
  auto dir = std::filesystem::temp_directory_path() / ("latex_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (auto [name, text] : {std::pair{"en", "Hello \\& world"}, std::pair{"ar", "مرحبا بالعالم"}}) {
    auto tex = write(flow_of({FBlock{testing::text_para(text)}}));
    std::ofstream(dir / (std::string(name) + ".tex")) << tex;
    std::string cmd =
        "cd " + dir.string() + " && xelatex -interaction=nonstopmode -halt-on-error " + name + ".tex >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << tex;
  }
  std::filesystem::remove_all(dir);
}

TEST(LatexHub, OpensAndSaves) {
  auto d = formats::import("tex", std::string_view("\\section{A}\nText."));
  ASSERT_TRUE(d && *d);
  auto out = formats::export_("tex", **d);
  ASSERT_TRUE(out && *out);
  EXPECT_NE(testing::str(**out).find("\\section*{A}"), std::string::npos);
  auto big = std::string(kMaxSourceBytes + 100, 'a');
  auto b = formats::import("tex", big);
  ASSERT_TRUE(b && *b);
}

}  // namespace
}  // namespace folimo::formats::latex
