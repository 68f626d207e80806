#include <fmt/core.h>
#include <gtest/gtest.h>

#include "formats/formats.h"
#include "formats/model/build.h"
#include "formats/model/util.h"
#include "formats/rtf.h"
#include "test_util.h"

namespace folimo::formats {
namespace {

using model::Inline;

rtf::Parsed parse(std::string_view s) {
  auto r = rtf::parse_full(s);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
  return r ? std::move(*r) : rtf::Parsed{};
}

std::string body_text(const rtf::Parsed& p) {
  std::string out;
  for (const auto& b : p.flow.blocks) {
    if (!out.empty()) out += "|";
    if (b.para()) out += b.para()->text();
  }
  return out;
}

const model::Para& para(const rtf::Parsed& p, size_t i) { return *p.flow.blocks.at(i).para(); }

TEST(RtfRead, Signature) {
  EXPECT_TRUE(rtf::parse_full(" \t\f\r\n{\\rtf1 x}").has_value());
  for (std::string_view bad : {"x{\\rtf1}", "{\\rt", "", "{\\RTF1}"}) {
    auto r = rtf::parse_full(bad);
    ASSERT_FALSE(r.has_value()) << bad;
    EXPECT_EQ(r.error(), "not an RTF document (it doesn't start with {\\rtf)");
  }
  auto empty = parse("{\\rtf1}");
  ASSERT_EQ(empty.flow.blocks.size(), 1u);
  EXPECT_TRUE(para(empty, 0).inlines.empty());
}

TEST(RtfRead, TextTable) {
  struct Case {
    std::string_view in, text;
  };
  const Case cases[] = {
      {"{\\rtf1 \\u8364?x}",
       "\xE2\x82\xAC"
       "x"},
      {"{\\rtf1\\uc0 \\u8364?}", "\xE2\x82\xAC?"},
      {"{\\rtf1 \\u-3913?}", "\xEF\x82\xB7"},
      {"{\\rtf1 \\u55357?\\u56832?}", "\xF0\x9F\x98\x80"},
      {"{\\rtf1 \\u55357\\u56832}", ""},
      {"{\\rtf1\\uc2 \\u1575\\'c7\\'c7b}",
       "\xD8\xA7"
       "b"},
      {"{\\rtf1 \\'e9}", "\xC3\xA9"},
      {"{\\rtf1\\ansi\\ansicpg1251 \\'e9}", "\xD0\xB9"},
      {"{\\rtf1\\ansicpg932 \\'e9}", "\xC3\xA9"},
      {"{\\rtf1\\ansicpg1251\\pc \\'e9}", "\xD0\xB9"},
      {"{\\rtf1{\\fonttbl{\\f1\\fcharset178 Arial;}}\\f1 \\'c7\\'e1}", "\xD8\xA7\xD9\x84"},
      {"{\\rtf1 \\abcdefghijabcdefghijabcdefghijabcdefgh x}", "cdefgh x"},
      {"{\\rtf1 \\b- x}", "- x"},
      {"{\\rtf1 a}b", "ab"},
      {"{\\rtf1 {\\*\\unknownword text}{\\unknownword text}}", "text"},
      {"{\\rtf1 a\\~b\\_c\\-d\\{\\}\\\\}",
       "a\xC2\xA0"
       "b\xE2\x80\x91"
       "c\xC2\xAD"
       "d{}\\"},
      {"{\\rtf1 a\\tab b\\emdash\\'}", "a\tb\xE2\x80\x94"},
      {"{\\rtf1 a{\\v hidden}b}", "ab"},
      {"{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}", "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(body_text(parse(c.in)), c.text) << c.in;
}

TEST(RtfRead, CharacterFormat) {
  auto p = parse(
      "{\\rtf1{\\fonttbl{\\f0 Times;}{\\f3 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}"
      "\\deff0 {\\b\\i\\fs0 a}{\\b2\\fs5000 b}{\\fs1\\cf1 c}{\\cf7 d}{\\f3 e}{\\super\\sub f}}");
  const auto& in = para(p, 0).inlines;
  ASSERT_EQ(in.size(), 6u);
  auto fmt = [&](size_t i) { return in[i].as<Inline::Text>()->fmt; };
  EXPECT_TRUE(fmt(0).bold && fmt(0).italic);
  EXPECT_FALSE(fmt(0).size);
  EXPECT_EQ(fmt(1).size, 1638.f);
  EXPECT_EQ(fmt(2).size, 1.f);
  EXPECT_EQ(fmt(2).color, (doc::Rgb{255, 0, 0}));
  EXPECT_FALSE(fmt(3).color);
  EXPECT_TRUE(fmt(4).mono);
  EXPECT_FALSE(fmt(4).font);
  EXPECT_TRUE(fmt(5).sub && !fmt(5).sup);
  EXPECT_EQ(p.default_font, "Times");
}

TEST(RtfRead, GroupOverflowKeepsFormatting) {
  std::string s = "{\\rtf1 ";
  for (int i = 0; i < 600; ++i) s += "{";
  s += "\\b x";
  for (int i = 0; i < 50; ++i) s += "}";
  s += "y";
  for (int i = 0; i < 550; ++i) s += "}";
  s += "z}";
  auto p = parse(s);
  const auto& in = para(p, 0).inlines;
  ASSERT_EQ(in.size(), 2u);  // bold set beyond the limit outlives its groups
  EXPECT_EQ(in[0].as<Inline::Text>()->text, "xy");
  EXPECT_TRUE(in[0].as<Inline::Text>()->fmt.bold);
  EXPECT_FALSE(in[1].as<Inline::Text>()->fmt.bold);
}

TEST(RtfRead, InfoAndDates) {
  auto p = parse(
      "{\\rtf1{\\info{\\title  A  }{\\author Me}{\\creatim\\yr2024\\mo2\\dy30\\hr25\\min7}"
      "{\\revtim\\yr2025\\mo1}}\\title x}");
  EXPECT_EQ(p.flow.meta.title, "A");
  EXPECT_EQ(p.flow.meta.author, "Me");
  EXPECT_EQ(p.flow.meta.created, "2024-02-30T23:07:00Z");
  EXPECT_EQ(body_text(p), "x");
}

TEST(RtfRead, Pictures) {
  auto png = testing::png(4, 2);
  std::string hex;
  for (uint8_t b : png) hex += fmt::format("{:02x}", b);
  auto p = parse("{\\rtf1{\\*\\shppict{\\pict\\pngblip\\picwgoal2880\\picscalex50 " + hex +
                 "}}{\\nonshppict{\\pict\\wmetafile8 " + hex + "}}{\\pict\\wmetafile8 0102}}");
  const auto& in = para(p, 0).inlines;
  ASSERT_EQ(in.size(), 1u);
  ASSERT_TRUE(in[0].as<Inline::Image>());
  EXPECT_FLOAT_EQ(in[0].as<Inline::Image>()->width, 72);
}

TEST(RtfRead, ParagraphKinds) {
  auto p = parse(
      "{\\rtf1{\\stylesheet{\\s0 Title;}{\\s1 Heading 2;}{\\s2 heading 9;}{\\s3 heading;}{\\s5 Title;}{\\cs1 "
      "Quote;}}"
      "\\pard\\s1{\\b\\fs40 a}\\par\\pard\\s2 b\\par\\pard\\s3 c\\par\\pard\\s0 d\\par\\pard\\s5 e\\par"
      "\\pard\\outlinelevel0 f\\par\\pard\\outlinelevel9 g\\par\\pard\\brdrb\\brdrs\\par"
      "\\pard\\brdrb\\brdrs h\\par\\pard\\sl-360\\sb-100\\li-40000 i\\par\\pard\\sl360\\slmult1 j\\par"
      "\\pard\\rtlpar\\qr k\\par}");
  using K = model::ParaKind;
  EXPECT_EQ(para(p, 0).kind, K::Heading);
  EXPECT_EQ(para(p, 0).heading, 2);
  EXPECT_FALSE(para(p, 0).inlines[0].as<Inline::Text>()->fmt.bold);
  EXPECT_EQ(para(p, 1).heading, 6);
  EXPECT_EQ(para(p, 2).kind, K::Normal);
  EXPECT_EQ(para(p, 3).kind, K::Normal);
  EXPECT_EQ(para(p, 4).kind, K::Title);
  EXPECT_EQ(para(p, 5).heading, 1);
  EXPECT_EQ(para(p, 6).kind, K::Normal);
  EXPECT_EQ(para(p, 7).kind, K::Rule);
  EXPECT_EQ(para(p, 8).kind, K::Normal);
  ASSERT_TRUE(para(p, 8).borders);
  EXPECT_TRUE(para(p, 8).borders->bottom);
  EXPECT_EQ(para(p, 9).line_spacing, (doc::LineSpacing{doc::LineRule::exactly, 18}));
  EXPECT_EQ(para(p, 9).space_before, 0.f);
  EXPECT_EQ(para(p, 9).indent_left, -1584.f);
  EXPECT_EQ(para(p, 10).line_spacing, (doc::LineSpacing{doc::LineRule::multiple, 1.5f}));
  EXPECT_EQ(para(p, 11).rtl, true);
  EXPECT_EQ(para(p, 11).align, doc::Align::right);
}

TEST(RtfRead, Lists) {
  auto p = parse(
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0}{\\listlevel\\levelnfc23}\\listid7}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
      "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls9 c\\par}");
  EXPECT_EQ(para(p, 0).list, true);
  EXPECT_EQ(para(p, 1).list, false);
  EXPECT_EQ(para(p, 1).level, 1);
  EXPECT_EQ(para(p, 2).list, false);
}

TEST(RtfRead, TablesWithSpans) {
  auto p = parse(
      "{\\rtf1\\trowd\\cellx3000\\cellx6000\\pard\\intbl a\\cell b\\cell\\row"
      "\\trowd\\cellx3000\\cellx4500\\cellx6000\\pard\\intbl c\\cell d\\cell e\\cell\\row"
      "\\trowd\\clmgf\\cellx3000\\clmrg\\cellx6000\\pard\\intbl f\\cell g\\cell\\row"
      "\\pard after\\par}");
  ASSERT_EQ(p.flow.blocks.size(), 2u);
  const auto* t = p.flow.blocks[0].table();
  ASSERT_TRUE(t);
  ASSERT_EQ(t->rows.size(), 3u);
  EXPECT_EQ(t->widths, (std::vector<float>{150, 75, 75}));
  EXPECT_EQ(t->rows[0][1].colspan, 2u);
  ASSERT_EQ(t->rows[2].size(), 1u);
  EXPECT_EQ(t->rows[2][0].colspan, 3u);
  EXPECT_EQ(t->rows[2][0].text(), "f");
  EXPECT_EQ(para(p, 1).text(), "after");
}

TEST(RtfRead, IrregularRowsKeepSpans) {
  auto p = parse("{\\rtf1\\pard\\intbl a\\cell b\\cell\\row}");
  const auto* t = p.flow.blocks[0].table();
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->widths.empty());
  EXPECT_EQ(t->rows[0].size(), 2u);
}

TEST(RtfRead, SectionsHeadersAndFooters) {
  auto p = parse(
      "{\\rtf1\\margl7200\\margr7200{\\header a}{\\header b}{\\headerl c}{\\footer\\sect\\pgwsxn1 d}"
      "\\pgwsxn20000\\pghsxn12240\\lndscpsxn one\\sect\\sectd\\pgwsxn12240\\pghsxn15840\\lndscpsxn two\\sect }");
  ASSERT_EQ(p.flow.blocks.size(), 2u);
  ASSERT_TRUE(para(p, 0).section);
  EXPECT_EQ(para(p, 0).section->pageW, 1000);
  EXPECT_EQ(para(p, 0).section->pageH, 612);
  EXPECT_EQ(para(p, 0).section->marginLeft, 360);
  EXPECT_EQ(parse("{\\rtf1\\margl7200\\margr7200 x}").last_section.marginLeft, 72);
  EXPECT_FALSE(para(p, 1).section);
  EXPECT_EQ(p.last_section.pageW, 792);
  EXPECT_TRUE(p.last_section.landscape);
  ASSERT_EQ(p.sections.size(), 2u);
  ASSERT_EQ(p.sections[0].size(), 3u);
  EXPECT_EQ(p.sections[0][0].blocks.at(0).para()->text(), "b");
  EXPECT_EQ(p.sections[0][1].which.pages, rtf::Pages::Even);
  EXPECT_TRUE(p.sections[1].empty());

  auto d = rtf::import("{\\rtf1{\\header a}{\\footerf b}x}");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->lastSection.headers.default_);
  EXPECT_TRUE(d->lastSection.footers.first);
}

TEST(RtfRead, LinksAndRevisions) {
  auto p = parse(
      "{\\rtf1{\\*\\revtbl{Unknown;}{Ann;}}"
      "{\\field{\\*\\fldinst HYPERLINK \"http://x.org/\"}{\\fldrslt link}} "
      "{\\revised\\revauth1\\revdttm-1593016826 new}{\\deleted\\revauthdel5 old}}");
  const auto& in = para(p, 0).inlines;
  ASSERT_EQ(in.size(), 4u);
  EXPECT_EQ(in[0].as<Inline::Text>()->fmt.link, "http://x.org/");
  EXPECT_FALSE(in[1].as<Inline::Text>()->fmt.link);
  ASSERT_TRUE(in[2].as<Inline::Text>()->fmt.ins);
  EXPECT_EQ(in[2].as<Inline::Text>()->fmt.ins->author, "Ann");
  EXPECT_EQ(in[3].as<Inline::Text>()->fmt.del->author, "Unknown");
}

TEST(RtfFields, Hyperlink) {
  struct Case {
    std::string_view in;
    std::optional<std::string> out;
  };
  const Case cases[] = {
      {"HYPERLINK \"a%22b.html\"", "a\"b.html"},
      {"HYPERLINK doc.html \\o tip", "doc.html"},
      {"HYPERLINK \\l \"Top\"", "#Top"},
      {"Hyperlink \"x\"", std::nullopt},
      {"HYPERLINK \"\"", std::nullopt},
      {"HYPERLINK \\o \"tip\"", "tip"},
      {"HYPERLINK \"doc.html\" \\l \"s1\"", "#doc.html"},
      {" HYPERLINK \\o", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rtf::hyperlink(c.in), c.out) << c.in;
}

TEST(RtfFields, Dates) {
  EXPECT_FALSE(rtf::dttm_to_iso(0));
  uint32_t v = 5 | (14 << 6) | (3 << 11) | (7 << 16) | (124u << 20);
  EXPECT_EQ(rtf::dttm_to_iso(v), "2024-07-03T14:05:00Z");
  EXPECT_FALSE(rtf::dttm_to_iso((30 << 11) | (2 << 16) | (124u << 20)));
  auto d = rtf::iso_to_dttm("2024-07-03");
  ASSERT_TRUE(d);
  EXPECT_EQ(*d >> 29, 3u);
  EXPECT_EQ(*d & 0x7FF, 0u);
  EXPECT_EQ(rtf::iso_to_dttm("2024-07-03T14:05:59.112Z"), v | (3u << 29));
  for (std::string_view bad : {"2024-07-03T14", "1899-12-31", "2023-02-29T00:00", "2024/07/03"})
    EXPECT_FALSE(rtf::iso_to_dttm(bad)) << bad;
  EXPECT_TRUE(rtf::iso_to_dttm("2024-02-29T00:00"));
}

TEST(RtfRead, ImportSetsDefaults) {
  auto d = rtf::import("{\\rtf1{\\fonttbl{\\f0 Georgia;}}\\deff0 x}");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->styles.defaultChr.font, "Georgia");
  EXPECT_EQ(d->styles.defaultPara.spaceAfter, 0.f);
}

}  // namespace
}  // namespace folimo::formats

namespace folimo::formats {
namespace {

using model::FBlock;
using model::Inline;

std::string write(const model::Flow& flow, const doc::SectionProps& page = {}) {
  return rtf::export_text(model::to_doc_in(flow, page));
}

model::Para list_para(std::string_view t, bool numbered, uint8_t level) {
  auto p = testing::text_para(t);
  p.list = numbered;
  p.level = level;
  return p;
}

TEST(RtfWrite, Escape) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"a{b}\\c", "a\\{b\\}\\\\c"},
      {"\xC3\xA9", "\\u233?"},
      {"\xEF\xBB\xBF", "\\u-257?"},
      {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},
      {"\r", ""},
      {"x\ty", "x\\tab y"},
      {"\xC2\xA0\xC2\xAD\xE2\x80\x91\n\f", "\\~\\-\\_\\line \\page "},
  };
  for (const auto& c : cases) EXPECT_EQ(rtf::esc(c.in), c.out) << c.in;
}

TEST(RtfWrite, Frame) {
  doc::Document d = model::to_doc_in(model::Flow{}, doc::SectionProps{});
  std::string s = rtf::export_text(d);
  EXPECT_TRUE(
      s.starts_with("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset0 "));
  EXPECT_NE(s.find("{\\info}\n\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\\viewkind4\n"),
            std::string::npos);
  EXPECT_EQ(s.find("listtable"), std::string::npos);
  EXPECT_EQ(s.find("revtbl"), std::string::npos);
  EXPECT_TRUE(s.ends_with("}\n"));

  model::Flow f;
  f.meta.created = "2024-03-05T14:07:00Z";
  f.meta.title = "T";
  EXPECT_NE(write(f).find("{\\info{\\title T}{\\creatim\\yr2024\\mo3\\dy5\\hr14\\min7}}"), std::string::npos);
  f.meta.created = "2024-3-5";
  EXPECT_EQ(write(f).find("creatim"), std::string::npos);
}

TEST(RtfWrite, ListsTablesAndRuns) {
  model::Flow f;
  f.blocks.push_back(FBlock{list_para("a", false, 0)});
  f.blocks.push_back(FBlock{list_para("b", false, 0)});
  f.blocks.push_back(FBlock{list_para("c", true, 0)});
  model::FTable t;
  model::Cell c1;
  c1.blocks.push_back(FBlock{testing::text_para("Name")});
  c1.colspan = 2;
  c1.header = true;
  model::Cell c2;
  c2.header = true;
  t.rows.push_back({c1, c2});
  t.rows.push_back({model::Cell{}, model::Cell{}, model::Cell{}});
  f.blocks.push_back(FBlock{t});
  model::Para p;
  model::Fmt bold;
  bold.bold = true;
  bold.size = 11;
  p.push_text("text", bold);
  model::Fmt link;
  link.link = "javascript:alert(1)";
  p.push_text("bad", link);
  model::Fmt good;
  good.link = "http://x/\"q";
  p.push_text("good", good);
  f.blocks.push_back(FBlock{p});
  std::string s = write(f);
  EXPECT_NE(s.find("\\ls1\\ilvl0"), std::string::npos);
  EXPECT_NE(s.find("\\ls2\\ilvl0"), std::string::npos);
  EXPECT_EQ(s.find("\\ls3"), std::string::npos);
  EXPECT_NE(s.find("\\trhdr"), std::string::npos);
  EXPECT_NE(s.find("\\cellx6240"), std::string::npos);
  EXPECT_NE(s.find("\\cellx9360"), std::string::npos);
  EXPECT_NE(s.find("{\\b Name}"), std::string::npos);
  EXPECT_NE(s.find("{\\b\\fs22 text}"), std::string::npos);
  EXPECT_EQ(s.find("javascript"), std::string::npos);
  EXPECT_NE(s.find("{\\field{\\*\\fldinst{HYPERLINK \"http://x/%22q\"}}"), std::string::npos);
}

TEST(RtfWrite, FontNameWithSemicolonReadsBack) {
  model::Flow f;
  model::Fmt fm;
  fm.font = "Odd;Font";
  model::Para p;
  p.push_text("x", fm);
  f.blocks.push_back(FBlock{p});
  auto back = rtf::parse_full(write(f));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->flow.blocks[0].para()->inlines[0].as<Inline::Text>()->fmt.font, "Odd;Font");
}

TEST(RtfRoundTrip, KeepsContent) {
  model::Flow f;
  auto h = testing::text_para("Heading");
  h.kind = model::ParaKind::Heading;
  h.heading = 2;
  f.blocks.push_back(FBlock{h});
  auto ar = testing::text_para("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xF0\x9F\x98\x80");
  ar.rtl = true;
  ar.align = doc::Align::right;
  f.blocks.push_back(FBlock{ar});
  model::Para p;
  model::Fmt ins;
  ins.ins = model::RevMark{"Ann", "2024-07-03T14:05:00Z", std::nullopt};
  ins.italic = true;
  ins.color = doc::Rgb{1, 2, 3};
  p.push_text("new", ins);
  p.inlines.push_back(Inline{model::Inline::Bookmark{"mark"}});
  auto img = model::make_img(testing::png(3, 2), 30.f, 20.f, "");
  ASSERT_TRUE(img);
  p.inlines.push_back(Inline{*img});
  f.blocks.push_back(FBlock{p});
  f.blocks.push_back(FBlock{list_para("one", true, 0)});
  f.blocks.push_back(FBlock{list_para("two", false, 1)});
  f.meta.title = "T";
  f.meta.author = "A";

  auto back = rtf::parse_full(write(f));
  ASSERT_TRUE(back);
  const auto& bs = back->flow.blocks;
  ASSERT_EQ(bs.size(), 5u);
  EXPECT_EQ(bs[0].para()->kind, model::ParaKind::Heading);
  EXPECT_EQ(bs[0].para()->heading, 2);
  EXPECT_EQ(bs[1].para()->text(), ar.text());
  EXPECT_EQ(bs[1].para()->rtl, true);
  EXPECT_EQ(bs[1].para()->align, doc::Align::right);
  const auto& in = bs[2].para()->inlines;
  ASSERT_EQ(in.size(), 3u);
  const auto& t = *in[0].as<Inline::Text>();
  EXPECT_EQ(t.text, "new");
  EXPECT_TRUE(t.fmt.italic);
  EXPECT_EQ(t.fmt.color, (doc::Rgb{1, 2, 3}));
  ASSERT_TRUE(t.fmt.ins);
  EXPECT_EQ(t.fmt.ins->author, "Ann");
  EXPECT_EQ(t.fmt.ins->date, "2024-07-03T14:05:00Z");
  EXPECT_EQ(in[1].as<Inline::Bookmark>()->name, "mark");
  ASSERT_TRUE(in[2].as<Inline::Image>());
  EXPECT_FLOAT_EQ(in[2].as<Inline::Image>()->width, 30);
  EXPECT_EQ(*in[2].as<Inline::Image>()->data, *img->data);
  EXPECT_EQ(bs[3].para()->list, true);
  EXPECT_EQ(bs[4].para()->list, false);
  EXPECT_EQ(bs[4].para()->level, 1);
  EXPECT_EQ(back->flow.meta.title, "T");

  // Through the hub as well.
  auto d = model::to_doc_in(f, {});
  auto bytes = formats::export_("rtf", d);
  ASSERT_TRUE(bytes && *bytes);
  auto again = formats::import("rtf", std::span<const uint8_t>(**bytes));
  ASSERT_TRUE(again && *again);
}

}  // namespace
}  // namespace folimo::formats
