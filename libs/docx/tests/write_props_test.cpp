// Golden strings of the Word writer's property, section, settings-merge and
// naming helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "docx/write.h"
#include "docx/write/embed.h"
#include "docx/write/math.h"
#include "docx/write/parts.h"
#include "docx/write/props.h"
#include "docx/write/shared.h"
#include "docx/write/story.h"

using namespace folimo;
namespace props = docx::write::props;
using docx::xml::W;

namespace {

template <class F>
std::string out(F&& f) {
  W w;
  f(w);
  return w.take();
}

doc::Rgb rgb(uint8_t r, uint8_t g, uint8_t b) { return doc::Rgb{r, g, b}; }

}  // namespace

TEST(WriteProps, RunProperties) {
  struct Case {
    std::function<void(doc::CharProps&)> set;
    std::string want;
  };
  const Case cases[] = {
      {[](doc::CharProps& c) { c.link = "https://x"; }, ""},
      {[](doc::CharProps& c) { c.link = "https://x", c.bold = false; }, R"(<w:rPr><w:b w:val="0"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.font = "Arial", c.fontCs = "Arial"; },
       R"(<w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:cs="Arial"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.size = 10.25f; }, R"(<w:rPr><w:sz w:val="21"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.size = 0.2f; }, R"(<w:rPr><w:sz w:val="2"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.size = 5000; }, R"(<w:rPr><w:sz w:val="3276"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.spacing = -2.5f; }, R"(<w:rPr><w:spacing w:val="-50"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.spacing = 2000; }, R"(<w:rPr><w:spacing w:val="31680"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.scale = 0; }, R"(<w:rPr><w:w w:val="1"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.color = doc::TextColor::Auto(); }, R"(<w:rPr><w:color w:val="auto"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.color = doc::TextColor::of(rgb(0, 128, 255)); },
       R"(<w:rPr><w:color w:val="0080FF"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.underline = doc::Underline::doubleWave, c.underlineColor = rgb(255, 0, 0); },
       R"(<w:rPr><w:u w:val="wavyDouble" w:color="FF0000"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.underlineColor = rgb(255, 0, 0); }, "<w:rPr></w:rPr>"},
      {[](doc::CharProps& c) { c.lang = "ar-SA"; }, R"(<w:rPr><w:lang w:val="ar-SA"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.langBidi = "ar-SA"; }, R"(<w:rPr><w:lang w:bidi="ar-SA"/></w:rPr>)"},
      {[](doc::CharProps& c) { c.hidden = true, c.noProof = true; }, R"(<w:rPr><w:noProof/><w:vanish/></w:rPr>)"},
      {[](doc::CharProps& c) { c.highlight = doc::Highlight::teal; },
       R"(<w:rPr><w:highlight w:val="darkCyan"/></w:rPr>)"},
  };
  for (const auto& c : cases) {
    doc::CharProps p;
    c.set(p);
    EXPECT_EQ(out([&](W& w) { props::rpr(w, p); }), c.want);
  }
}

TEST(WriteProps, TextEffects) {
  doc::CharProps p;
  doc::TextEffects fx;
  fx.shadow = doc::Shadow{rgb(0, 0, 0), 0, 4, 3, -90, false};
  fx.reflection = doc::Reflection{60, 50, 0, 0};
  p.textEffects = fx;
  std::string s = out([&](W& w) { props::rpr_inner(w, p); });
  EXPECT_NE(s.find(R"(w14:dir="16200000")"), std::string::npos) << s;
  EXPECT_NE(s.find(R"(w14:stA="40000")"), std::string::npos) << s;
  EXPECT_NE(s.find(R"(w14:endPos="50000")"), std::string::npos) << s;
}

TEST(WriteProps, ParagraphProperties) {
  struct Case {
    std::function<void(doc::ParaProps&)> set;
    std::string want;
  };
  const Case cases[] = {
      {[](doc::ParaProps& p) { p.spaceBeforeAuto = true; }, R"(<w:spacing w:beforeAutospacing="1"/>)"},
      {[](doc::ParaProps& p) { p.spaceBefore = -6, p.spaceAfter = 6; }, R"(<w:spacing w:before="0" w:after="120"/>)"},
      {[](doc::ParaProps& p) {
         p.lineSpacing = doc::LineSpacing{doc::LineRule::multiple, 1.15f};
       },
       R"(<w:spacing w:line="276" w:lineRule="auto"/>)"},
      {[](doc::ParaProps& p) {
         p.lineSpacing = doc::LineSpacing{doc::LineRule::multiple, 0};
       },
       R"(<w:spacing w:line="14" w:lineRule="auto"/>)"},
      {[](doc::ParaProps& p) {
         p.lineSpacing = doc::LineSpacing{doc::LineRule::atLeast, -12};
       },
       R"(<w:spacing w:line="240" w:lineRule="atLeast"/>)"},
      {[](doc::ParaProps& p) { p.indentFirst = -18; }, R"(<w:ind w:hanging="360"/>)"},
      {[](doc::ParaProps& p) { p.indentFirst = 0; }, R"(<w:ind w:firstLine="0"/>)"},
      {[](doc::ParaProps& p) { p.indentFirstChars = -1.5f; }, R"(<w:ind w:hangingChars="150"/>)"},
      {[](doc::ParaProps& p) { p.indentLeft = -36; }, R"(<w:ind w:left="-720"/>)"},
      {[](doc::ParaProps& p) {
         p.numbering = doc::NumRef{4, 12};
       },
       R"(<w:numPr><w:ilvl w:val="8"/><w:numId w:val="4"/></w:numPr>)"},
      {[](doc::ParaProps& p) { p.outlineLevel = 200; }, R"(<w:outlineLvl w:val="9"/>)"},
      {[](doc::ParaProps& p) { p.align = doc::Align::justify; }, R"(<w:jc w:val="both"/>)"},
      {[](doc::ParaProps& p) { p.tabs = std::vector<doc::TabStop>{}; }, ""},
  };
  for (const auto& c : cases) {
    doc::ParaProps p;
    c.set(p);
    EXPECT_EQ(out([&](W& w) { props::ppr_inner(w, p); }), c.want);
  }
  doc::ParaProps drop;
  drop.dropCap = 25;
  EXPECT_EQ(out([&](W& w) { props::ppr_inner(w, drop, true); }),
            R"(<w:framePr w:dropCap="drop" w:lines="10" w:wrap="around" w:vAnchor="text" w:hAnchor="text"/>)");
  doc::ParaProps tabs;
  tabs.tabs = std::vector<doc::TabStop>(70, doc::TabStop{10, doc::TabAlign::left, doc::TabLeader::none});
  std::string s = out([&](W& w) { props::ppr_inner(w, tabs); });
  size_t n = 0;
  for (size_t at = 0; (at = s.find("<w:tab ", at)) != std::string::npos; ++at) ++n;
  EXPECT_EQ(n, 64u);
}

TEST(WriteProps, TablesRowsAndCells) {
  doc::TableProps t;
  EXPECT_EQ(
      out([&](W& w) { props::tblpr_inner(w, t); }),
      R"(<w:tblW w:w="0" w:type="auto"/><w:tblLook w:val="0600" w:firstRow="0" w:lastRow="0" w:firstColumn="0" w:lastColumn="0" w:noHBand="1" w:noVBand="1"/>)");
  t.width = 300;
  t.widthPct = 1500;
  t.align = doc::Align::justify;
  t.look = doc::TableLook{true, false, true, true, false, false};
  EXPECT_EQ(
      out([&](W& w) { props::tblpr_inner(w, t); }),
      R"(<w:tblW w:w="50000" w:type="pct"/><w:jc w:val="left"/><w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:firstColumn="1" w:lastColumn="0" w:noHBand="0" w:noVBand="1"/>)");
  doc::CellProps c;
  c.width = 300;
  c.widthPct = 150;
  c.span = 100;
  EXPECT_EQ(out([&](W& w) { props::tcpr_inner(w, c); }), R"(<w:tcW w:w="6000" w:type="dxa"/><w:gridSpan w:val="63"/>)");
  doc::CellProps pct;
  pct.widthPct = 150;
  pct.textDirectionSet = true;
  EXPECT_EQ(out([&](W& w) { props::tcpr_inner(w, pct); }),
            R"(<w:tcW w:w="5000" w:type="pct"/><w:textDirection w:val="lrTb"/>)");
  doc::RowProps r;
  r.height = -20;
  r.heightRule = doc::HeightRule::atLeast;
  EXPECT_EQ(out([&](W& w) { props::trpr(w, r); }), R"(<w:trPr><w:trHeight w:val="400" w:hRule="atLeast"/></w:trPr>)");
  doc::RowProps changed;
  changed.fmtChange = doc::PropChange<doc::RowProps>{0, {}};
  EXPECT_EQ(out([&](W& w) { props::trpr(w, changed); }), "");
  EXPECT_EQ(out([&](W& w) {
              props::trpr(w, changed, docx::xml::Attrs{{"w:id", "1"}});
            }),
            R"(<w:trPr><w:trPrChange w:id="1"><w:trPr></w:trPr></w:trPrChange></w:trPr>)");
}

TEST(WriteProps, BordersAndMargins) {
  doc::Border b{doc::BorderStyle::none, 13, std::nullopt, 40};
  EXPECT_EQ(out([&](W& w) { props::border_el(w, "w:top", b); }),
            R"(<w:top w:val="nil" w:sz="96" w:space="31" w:color="auto"/>)");
  b = {doc::BorderStyle::single, 0.3f, rgb(1, 2, 3), 0};
  EXPECT_EQ(out([&](W& w) { props::border_el(w, "w:top", b); }),
            R"(<w:top w:val="single" w:sz="2" w:space="0" w:color="010203"/>)");
  doc::Borders set;
  set.inside_v = b;
  EXPECT_EQ(out([&](W& w) { props::borders(w, "w:pBdr", set, "w:between"); }), "<w:pBdr></w:pBdr>");
  EXPECT_NE(out([&](W& w) { props::borders(w, "w:tblBorders", set, "w:insideH"); }).find("w:insideV"),
            std::string::npos);
  EXPECT_EQ(
      out([&](W& w) {
        props::margins(w, "w:tcMar", {2000, -5, 0, 1});
      }),
      R"(<w:tcMar><w:top w:w="31680" w:type="dxa"/><w:left w:w="0" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="20" w:type="dxa"/></w:tcMar>)");
}

TEST(WriteProps, SectionBody) {
  doc::SectionProps s;
  s.pageW = 10;
  s.marginTop = -36;
  s.marginLeft = -36;
  s.marginRight = 10.125f;
  s.lineNumbers = doc::LineNumbering{0, 1, 0, doc::LineNumberRestart::page};
  s.pageNumStart = 5;
  s.columns.count = 2;
  s.columns.widths = {{100, 10}, {100, 10}, {100, 10}};
  s.endnotePr.numStart = 40000;
  std::string got = out([&](W& w) { docx::write::story::sectpr_body(w, s); });
  EXPECT_EQ(
      got,
      R"(<w:endnotePr><w:numStart w:val="32767"/></w:endnotePr><w:type w:val="nextPage"/><w:pgSz w:w="720" w:h="15840"/>)"
      R"(<w:pgMar w:top="-720" w:right="203" w:bottom="1440" w:left="0" w:header="720" w:footer="720" w:gutter="0"/>)"
      R"(<w:lnNumType w:countBy="1" w:start="0" w:restart="newPage"/><w:pgNumType w:fmt="decimal" w:start="5"/>)"
      R"(<w:cols w:space="720" w:num="2"/>)");
  EXPECT_TRUE(docx::write::story::is_toc("  toc \\o \"1-3\""));
  EXPECT_FALSE(docx::write::story::is_toc("TOCX"));
  EXPECT_FALSE(docx::write::story::is_toc("XTOC"));
}

TEST(WriteSettingsMerge, KeepsWhatTheModelLacks) {
  using docx::write::settings_merge::merge;
  const std::string ns =
      R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
  const std::string kept =
      "<?xml version=\"1.0\"?><w:settings" + ns +
      R"(><w:zoom w:percent="90"/><w:proofState w:spelling="clean"/><!-- note --><w:trackRevisions/>)"
      R"(<w:mailMerge><w:dataSource r:id="rId1"/></w:mailMerge><w:defaultTabStop w:val="708"/>)"
      R"(<w:compat><w:compatSetting w:name="other" w:val="1"/><w:compatSetting w:name="compatibilityMode" w:val="14"/></w:compat>)"
      R"(<w:rsids><w:rsidRoot w:val="00A1"/></w:rsids></w:settings>)";
  const std::string gen =
      "<w:settings" + ns +
      R"(><w:zoom w:percent="100"/><w:removePersonalInformation/><w:defaultTabStop w:val="720"/>)"
      R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:val="15"/></w:compat></w:settings>)";
  auto m = merge(kept, gen);
  ASSERT_TRUE(m);
  EXPECT_EQ(
      *m,
      "<?xml version=\"1.0\"?><w:settings" + ns +
          R"(><w:zoom w:percent="90"/><w:removePersonalInformation/><w:proofState w:spelling="clean"/>)"
          R"(<w:defaultTabStop w:val="720"/>)"
          R"(<w:compat><w:compatSetting w:name="other" w:val="1"/><w:compatSetting w:name="compatibilityMode" w:val="15"/></w:compat>)"
          R"(<w:rsids><w:rsidRoot w:val="00A1"/></w:rsids></w:settings>)");
  EXPECT_FALSE(merge("<w:settings/>", gen));
  EXPECT_FALSE(merge(R"(<w:settings xmlns:w="x"><w:zoom/></w:settings>)",
                     R"(<w:settings xmlns:w="x"><m:mathPr/></w:settings>)"));
}

TEST(WriteNames, MediaNames) {
  doc::Document d;
  auto bytes = [](std::string_view s) { return std::make_shared<const doc::Bytes>(s.begin(), s.end()); };
  d.media["Photo.PNG"] = bytes("\x89PNG....");
  d.media["photo.png"] = bytes("\x89PNG....");
  d.media["\xD8\xB5\xD9\x88\xD8\xB1\xD8\xA9"] = bytes("\x89PNG....");
  d.media["scan.dat"] = bytes("\xFF\xD8\xFF");
  d.media["logo"] = bytes("<svg/>");
  d.media[".png"] = bytes("GIF89a");
  auto n = docx::write::media_names(d);
  EXPECT_EQ(n["Photo.PNG"], "Photo.PNG");
  EXPECT_EQ(n["photo.png"], "photo_2.png");
  EXPECT_EQ(n["\xD8\xB5\xD9\x88\xD8\xB1\xD8\xA9"], "image.png");
  EXPECT_EQ(n["scan.dat"], "scan.dat.jpeg");
  EXPECT_EQ(n["logo"], "logo.svg");
  EXPECT_EQ(n[".png"], "png.gif");
}

TEST(WriteNames, KeptPartNames) {
  doc::Document d;
  docx::write::embed::EmbedWriter e(d);
  EXPECT_EQ(e.alloc("word/styles.xml"), "word/styles_2.xml");
  EXPECT_EQ(e.alloc("Word/Styles.xml"), "Word/Styles_3.xml");
  EXPECT_EQ(e.alloc("word/header3.xml"), "word/embeddings/part.xml");
  EXPECT_EQ(e.alloc("docProps/app.xml"), "word/embeddings/part_2.xml");
  EXPECT_EQ(e.alloc("docProps/thumbnail.jpeg"), "docProps/thumbnail.jpeg");
  EXPECT_EQ(e.alloc("word/embeddings/oleObject"), "word/embeddings/oleObject");
  EXPECT_EQ(e.alloc("word/embeddings/oleObject"), "word/embeddings/oleObject_2");
  EXPECT_EQ(e.alloc("../../evil.xml"), "word/embeddings/part_3.xml");
  EXPECT_EQ(e.alloc("C:/evil.xml"), "word/embeddings/part_4.xml");
  EXPECT_FALSE(e.available("word/embeddings/oleObject"));
  EXPECT_EQ(e.tree_cost({"nothing"}), 4096u);
}

TEST(WriteMath, NumbersAndProperties) {
  namespace m = doc::math;
  m::MathProps p;
  p.wrapIndent = NAN;
  EXPECT_EQ(out([&](W& w) { docx::write::math::math_pr(w, p); }),
            R"(<m:mathPr><m:brkBin m:val="before"/><m:brkBinSub m:val="--"/><m:wrapIndent m:val="1440"/></m:mathPr>)");
  auto run = [](std::string t) {
    m::MRun r;
    r.text = std::move(t);
    return m::MNode{r};
  };
  m::EqArr arr;
  arr.rows = {{run("a=b")}, {run("c=d#")}, {run("e=f#(x)")}};
  m::Math eq;
  eq.nodes = {m::MNode{arr}};
  uint32_t counter = 4;
  auto numbered = docx::write::math::resolve_numbers(eq, true, counter);
  ASSERT_TRUE(numbered);
  EXPECT_EQ(counter, 6u);
  const auto& rows = std::get<m::EqArr>(numbered->nodes[0].v).rows;
  ASSERT_EQ(rows[1].size(), 2u);
  EXPECT_EQ(rows[2].size(), 1u);
  EXPECT_FALSE(docx::write::math::resolve_numbers(eq, false, counter));
}
