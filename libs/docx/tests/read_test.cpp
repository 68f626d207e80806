#include <gtest/gtest.h>

#include <string>

#include "base/log.h"
#include "docx/read/props.h"
#include "docx/read/reader.h"
#include "docx/xml.h"
#include "read_fixture.h"

using namespace folimo;
using readfix::package;
using readfix::para;
using readfix::Part;
using readfix::read_body;
using readfix::read_ok;
using readfix::wrap;

namespace {

const std::string kAnchor = "\xEF\xBF\xBC";

// Captures the warnings of one test.
struct Warnings {
  std::vector<std::string> list;
  base::log::Sink old;
  Warnings() {
    old = base::log::set_sink([this](base::log::Level, std::string_view, std::string_view m) { list.emplace_back(m); });
  }
  ~Warnings() { base::log::set_sink(old); }
};

docx::xml::El parse(const std::string& inner) {
  auto el = docx::xml::parse_ns(wrap("w:root", inner));
  EXPECT_TRUE(el.has_value());
  return el ? *el : docx::xml::El{};
}

}  // namespace

// ---- Entry ----

TEST(ReadEntry, MainPartErrors) {
  // No officeDocument relationship and no word/document.xml.
  auto zip = docx::package::zip_entries({{"[Content_Types].xml", "<Types/>"}, {"other.xml", "<a/>"}});
  ASSERT_TRUE(zip);
  auto r = docx::read::read(*zip);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "missing part: word/document.xml");

  auto bad_root =
      docx::package::zip_entries({{"word/document.xml", "<w:foo " + std::string(readfix::kNs).substr(1) + "/>"}});
  ASSERT_TRUE(bad_root);
  r = docx::read::read(*bad_root);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "not a Word document: root element is w:foo");
}

TEST(ReadEntry, NoBodyGivesOneEmptyParagraph) {
  auto zip = docx::package::zip_entries({{"word/document.xml", readfix::wrap("w:document", "")}});
  ASSERT_TRUE(zip);
  auto d = read_ok(*zip);
  ASSERT_EQ(d.body.size(), 1u);
  EXPECT_TRUE(para(d, 0).text.empty());
  EXPECT_EQ(d.settings.compatMode, 12u);
}

TEST(ReadEntry, UnreadableStylesWarnsAndOpens) {
  Warnings w;
  auto d = read_body("<w:p><w:r><w:t>x</w:t></w:r></w:p>", {{"word/styles.xml", "styles", "<w:styles"}});
  EXPECT_EQ(para(d, 0).text, "x");
  ASSERT_EQ(w.list.size(), 1u);
  EXPECT_TRUE(w.list[0].starts_with("docx: ignoring unreadable styles: malformed XML")) << w.list[0];
}

// A main part with what real files hold: a DOCTYPE, an undeclared entity,
// a repeated attribute, an attribute with an unknown entity.
TEST(ReadEntry, LenientMarkupOpens) {
  std::string doc = readfix::wrap("w:document",
                                  "<w:body><w:p><w:pPr><w:jc w:val=\"center\" w:val=\"right\"/></w:pPr>"
                                  "<w:r><w:t xml:space=\"preserve\">a&nbsp;b</w:t></w:r>"
                                  "<w:hyperlink w:anchor=\"x&bogus;y\"><w:r><w:t>c</w:t></w:r></w:hyperlink>"
                                  "</w:p></w:body>");
  doc.insert(doc.find("?>") + 2, "<!DOCTYPE w:document [<!ENTITY nbsp \"&#160;\">]>");
  auto zip = docx::package::zip_entries({{"word/document.xml", doc}});
  ASSERT_TRUE(zip);
  auto d = read_ok(*zip);
  EXPECT_EQ(para(d, 0).text, "abc");
  EXPECT_EQ(para(d, 0).props.align, doc::Align::center);
}

// ---- Paragraphs, runs and run content ----

TEST(ReadRuns, TextCleaningAndBreaks) {
  struct Case {
    const char* xml;
    const char* text;
  };
  const Case cases[] = {
      {"<w:r><w:t>a\tb\nc\rd</w:t></w:r>", "a\tb c d"},
      {"<w:r><w:t>x\xEF\xBF\xBCy</w:t></w:r>", "xy"},
      {"<w:r><w:t>a</w:t><w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:br w:type=\"textWrapping\"/></w:r>",
       "a\f\x0E\n"},
      {"<w:r><w:tab/><w:softHyphen/><w:noBreakHyphen/></w:r>", "\t\u00AD\u2011"},
      {"<w:r><w:sym w:char=\"001F\"/><w:sym w:char=\"D800\"/><w:sym w:char=\"+0041\"/></w:r>", "A"},
      {"<w:smartTag><w:customXml><w:r><w:t>in</w:t></w:r></w:customXml></w:smartTag>", "in"},
      {"<w:proofErr/><w:r><w:lastRenderedPageBreak/><w:t xml:space=\"preserve\"> s </w:t></w:r>", " s "},
  };
  for (const auto& c : cases) {
    auto d = read_body(std::string("<w:p>") + c.xml + "</w:p>");
    EXPECT_EQ(para(d, 0).text, c.text) << c.xml;
  }
}

TEST(ReadRuns, SymbolTakesItsFont) {
  auto d = read_body(R"(<w:p><w:r><w:sym w:font="Wingdings" w:char="F04A"/></w:r></w:p>)");
  const auto& p = para(d, 0);
  EXPECT_EQ(p.text, "\uF04A");
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(p.runs[0].props.font, std::optional<std::string>("Wingdings"));
}

TEST(ReadRuns, EqualFormattingMergesAndMarksSplit) {
  auto d = read_body(R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r>)"
                     R"(<w:ins w:author="A" w:date="D"><w:r><w:rPr><w:b/></w:rPr><w:t>c</w:t></w:r></w:ins></w:p>)");
  const auto& p = para(d, 0);
  EXPECT_EQ(p.text, "abc");
  ASSERT_EQ(p.runs.size(), 2u);
  EXPECT_EQ(p.runs[0].len, 2u);
  EXPECT_EQ(p.runs[1].props.ins, std::optional<uint32_t>(0));
  ASSERT_EQ(d.revisions.size(), 1u);
  EXPECT_EQ(d.revisions[0].author, "A");
}

TEST(ReadRuns, InsideInsAndDelCarriesBoth) {
  auto d = read_body(
      R"(<w:p><w:del w:author="B"><w:ins w:author="A"><w:r><w:rPr><w:ins w:author="Z"/></w:rPr><w:delText>x</w:delText></w:r></w:ins></w:del></w:p>)");
  const auto& p = para(d, 0);
  ASSERT_EQ(p.runs.size(), 1u);
  ASSERT_TRUE(p.runs[0].props.ins && p.runs[0].props.del);
  EXPECT_EQ(d.revisions[*p.runs[0].props.ins].author, "A");
  EXPECT_EQ(d.revisions[*p.runs[0].props.del].kind, doc::RevisionKind::delete_);
}

TEST(ReadRuns, Hyperlinks) {
  std::vector<Part> parts = {{"x", "hyperlink", "", "External", " http://e.com/ "}};
  auto d = read_body(R"(<w:p><w:hyperlink r:id="rId1" w:anchor="A"><w:r><w:t>1</w:t></w:r>)"
                     R"(<w:hyperlink><w:r><w:t>2</w:t></w:r></w:hyperlink></w:hyperlink>)"
                     R"(<w:hyperlink w:anchor="B"><w:r><w:t>3</w:t></w:r></w:hyperlink></w:p>)",
                     parts);
  const auto& p = para(d, 0);
  ASSERT_EQ(p.runs.size(), 2u);
  EXPECT_EQ(p.runs[0].props.link, std::optional<std::string>("http://e.com/#A"));
  EXPECT_EQ(p.runs[0].len, 2u);
  EXPECT_EQ(p.runs[1].props.link, std::optional<std::string>("#B"));
}

// Table-of-contents entries lose the link style whether the file names it
// by the usual id or, as documents in other languages do, only by its name.
TEST(ReadRuns, TocLinksLoseTheLinkStyleByIdOrName) {
  for (std::string id : {"Hyperlink", "Lienhypertexte"}) {
    std::string styles = readfix::wrap(
        "w:styles", R"(<w:style w:type="character" w:styleId=")" + id + R"("><w:name w:val="Hyperlink"/></w:style>)");
    auto d =
        read_body(R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>TOC \o</w:instrText></w:r>)"
                  R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:hyperlink w:anchor="_Toc1"><w:r><w:rPr>)"
                  R"(<w:rStyle w:val=")" +
                      id +
                      R"("/></w:rPr><w:t>Entry</w:t></w:r></w:hyperlink>)"
                      R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)",
                  {{"word/styles.xml", "styles", styles}});
    const auto& p = para(d, 0);
    bool found = false;
    for (const auto& r : p.runs)
      if (r.props.link) {
        found = true;
        EXPECT_FALSE(r.props.style) << id;
      }
    EXPECT_TRUE(found) << id;
  }
}

TEST(ReadBlocks, WrappersAndDeletedBlocks) {
  auto d = read_body(
      R"(<w:ins><w:p><w:r><w:t>a</w:t></w:r></w:p></w:ins><w:del><w:p><w:r><w:t>gone</w:t></w:r></w:p></w:del>)"
      R"(<w:customXml><w:p><w:r><w:t>b</w:t></w:r></w:p></w:customXml>)"
      R"(<mc:AlternateContent><mc:Choice Requires="wps"><w:p><w:r><w:t>c</w:t></w:r></w:p></mc:Choice>)"
      R"(<mc:Fallback><w:p><w:r><w:t>f</w:t></w:r></w:p></mc:Fallback></mc:AlternateContent>)"
      R"(<mc:AlternateContent><mc:Choice Requires="zz"><w:p><w:r><w:t>c</w:t></w:r></w:p></mc:Choice>)"
      R"(<mc:Fallback><w:p><w:r><w:t>f</w:t></w:r></w:p></mc:Fallback></mc:AlternateContent>)");
  ASSERT_EQ(d.body.size(), 4u);
  EXPECT_EQ(para(d, 0).text, "a");
  EXPECT_EQ(para(d, 1).text, "b");
  EXPECT_EQ(para(d, 2).text, "c");
  EXPECT_EQ(para(d, 3).text, "f");
}

TEST(ReadBlocks, DropCapMerge) {
  auto cap = R"(<w:p><w:pPr><w:framePr w:dropCap="drop" w:lines="2"/></w:pPr><w:r><w:t>O</w:t></w:r></w:p>)";
  auto d = read_body(std::string(cap) + R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t>nce</w:t></w:r></w:p>)");
  ASSERT_EQ(d.body.size(), 1u);
  EXPECT_EQ(para(d, 0).text, "Once");
  EXPECT_EQ(para(d, 0).props.dropCap, std::optional<uint8_t>(2));
  EXPECT_EQ(para(d, 0).props.align, std::optional<doc::Align>(doc::Align::center));
  d = read_body(std::string(cap) + cap);
  EXPECT_EQ(d.body.size(), 2u);
}

TEST(ReadBlocks, MarkersBetweenBlocks) {
  auto d = read_body(
      R"(<w:p/><w:bookmarkStart w:id="1" w:name="bm"/><w:p><w:r><w:t>x</w:t></w:r></w:p><w:bookmarkEnd w:id="1"/>)");
  const auto& p = para(d, 1);
  EXPECT_EQ(p.text, kAnchor + "x" + kAnchor);
  ASSERT_EQ(p.objects.size(), 2u);
  EXPECT_EQ(p.objects[0].as<doc::obj::BookmarkStart>()->name, "bm");
  EXPECT_EQ(p.objects[1].as<doc::obj::BookmarkEnd>()->name, "bm");
}

TEST(ReadBlocks, SectionBreakInParagraph) {
  auto d = read_body(R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="15840" w:h="12240"/></w:sectPr></w:pPr></w:p>)"
                     R"(<w:sectPr><w:pgMar w:top="-1440" w:left="720"/><w:cols w:num="60"/></w:sectPr>)");
  ASSERT_TRUE(para(d, 0).section);
  EXPECT_TRUE(para(d, 0).section->landscape);
  EXPECT_FLOAT_EQ(para(d, 0).section->pageW, 792);
  EXPECT_FLOAT_EQ(d.lastSection.marginTop, 72);
  EXPECT_FLOAT_EQ(d.lastSection.marginLeft, 36);
  EXPECT_EQ(d.lastSection.columns.count, 45u);
}

// ---- Property readers ----

TEST(ReadProps, RunProperties) {
  docx::read::PropCtx ctx;
  struct Case {
    const char* xml;
    std::function<bool(const doc::CharProps&)> check;
  };
  const Case cases[] = {
      {R"(<w:sz w:val="24"/>)", [](auto& c) { return c.size == 12.0f; }},
      {R"(<w:sz w:val="0"/>)", [](auto& c) { return !c.size; }},
      {R"(<w:sz w:val="5000"/>)", [](auto& c) { return c.size == 1638.0f; }},
      {R"(<w:sz w:val="1"/>)", [](auto& c) { return c.size == 1.0f; }},
      {R"(<w:w w:val="150%"/>)", [](auto& c) { return c.scale == 150.0f; }},
      {R"(<w:w w:val="800"/>)", [](auto& c) { return c.scale == 600.0f; }},
      {R"(<w:u/>)", [](auto& c) { return c.underline == doc::Underline::single && !c.underlineColor; }},
      {R"(<w:u w:val="double" w:color="auto"/>)",
       [](auto& c) { return c.underline == doc::Underline::double_ && !c.underlineColor; }},
      {R"(<w:color w:val="AUTO"/>)", [](auto& c) { return c.color && c.color->is_auto(); }},
      {R"(<w:b w:val="0"/><w:i/>)", [](auto& c) { return c.bold == false && c.italic == true; }},
      {R"(<w:rFonts w:hint="eastAsia" w:eastAsia="MS Mincho"/>)",
       [](auto& c) { return c.font == std::optional<std::string>("MS Mincho") && c.fontEa == c.font; }},
      {R"(<w:lang w:val="0123456789012345678901234567890123456789012345678901234567890123"/>)",
       [](auto& c) { return !c.lang; }},
      {R"(<w:vertAlign w:val="superscript"/>)", [](auto& c) { return c.vertAlign == doc::VertAlign::superscript; }},
      {R"(<w:sz w:val="24"/><w:sz w:val="x"/>)", [](auto& c) { return !c.size; }},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.check(ctx.rpr(parse(c.xml)))) << c.xml;
}

TEST(ReadProps, TextEffects) {
  // Colours inside the effects are the drawing reader's; without them the
  // effects keep their default colours.
  docx::read::PropCtx ctx;
  auto fx = [&](const char* xml) { return ctx.rpr(parse(xml)).textEffects; };
  auto glow = fx(R"(<w14:glow w14:rad="2540000"><w14:srgbClr w14:val="FF0000"/></w14:glow>)");
  ASSERT_TRUE(glow && glow->glow);
  EXPECT_EQ(glow->glow->size, 150.0f);
  EXPECT_EQ(glow->glow->color, doc::rgb("156082"));
  EXPECT_EQ(glow->glow->transparency, 60.0f);
  EXPECT_FALSE(fx(R"(<w14:glow w14:rad="0"/>)"));
  // A later glow without radius clears the earlier one, leaving nothing.
  EXPECT_FALSE(fx(R"(<w14:glow w14:rad="63500"/><w14:glow w14:rad="x"/>)"));
  EXPECT_FALSE(fx(R"(<w14:ligatures w14:val="standard"/>)"));

  auto shadow = fx(R"(<w14:shadow w14:blurRad="50800" w14:dist="38100" w14:dir="-5400000"/>)");
  ASSERT_TRUE(shadow && shadow->shadow);
  EXPECT_EQ(shadow->shadow->angle, 270.0f);
  EXPECT_EQ(shadow->shadow->blur, 4.0f);
  EXPECT_EQ(shadow->shadow->distance, 3.0f);
  EXPECT_EQ(shadow->shadow->transparency, 60.0f);
  EXPECT_EQ(shadow->shadow->color, doc::Rgb{});

  auto refl = fx(R"(<w14:reflection w14:stA="40000" w14:endPos="30000" w14:dist="12700"/>)");
  ASSERT_TRUE(refl && refl->reflection);
  EXPECT_EQ(refl->reflection->transparency, 60.0f);
  EXPECT_EQ(refl->reflection->size, 30.0f);
  EXPECT_EQ(refl->reflection->distance, 1.0f);
  refl = fx(R"(<w14:reflection w14:stA="many"/>)");
  ASSERT_TRUE(refl && refl->reflection);
  EXPECT_EQ(refl->reflection->transparency, 50.0f);
  EXPECT_EQ(refl->reflection->size, 50.0f);

  auto outline = fx(R"(<w14:textOutline w14:w="25400"/>)");
  ASSERT_TRUE(outline && outline->outline);
  EXPECT_EQ(outline->outline->color, doc::Rgb{});
  EXPECT_EQ(outline->outline->width, 2.0f);
  outline = fx(R"(<w14:textOutline w14:w="9525"><w14:noFill/><w14:solidFill/></w14:textOutline>)");
  ASSERT_TRUE(outline && outline->outline);
  EXPECT_FALSE(outline->outline->color);
  // Effects merge member by member; a fill that reads as nothing stays unset.
  auto both = fx(R"(<w14:glow w14:rad="63500"/><w14:textFill><w14:noFill/></w14:textFill><w14:reflection/>)");
  ASSERT_TRUE(both);
  EXPECT_TRUE(both->glow && both->reflection);
  EXPECT_FALSE(both->fill);
}

TEST(ReadProps, ComplexScriptThemeFont) {
  // Arabic text names its face through the theme's complex-script fonts.
  docx::read::PropCtx ctx;
  ctx.minor_font = "Aptos";
  ctx.minor_font_cs = "Arial";
  ctx.major_font_cs = "Times New Roman";
  auto c = ctx.rpr(parse(R"(<w:rFonts w:asciiTheme="minorHAnsi" w:cstheme="minorBidi"/>)"));
  EXPECT_EQ(c.font, std::optional<std::string>("Aptos"));
  EXPECT_EQ(c.fontCs, std::optional<std::string>("Arial"));
  c = ctx.rpr(parse(R"(<w:rFonts w:cstheme="majorBidi" w:cs="Amiri"/>)"));
  EXPECT_EQ(c.fontCs, std::optional<std::string>("Amiri"));
  c = ctx.rpr(parse(R"(<w:rFonts w:cstheme="majorBidi"/>)"));
  EXPECT_EQ(c.fontCs, std::optional<std::string>("Times New Roman"));
  // The minor complex-script face missing: the Latin attribute decides.
  ctx.minor_font_cs.clear();
  c = ctx.rpr(parse(R"(<w:rFonts w:asciiTheme="minorBidi" w:ascii="Calibri"/>)"));
  EXPECT_EQ(c.font, std::optional<std::string>("Calibri"));
}

TEST(ReadProps, ThemeColours) {
  docx::read::PropCtx ctx;
  auto el = parse(R"(<w:color w:themeColor="accent1"/>)");
  EXPECT_FALSE(ctx.theme_color(*el.child("w:color"), "w:themeColor", "w:themeTint", "w:themeShade"));
  ctx.theme_colors = {doc::rgb("000000"), doc::rgb("FFFFFF"), doc::rgb("112233"),
                      doc::rgb("445566"), doc::rgb("4472C4"), doc::rgb("ED7D31")};
  auto color = [&](const char* attrs) {
    auto e = parse(std::string("<w:color ") + attrs + "/>");
    return ctx.theme_color(*e.child("w:color"), "w:themeColor", "w:themeTint", "w:themeShade");
  };
  EXPECT_EQ(color(R"(w:themeColor="accent1")"), doc::rgb("4472C4"));
  EXPECT_EQ(color(R"(w:themeColor="accent1" w:themeTint="FF")"), doc::rgb("4472C4"));
  EXPECT_EQ(color(R"(w:themeColor="accent1" w:themeTint="00")"), doc::rgb("FFFFFF"));
  EXPECT_EQ(color(R"(w:themeColor="accent1" w:themeShade="00")"), doc::rgb("000000"));
  EXPECT_EQ(color(R"(w:themeColor="accent1" w:themeTint="100")"), doc::rgb("4472C4"));
  EXPECT_EQ(color(R"(w:themeColor="accent1" w:themeTint="-1")"), doc::rgb("4472C4"));
  ctx.color_map = std::array<size_t, 12>{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(color(R"(w:themeColor="text1")"), doc::rgb("FFFFFF"));
  EXPECT_EQ(color(R"(w:themeColor="dark1")"), doc::rgb("000000"));

  auto shd = [&](const char* attrs) {
    auto e = parse(std::string("<w:shd ") + attrs + "/>");
    return ctx.shd_fill(*e.child("w:shd"));
  };
  EXPECT_FALSE(shd(R"(w:val="clear" w:color="FF0000" w:fill="auto")"));
  EXPECT_EQ(shd(R"(w:val="solid" w:color="FF0000" w:fill="auto")"), doc::rgb("FF0000"));
  EXPECT_EQ(shd(R"(w:val="solid" w:color="FF0000" w:fill="00FF00")"), doc::rgb("00FF00"));
}

TEST(ReadProps, ParagraphProperties) {
  docx::read::PropCtx ctx;
  auto pp = [&](const char* inner) { return ctx.ppr(parse(inner)).first; };
  EXPECT_EQ(pp(R"(<w:ind w:hanging="360" w:firstLine="720"/>)").indentFirst, -18.0f);
  EXPECT_EQ(pp(R"(<w:ind w:hangingChars="0" w:firstLineChars="200"/>)").indentFirstChars, 2.0f);
  EXPECT_EQ(pp(R"(<w:ind w:hangingChars="100"/>)").indentFirstChars, -1.0f);
  EXPECT_EQ(pp(R"(<w:ind w:start="720"/>)").indentLeft, 36.0f);
  auto ls = pp(R"(<w:spacing w:line="360"/>)").lineSpacing;
  ASSERT_TRUE(ls);
  EXPECT_FLOAT_EQ(ls->value, 1.5f);
  ls = pp(R"(<w:spacing w:line="360" w:lineRule="AtLeast"/>)").lineSpacing;
  ASSERT_TRUE(ls);
  EXPECT_EQ(ls->rule, doc::LineRule::atLeast);
  EXPECT_FLOAT_EQ(ls->value, 18);
  EXPECT_EQ(pp(R"(<w:spacing w:before="-100"/>)").spaceBefore, 0.0f);
  auto num = pp(R"(<w:numPr><w:ilvl w:val="12"/></w:numPr>)").numbering;
  ASSERT_TRUE(num);
  EXPECT_EQ(num->num, docx::read::kLevelOnlyList);
  EXPECT_EQ(num->level, 8);
  std::string tabs = "<w:tabs>";
  for (int i = 0; i < 70; ++i) tabs += "<w:tab w:val=\"left\" w:pos=\"" + std::to_string(100 * (i + 1)) + "\"/>";
  tabs += "<w:tab w:val=\"left\"/></w:tabs>";
  EXPECT_EQ(pp(tabs.c_str()).tabs->size(), 64u);
  auto dc = pp(R"(<w:framePr w:dropCap="margin"/>)");
  EXPECT_EQ(dc.dropCap, std::optional<uint8_t>(3));
  EXPECT_FALSE(dc.frame);
  EXPECT_EQ(pp(R"(<w:framePr w:h="-400"/>)").frame->h, std::optional<float>(20));
  EXPECT_EQ(pp(R"(<w:outlineLvl w:val="12"/>)").outlineLevel, std::optional<uint8_t>(9));
}

TEST(ReadProps, TableRowCell) {
  docx::read::PropCtx ctx;
  auto top = docx::read::props::border(*parse("<w:top/>").child("w:top"));
  EXPECT_EQ(top.style, doc::BorderStyle::single);
  EXPECT_FLOAT_EQ(top.width, 0.5f);
  auto big = docx::read::props::border(*parse(R"(<w:top w:sz="200" w:space="40"/>)").child("w:top"));
  EXPECT_FLOAT_EQ(big.width, 12);
  EXPECT_FLOAT_EQ(big.space, 31);
  auto t = ctx.tblpr(parse(R"(<w:tblW w:type="pct" w:w="5000"/><w:tblLook w:val="0000" w:firstRow="1"/>)"
                           R"(<w:tblOverlap w:val="never"/><w:tblBorders><w:insideH/><w:start/></w:tblBorders>)"));
  EXPECT_EQ(t.widthPct, std::optional<float>(100));
  EXPECT_TRUE(t.look.headerRow && t.look.bandedRows && t.look.bandedColumns && !t.look.firstColumn);
  EXPECT_FALSE(t.float_);
  EXPECT_TRUE(t.borders->between && t.borders->left);
  t = ctx.tblpr(parse(R"(<w:tblLook w:val="zz"/><w:tblpPr/><w:tblOverlap w:val="never"/>)"));
  EXPECT_TRUE(t.look.headerRow && t.look.firstColumn && t.look.bandedRows && !t.look.bandedColumns);
  ASSERT_TRUE(t.float_);
  EXPECT_FALSE(t.float_->overlap);
  auto [c, hm] = ctx.tcpr(
      parse(R"(<w:tcW w:type="auto" w:w="100"/><w:gridSpan w:val="100"/><w:hMerge w:val="restart"/><w:vMerge/>)"));
  EXPECT_EQ(c.span, 63u);
  EXPECT_FALSE(hm);
  EXPECT_FALSE(c.width || c.widthPct);
  EXPECT_EQ(c.vmerge, doc::VMerge::continue_);
  auto r = docx::read::props::trpr(parse(R"(<w:trHeight w:val="-300" w:hRule="Exact"/>)"));
  EXPECT_EQ(r.height, std::optional<float>(15));
  EXPECT_EQ(r.heightRule, doc::HeightRule::exact);
}

// ---- Styles and numbering ----

TEST(ReadStyles, DefaultStyleBecomesNormalAndLevelOnlyLists) {
  std::string styles = wrap(
      "w:styles",
      R"(<w:docDefaults><w:rPrDefault><w:rPr/></w:rPrDefault></w:docDefaults>)"
      R"(<w:style w:type="paragraph" w:default="1" w:styleId="Standard"><w:name w:val="Standard"/></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="List5"><w:name w:val="heading 1"/><w:pPr><w:numPr><w:numId w:val="5"/></w:numPr></w:pPr></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="Sub"><w:basedOn w:val="List5"/><w:pPr><w:numPr><w:ilvl w:val="1"/></w:numPr></w:pPr></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="Self" w:customStyle="1"><w:basedOn w:val="Self"/></w:style>)"
      R"(<w:style w:type="paragraph" w:styleId="Self"><w:name w:val="second"/></w:style>)");
  auto d = read_body(R"(<w:p><w:pPr><w:pStyle w:val="Standard"/></w:pPr></w:p>)"
                     R"(<w:p><w:pPr><w:pStyle w:val="List5"/><w:numPr><w:ilvl w:val="3"/></w:numPr></w:pPr></w:p>)"
                     R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="3"/></w:numPr></w:pPr></w:p>)",
                     {{"word/styles.xml", "styles", styles}});
  EXPECT_EQ(para(d, 0).props.style, std::optional<std::string>("Normal"));
  ASSERT_TRUE(d.styles.get("Normal"));
  EXPECT_EQ(d.styles.get("List5")->name, "Heading 1");
  EXPECT_EQ(d.styles.get("Sub")->para.numbering, (doc::NumRef{5, 1}));
  EXPECT_FALSE(d.styles.get("Self")->basedOn);
  EXPECT_FALSE(d.styles.get("Self")->builtin);
  EXPECT_EQ(d.styles.defaultChr.size, std::optional<float>(10));
  EXPECT_EQ(para(d, 1).props.numbering, (doc::NumRef{5, 3}));
  EXPECT_FALSE(para(d, 2).props.numbering);
}

TEST(ReadNumbering, DefinitionsInstancesOverrides) {
  std::string num = wrap(
      "w:numbering",
      R"(<w:abstractNum w:abstractNumId="3"><w:nsid w:val="00ab12cd"/><w:tmpl w:val="12345"/>)"
      R"(<w:multiLevelType w:val="multilevel"/>)"
      R"(<w:lvl w:ilvl="2"><w:start w:val="4"/><w:numFmt w:val="upperRoman"/><w:lvlText w:val="%3."/>)"
      R"(<w:lvlRestart w:val="0"/><w:pPr><w:ind w:left="1440" w:hanging="360"/></w:pPr></w:lvl>)"
      R"(<w:lvl w:ilvl="12"/></w:abstractNum>)"
      R"(<w:num w:numId="7"><w:abstractNumId w:val="3"/><w:lvlOverride w:ilvl="20"><w:lvl><w:start w:val="5"/></w:lvl></w:lvlOverride></w:num>)"
      R"(<w:num w:numId="8"><w:abstractNumId w:val="x"/></w:num>)");
  auto d = read_body("<w:p/>", {{"word/numbering.xml", "numbering", num}});
  ASSERT_EQ(d.numbering.abstracts.size(), 1u);
  const auto& a = d.numbering.abstracts[0];
  EXPECT_EQ(a.nsid, std::optional<std::string>("00AB12CD"));
  EXPECT_FALSE(a.tmpl);
  EXPECT_FALSE(a.multi_level_type);
  ASSERT_EQ(a.levels.size(), 9u);
  EXPECT_EQ(a.levels[2].start, 4u);
  EXPECT_EQ(a.levels[2].format, doc::NumFormat::upperRoman);
  EXPECT_EQ(a.levels[2].text, "%3.");
  EXPECT_FALSE(a.levels[2].restart);
  EXPECT_FLOAT_EQ(a.levels[2].indent, 72);
  EXPECT_FLOAT_EQ(a.levels[2].hanging, 18);
  ASSERT_EQ(d.numbering.nums.size(), 1u);
  const auto& n = d.numbering.nums[0];
  ASSERT_EQ(n.startOverrides.size(), 1u);
  EXPECT_EQ(n.startOverrides[0], (std::pair<uint8_t, uint32_t>{8, 5}));
  ASSERT_EQ(n.levelOverrides.size(), 1u);
}

// ---- Tables ----

TEST(ReadTables, MergesGridsAndControls) {
  auto cell = [](const char* t, const char* pr = "") {
    return std::string("<w:tc><w:tcPr>") + pr + "</w:tcPr><w:p><w:r><w:t>" + t + "</w:t></w:r></w:p></w:tc>";
  };
  auto d = read_body("<w:tbl><w:tr>" + cell("a") + cell("hidden", "<w:hMerge/>") + cell("c") + "</w:tr>" +
                     "<w:tr><w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>" + cell("d") + cell("e") +
                     "</w:sdtContent></w:sdt></w:tr>" +
                     "<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"5\"/></w:tcPr></w:tc></w:tr>" +
                     "</w:tbl><w:tbl><w:tblGrid/></w:tbl><w:p/>");
  ASSERT_EQ(d.body.size(), 2u);
  const auto* t = d.body[0]->table();
  ASSERT_TRUE(t);
  ASSERT_EQ(t->rows.size(), 3u);
  ASSERT_EQ(t->rows[0].cells.size(), 2u);
  EXPECT_EQ(t->rows[0].cells[0].props.span, 2u);
  EXPECT_EQ(t->grid, std::vector<float>(5, 72.0f));
  const auto& r1 = t->rows[1];
  ASSERT_EQ(r1.cells.size(), 2u);
  ASSERT_EQ(r1.cells[0].controls.open.size(), 1u);
  EXPECT_EQ(r1.cells[0].controls.open[0].tag, "t");
  EXPECT_EQ(r1.cells[1].controls.close, 1u);
  EXPECT_EQ(std::string(d.story_text(doc::StoryRef::body(), doc::TextView::Plain)).find("hidden"), std::string::npos);
}

TEST(ReadTables, DeepNestingFlattens) {
  std::string inner = "<w:p><w:r><w:t>core</w:t></w:r></w:p>";
  for (int i = 0; i < 30; ++i) inner = "<w:tbl><w:tr><w:tc>" + inner + "</w:tc></w:tr></w:tbl><w:p/>";
  auto d = read_body(inner);
  const doc::Blocks* blocks = &d.body;
  int depth = 0;
  while (!blocks->empty() && (*blocks)[0]->table()) {
    blocks = &(*blocks)[0]->table()->rows[0].cells[0].blocks;
    ++depth;
  }
  EXPECT_EQ(depth, 24);
  ASSERT_FALSE(blocks->empty());
  EXPECT_EQ((*blocks)[0]->para()->text, "core");
}

// ---- Fields ----

TEST(ReadFields, Forms) {
  struct Case {
    const char* xml;
    const char* text;
    std::function<void(const doc::Paragraph&)> check;
  };
  const Case cases[] = {
      {R"(<w:r><w:fldChar w:fldCharType="begin" w:fldLock="off"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>)"
       R"(<w:r><w:br/><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)",
       "\xEF\xBF\xBC",
       [](const doc::Paragraph& p) {
         auto* f = p.objects[0].as<doc::obj::Field>();
         ASSERT_TRUE(f);
         EXPECT_EQ(f->instr, "PAGE");
         EXPECT_EQ(f->result, "3");
         EXPECT_FALSE(f->locked);
       }},
      {R"(<w:fldSimple w:instr="NUMPAGES" w:fldLock=""><w:r><w:t>9</w:t></w:r></w:fldSimple>)", "\xEF\xBF\xBC",
       [](const doc::Paragraph& p) {
         auto* f = p.objects[0].as<doc::obj::Field>();
         ASSERT_TRUE(f);
         EXPECT_EQ(f->result, "9");
         EXPECT_TRUE(f->locked);
       }},
      {R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>TOC \o</w:instrText></w:r>)"
       R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>x</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)",
       "\xEF\xBF\xBCx\xEF\xBF\xBC",
       [](const doc::Paragraph& p) {
         EXPECT_TRUE(p.objects[0].is<doc::obj::FieldStart>());
         EXPECT_TRUE(p.objects[1].is<doc::obj::FieldEnd>());
       }},
      {R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>REF a</w:instrText></w:r>)"
       R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:ins w:author="A"><w:r><w:t>x</w:t></w:r></w:ins>)"
       R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)",
       "\xEF\xBF\xBCx\xEF\xBF\xBC",
       [](const doc::Paragraph& p) { EXPECT_EQ(p.objects[0].as<doc::obj::FieldStart>()->instr, "REF a"); }},
      {R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>IF </w:instrText></w:r>)"
       R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>)"
       R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>2</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
       R"(<w:r><w:instrText> = 2 "y"</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)"
       R"(<w:r><w:t>y</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)",
       "\xEF\xBF\xBC",
       [](const doc::Paragraph& p) {
         ASSERT_EQ(p.objects.size(), 1u);
         EXPECT_EQ(p.objects[0].as<doc::obj::Field>()->instr, "IF 2 = 2 \"y\"");
       }},
  };
  for (const auto& c : cases) {
    auto d = read_body(std::string("<w:p>") + c.xml + "</w:p>");
    EXPECT_EQ(para(d, 0).text, c.text) << c.xml;
    if (para(d, 0).text == c.text) c.check(para(d, 0));
  }
}

// A field whose instruction keeps the result's formatting shows its result
// in the result's size, not the code runs' (a 7 pt code, a 12 pt page number).
TEST(ReadFields, MergeFormatKeepsTheResultsFormatting) {
  for (bool merge : {true, false}) {
    std::string instr = merge ? " PAGE \\* MERGEFORMAT " : " PAGE ";
    auto d = read_body(R"(<w:p><w:r><w:rPr><w:sz w:val="14"/></w:rPr><w:fldChar w:fldCharType="begin"/></w:r>)"
                       R"(<w:r><w:rPr><w:sz w:val="14"/></w:rPr><w:instrText>)" +
                       instr +
                       R"(</w:instrText></w:r><w:r><w:rPr><w:sz w:val="14"/></w:rPr>)"
                       R"(<w:fldChar w:fldCharType="separate"/></w:r>)"
                       R"(<w:r><w:rPr><w:sz w:val="24"/></w:rPr><w:t>1</w:t></w:r>)"
                       R"(<w:r><w:rPr><w:sz w:val="14"/></w:rPr><w:fldChar w:fldCharType="end"/></w:r></w:p>)");
    const auto& p = para(d, 0);
    ASSERT_EQ(p.runs.size(), 1u);
    EXPECT_EQ(p.runs[0].props.size, std::optional<float>(merge ? 12.0f : 7.0f)) << instr;
  }
  EXPECT_TRUE(docx::read::story::merges_format("DATE \\@ \"d MMMM\" \\*  mergeformat"));
  EXPECT_FALSE(docx::read::story::merges_format("PAGE \\* Arabic"));
}

TEST(ReadFields, EnclosedCharacterSizes) {
  // The symbol run at 16 pt around a 10.5 pt text in a 10.5 pt field is
  // enlarged; symbol and text of one size are not.
  docx::read::FieldState f;
  f.instr = "eq \\o\\ac(\xE2\x97\x8B,12)";
  size_t sym = f.instr.find('\xE2'), text = f.instr.find("12");
  f.props.size = 10.5f;
  f.sizes = {{0, 10.5f}, {sym, 16.0f}, {sym + 3, 10.5f}};
  EXPECT_TRUE(docx::read::story::enlarged(f, sym, text));
  f.sizes = {{0, 10.5f}, {sym, 10.5f}};
  EXPECT_FALSE(docx::read::story::enlarged(f, sym, text));
  // Text without a size: the symbol must outgrow the field.
  f.sizes = {{sym, 16.0f}};
  EXPECT_TRUE(docx::read::story::enlarged(f, sym, 0));
  f.props.size = 20.0f;
  EXPECT_FALSE(docx::read::story::enlarged(f, sym, 0));
  f.props.size.reset();
  f.sizes = {{sym, std::nullopt}};
  EXPECT_FALSE(docx::read::story::enlarged(f, sym, sym));
  // Until the equation module recognises enclosures, the field keeps its own
  // instruction and result.
  auto d = read_body(
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> eq \\o\\ac(\xE2\x97\x8B,12) "
      "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>12</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
  ASSERT_EQ(para(d, 0).objects.size(), 1u);
  auto* field = para(d, 0).objects[0].as<doc::obj::Field>();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->instr, "eq \\o\\ac(\xE2\x97\x8B,12)");
  EXPECT_EQ(field->result, "12");
}

TEST(ReadFields, SpillsAcrossParagraphs) {
  auto d = read_body(
      R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>SEQ x</w:instrText></w:r></w:p>)"
      R"(<w:p><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>r</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)");
  EXPECT_EQ(para(d, 0).mark.hidden, std::optional<bool>(true));
  const auto& p0 = para(d, 0);
  ASSERT_EQ(p0.objects.size(), 1u);
  EXPECT_EQ(p0.objects[0].as<doc::obj::Field>()->result, "");
  EXPECT_EQ(para(d, 1).text, "r");
}

// ---- Notes, comments, revisions and markers ----

TEST(ReadNotes, NotesSeparatorsAndReferences) {
  std::string notes = wrap(
      "w:footnotes",
      R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
      R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>)"
      R"(<w:footnote w:id="1"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>note</w:t></w:r></w:p></w:footnote>)"
      R"(<w:footnote w:id="x"><w:p/></w:footnote>)");
  auto d = read_body(
      R"(<w:p><w:r><w:t>a</w:t><w:footnoteReference w:id="1"/></w:r><w:r><w:footnoteReference w:id="9"/></w:r>)"
      R"(<w:r><w:footnoteReference w:customMarkFollows="1" w:id="1"/><w:t>*</w:t></w:r></w:p>)",
      {{"word/footnotes.xml", "footnotes", notes}});
  ASSERT_EQ(d.parts.size(), 1u);
  const auto& [id, part] = *d.parts.begin();
  EXPECT_EQ(part.kind, doc::PartKind::footnote);
  const auto* np = part.blocks[0]->para();
  EXPECT_EQ(np->text, kAnchor + "note");
  EXPECT_EQ(np->objects[0].as<doc::obj::NoteRef>()->id, id);
  ASSERT_TRUE(d.footnoteSeparators.separator && d.footnoteSeparators.continuationSeparator);
  EXPECT_TRUE((*d.footnoteSeparators.separator)[0]->para()->objects[0].is<doc::obj::Opaque>());
  const auto& p = para(d, 0);
  EXPECT_EQ(p.text, "a" + kAnchor + kAnchor);
  EXPECT_EQ(p.objects[0].as<doc::obj::NoteRef>()->id, id);
  EXPECT_EQ(p.objects[1].as<doc::obj::NoteRef>()->custom, "*");
}

TEST(ReadComments, CommentsThreadsAndRanges) {
  std::string comments = wrap(
      "w:comments",
      R"(<w:comment w:id="5" w:author="A" w:initials="a"><w:p w14:paraId="P1"><w:r><w:t>first</w:t></w:r></w:p></w:comment>)"
      R"(<w:comment w:id="x" w:author="B"><w:p w14:paraId="P2"><w:r><w:t>reply</w:t></w:r></w:p></w:comment>)"
      R"(<w:comment w:id="5"><w:p/></w:comment>)");
  std::string ext =
      wrap("w15:commentsEx",
           R"(<w15:commentEx w15:paraId="P1" w15:done="1"/><w15:commentEx w15:paraId="P2" w15:paraIdParent="P1"/>)");
  auto d = read_body(
      R"(<w:p><w:commentRangeStart w:id="5"/><w:r><w:t>t</w:t></w:r><w:commentRangeEnd w:id="5"/>)"
      R"(<w:r><w:commentReference w:id="5"/></w:r><w:r><w:commentReference w:id="x"/></w:r><w:commentRangeStart w:id="404"/></w:p>)",
      {{"word/comments.xml", "comments", comments}, {"word/commentsExtended.xml", "commentsExtended", ext}});
  ASSERT_EQ(d.comments.size(), 2u);
  ASSERT_TRUE(d.comments.contains(5));
  EXPECT_TRUE(d.comments.at(5).resolved);
  EXPECT_EQ(d.comments.at(0).parent, std::optional<uint32_t>(5));
  EXPECT_EQ(d.parts.at(d.comments.at(0).part).blocks[0]->para()->text, "reply");
  const auto& p = para(d, 0);
  EXPECT_EQ(p.text, kAnchor + "t" + kAnchor + kAnchor);
  EXPECT_EQ(p.objects[0].as<doc::obj::CommentStart>()->id, 5u);
  EXPECT_EQ(p.objects[1].as<doc::obj::CommentEnd>()->id, 5u);
  EXPECT_EQ(p.objects[2].as<doc::obj::CommentEnd>()->id, 0u);
}

TEST(ReadRevisions, MovesKeepNamesOnlyWhenComplete) {
  std::string move =
      R"(<w:p><w:moveFromRangeStart w:id="1" w:name="m1"/><w:moveFrom w:author="A"><w:r><w:t>x</w:t></w:r></w:moveFrom><w:moveFromRangeEnd w:id="1"/></w:p>)";
  std::string to =
      R"(<w:p><w:moveToRangeStart w:id="2" w:name="m1"/><w:moveTo w:author="A"><w:r><w:t>x</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id="2"/></w:p>)";
  auto d = read_body(move + to);
  ASSERT_EQ(d.revisions.size(), 2u);
  EXPECT_EQ(d.revisions[0].move_name, std::optional<std::string>("m1"));
  EXPECT_EQ(d.revisions[1].move_name, std::optional<std::string>("m1"));
  d = read_body(move);
  ASSERT_EQ(d.revisions.size(), 1u);
  EXPECT_FALSE(d.revisions[0].move_name);
}

TEST(ReadRevisions, FormatChanges) {
  auto d = read_body(
      R"(<w:p><w:pPr><w:jc w:val="center"/><w:pPrChange w:author="F"><w:pPr><w:jc w:val="right"/></w:pPr></w:pPrChange>)"
      R"(<w:rPr><w:ins w:author="I"/></w:rPr></w:pPr><w:r><w:rPr><w:b/><w:rPrChange w:author="F"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>x</w:t></w:r></w:p>)");
  const auto& p = para(d, 0);
  ASSERT_TRUE(p.props.fmtChange);
  EXPECT_EQ(p.props.fmtChange->old.align, std::optional<doc::Align>(doc::Align::right));
  ASSERT_TRUE(p.mark.ins);
  EXPECT_EQ(d.revisions[*p.mark.ins].kind, doc::RevisionKind::insert);
  ASSERT_TRUE(p.runs[0].props.fmtChange);
  EXPECT_EQ(p.runs[0].props.fmtChange->old.italic, std::optional<bool>(true));
  EXPECT_EQ(p.runs[0].props.fmtChange->rev, p.props.fmtChange->rev);
}

TEST(ReadDrawings, UnreadDrawingsLeaveTheTextAlone) {
  // Drawings, legacy shapes, objects and ink wait for the drawing reader:
  // they leave no anchor, and the text around them is whole. Alternate
  // content that is not ink or a chart reads its choice. The read says once
  // that drawings were left out.
  Warnings w;
  auto d = read_body(
      R"(<w:p><w:r><w:t>a</w:t><w:drawing><wp:inline/></w:drawing><w:t>b</w:t></w:r>)"
      R"(<w:r><w:pict><v:shape/></w:pict><w:object><v:shape/></w:object><w:contentPart r:id="rId9"/><w:t>c</w:t></w:r>)"
      R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing/></mc:Choice>)"
      R"(<mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent><w:t>d</w:t></w:r>)"
      R"(<mc:AlternateContent><mc:Choice Requires="w14"><w:r><w:t>e</w:t></w:r></mc:Choice></mc:AlternateContent></w:p>)");
  EXPECT_EQ(para(d, 0).text, "abcde");
  EXPECT_TRUE(para(d, 0).objects.empty());
  EXPECT_EQ(w.list, std::vector<std::string>{std::string(docx::read::kDrawingsLeftOut)});
  w.list.clear();
  read_body("<w:p><w:r><w:t>plain</w:t></w:r></w:p>");
  EXPECT_TRUE(w.list.empty());
}

TEST(ReadDrawings, ShapeIdsSurviveOnlyWhereGlued) {
  auto shape = [](uint32_t id) {
    doc::obj::Shape s;
    s.extra.id = id;
    return doc::InlineObject{s};
  };
  doc::obj::Group g;
  g.children.push_back(doc::GroupChild{0, 0, shape(9)});
  g.children.push_back(doc::GroupChild{0, 0, shape(4)});
  doc::Paragraph p;
  for (auto o : {shape(5), shape(7), doc::InlineObject{g}}) {
    p.text += kAnchor;
    p.objects.push_back(std::move(o));
  }
  p.runs.push_back(doc::Run{p.text.size(), {}});
  auto d = doc::Document::make();
  d.body.clear();
  d.body.push_back(doc::para_block(std::move(p)));
  docx::read::keep_glued_ids(d, {7, 9});
  const auto& objs = para(d, 0).objects;
  EXPECT_EQ(objs[0].as<doc::obj::Shape>()->extra.id, 0u);
  EXPECT_EQ(objs[1].as<doc::obj::Shape>()->extra.id, 7u);
  const auto& kids = objs[2].as<doc::obj::Group>()->children;
  EXPECT_EQ(kids[0].obj.as<doc::obj::Shape>()->extra.id, 9u);
  EXPECT_EQ(kids[1].obj.as<doc::obj::Shape>()->extra.id, 0u);
}

TEST(ReadMarkers, BookmarksAndPermissions) {
  auto d = read_body(
      R"(<w:p><w:bookmarkStart w:id="1" w:name=""/><w:bookmarkEnd w:id="1"/>)"
      R"(<w:bookmarkStart w:id="2" w:name="a"/><w:bookmarkStart w:id="2" w:name="b"/><w:bookmarkEnd w:id="2"/><w:bookmarkEnd w:id="2"/>)"
      R"(<w:permStart w:id="p"/><w:permEnd w:id="p"/><w:permStart w:id="q" w:ed="me"/></w:p>)");
  const auto& o = para(d, 0).objects;
  ASSERT_EQ(o.size(), 6u);
  EXPECT_EQ(o[2].as<doc::obj::BookmarkEnd>()->name, "b");
  EXPECT_EQ(o[3].as<doc::obj::BookmarkEnd>()->name, "b");
  EXPECT_EQ(o[4].as<doc::obj::PermEnd>()->id, 0u);
  EXPECT_EQ(o[5].as<doc::obj::PermStart>()->id, 1u);
  EXPECT_EQ(o[5].as<doc::obj::PermStart>()->editor, "me");
}

// ---- Content controls ----

TEST(ReadControls, BlockAndInline) {
  auto d = read_body(
      R"(<w:sdt><w:sdtPr><w:id w:val=" -42 "/><w:lock w:val="sdtContentLocked"/><w:text w:multiLine="off"/><w:date/><w:dataBinding w:xpath="/a"/></w:sdtPr>)"
      R"(<w:sdtContent><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p></w:sdtContent></w:sdt>)"
      R"(<w:p><w:sdt><w:sdtPr><w:showingPlcHdr/><w14:checkbox><w14:checkedState w14:val="D800"/></w14:checkbox></w:sdtPr>)"
      R"(<w:sdtContent><w:r><w:t> Click&#9;here </w:t></w:r></w:sdtContent></w:sdt></w:p>)"
      R"(<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Table of Contents"/></w:docPartObj></w:sdtPr>)"
      R"(<w:sdtContent><w:p><w:r><w:t>toc</w:t></w:r></w:p></w:sdtContent></w:sdt><w:sdt><w:sdtContent/></w:sdt>)");
  ASSERT_EQ(d.body.size(), 4u);
  const auto& p0 = para(d, 0);
  EXPECT_EQ(p0.text, kAnchor + "a");
  const auto& c = p0.objects[0].as<doc::obj::ControlStart>()->control;
  EXPECT_EQ(c.id, std::optional<int64_t>(-42));
  EXPECT_EQ(c.lock, doc::ControlLock::sdtContentLocked);
  EXPECT_TRUE(c.block);
  EXPECT_TRUE(std::holds_alternative<doc::control_kind::Date>(c.kind));
  ASSERT_EQ(c.extra.size(), 1u);
  EXPECT_EQ(para(d, 1).text, "b" + kAnchor);
  const auto& p2 = para(d, 2);
  EXPECT_EQ(p2.text, kAnchor + " Click\there " + kAnchor);
  const auto& ic = p2.objects[0].as<doc::obj::ControlStart>()->control;
  EXPECT_EQ(ic.placeholderText, "Click here");
  auto* box = std::get_if<doc::control_kind::CheckBox>(&ic.kind);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->checkedChar, U'\u2612');
  EXPECT_EQ(para(d, 3).text, "toc");
}

// ---- Equations ----

TEST(ReadMath, EquationsAndDisplayParagraphs) {
  auto d = read_body(
      R"(<w:p><m:oMath><m:r><m:t>x</m:t></m:r><m:r><m:t>+</m:t></m:r><m:sSup><m:e><m:r><m:t>y</m:t></m:r></m:e><m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup></m:oMath></w:p>)"
      R"(<w:p><m:oMathPara><m:oMathParaPr><m:jc m:val="left"/></m:oMathParaPr><m:oMath><m:d><m:dPr><m:begChr m:val=""/></m:dPr></m:d></m:oMath>)"
      R"(<m:oMath><m:r><w:rPr><w:color w:val="FF0000"/></w:rPr><m:t>a</m:t></m:r><w:del><m:r><m:t>gone</m:t></m:r></w:del></m:oMath></m:oMathPara></w:p>)");
  const auto& p0 = para(d, 0);
  ASSERT_EQ(p0.objects.size(), 1u);
  const auto* eq = p0.objects[0].as<doc::obj::Equation>();
  ASSERT_TRUE(eq);
  EXPECT_FALSE(eq->display);
  ASSERT_EQ(eq->math.nodes.size(), 2u);
  EXPECT_EQ(std::get<doc::math::MRun>(eq->math.nodes[0].v).text, "x+");
  EXPECT_EQ(eq->linear, "x+y^2");
  EXPECT_NE(eq->math.omml.find("m:oMath"), std::string::npos);
  const auto& p1 = para(d, 1);
  ASSERT_EQ(p1.objects.size(), 2u);
  const auto* d1 = p1.objects[0].as<doc::obj::Equation>();
  EXPECT_TRUE(d1->display);
  EXPECT_EQ(d1->math.jc, doc::math::MathJc::left);
  const auto& delim = std::get<doc::math::Delim>(d1->math.nodes[0].v);
  EXPECT_FALSE(delim.beg);
  EXPECT_EQ(delim.end, std::optional<char32_t>(U')'));
  EXPECT_EQ(delim.elems.size(), 1u);
  const auto* d2 = p1.objects[1].as<doc::obj::Equation>();
  EXPECT_EQ(d2->linear, "a");
  EXPECT_FALSE(std::get<doc::math::MRun>(d2->math.nodes[0].v).color);
  EXPECT_EQ(p1.runs[0].props.color, std::nullopt);
  EXPECT_EQ(p1.runs.back().props.color, doc::TextColor::of(doc::rgb("FF0000")));
}

// ---- Sections, headers and footers ----

TEST(ReadSections, HeadersSharedAndSlots) {
  std::string hdr = wrap("w:hdr", "<w:p><w:r><w:t>head</w:t></w:r></w:p>");
  auto d = read_body(
      R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="first" r:id="rId1"/><w:headerReference w:type="odd" r:id="rId1"/></w:sectPr></w:pPr></w:p>)"
      R"(<w:sectPr><w:headerReference r:id="rId1"/><w:footerReference r:id="rId2"/><w:footerReference w:type="even" r:id="rId3"/></w:sectPr>)",
      {{"word/header1.xml", "header", hdr},
       {"word/footer1.xml", "footer", "", "", "footer1.xml"},
       {"x", "footer", "", "External", "http://x/"}});
  const auto& s0 = *para(d, 0).section;
  ASSERT_TRUE(s0.headers.first && s0.headers.default_);
  EXPECT_EQ(*s0.headers.first, *s0.headers.default_);
  EXPECT_EQ(d.lastSection.headers.default_, s0.headers.first);
  EXPECT_EQ(d.parts.at(*s0.headers.first).blocks[0]->para()->text, "head");
  ASSERT_TRUE(d.lastSection.footers.default_);
  EXPECT_EQ(d.parts.at(*d.lastSection.footers.default_).blocks.size(), 1u);
  EXPECT_FALSE(d.lastSection.footers.even);
  EXPECT_EQ(d.parts.size(), 2u);
}

// ---- Settings, theme, properties ----

TEST(ReadSettings, SettingsAndProtection) {
  std::string settings = wrap(
      "w:settings",
      R"(<w:zoom w:percent="600%"/><w:defaultTabStop w:val="720"/><w:trackRevisions/>)"
      R"(<w:documentProtection w:edit="forms" w:enforcement="1" w:hashValue="abc" w:spinCount="100000"/>)"
      R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>)"
      R"(<w:rsids><w:rsidRoot w:val="00112233"/></w:rsids>)"
      R"(<w:clrSchemeMapping w:t1="light1"/>)");
  auto d = read_body("<w:p/>", {{"word/settings.xml", "settings", settings}});
  const auto& s = d.settings;
  EXPECT_EQ(s.zoom, (doc::Zoom{500, std::nullopt}));
  EXPECT_FLOAT_EQ(s.defaultTab, 36);
  EXPECT_TRUE(s.trackChanges);
  EXPECT_EQ(s.protection, std::optional<std::string>("forms"));
  ASSERT_EQ(s.protectHash.size(), 2u);
  EXPECT_EQ(s.protectHash[0].first, "w:hashValue");
  EXPECT_EQ(s.compatMode, 15u);
  EXPECT_TRUE(d.passthrough.contains("folimo:settings.orig"));
}

TEST(ReadTheme, ThemeColoursFontsAndArabicRuns) {
  std::string theme = wrap(
      "a:theme",
      R"(<a:themeElements><a:clrScheme name="c"><a:dk1><a:sysClr val="windowText" lastClr="101010"/></a:dk1>)"
      R"(<a:accent1><a:srgbClr val="4472C4"/></a:accent1></a:clrScheme>)"
      R"(<a:fontScheme name="f"><a:majorFont><a:latin typeface="Calibri Light"/><a:cs typeface="Times New Roman"/></a:majorFont>)"
      R"(<a:minorFont><a:latin typeface="Calibri"/><a:cs typeface="Arial"/></a:minorFont></a:fontScheme></a:themeElements>)");
  auto d = read_body(
      R"(<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:cstheme="minorBidi"/><w:rtl/>)"
      R"(<w:color w:themeColor="accent1"/></w:rPr><w:t>مرحبا</w:t></w:r></w:p>)",
      {{"word/theme/theme1.xml", "theme", theme}});
  EXPECT_EQ(d.settings.majorFont, "Calibri Light");
  EXPECT_EQ(d.settings.themeColors[0], doc::rgb("101010"));
  const auto& r = para(d, 0).runs[0].props;
  EXPECT_EQ(r.font, std::optional<std::string>("Calibri"));
  EXPECT_EQ(r.fontCs, std::optional<std::string>("Arial"));
  EXPECT_EQ(r.rtl, std::optional<bool>(true));
  EXPECT_EQ(r.color, doc::TextColor::of(doc::rgb("4472C4")));
  EXPECT_EQ(para(d, 0).props.bidi, std::optional<bool>(true));
}

// ---- Hostile input ----

TEST(ReadHostile, DeepNestingAndHugeCountsEndInBoundedTime) {
  std::string deep;
  for (int i = 0; i < 250; ++i) deep += "<w:smartTag>";
  deep += "<w:r><w:t>x</w:t></w:r>";
  for (int i = 0; i < 250; ++i) deep += "</w:smartTag>";
  std::string fields;
  for (int i = 0; i < 100; ++i) fields += R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)";
  auto d = read_body("<w:p>" + deep + "</w:p><w:p>" + fields + "<w:r><w:t>y</w:t></w:r></w:p>");
  EXPECT_EQ(d.body.size(), 2u);
}

// Huge counts: each package reads whole or fails with a message, in time
// proportional to its size.
TEST(ReadHostile, HugeCountsReadOrFailCleanly) {
  auto repeat = [](int n, auto&& one) {
    std::string s;
    for (int i = 0; i < n; ++i) s += one(i);
    return s;
  };
  auto id = [](int i) { return std::to_string(i); };
  struct Case {
    const char* what;
    std::string body;
    std::vector<Part> parts = {};
  };
  std::vector<Case> cases;
  cases.push_back({"50,000 empty paragraphs", repeat(50'000, [](int) { return "<w:p/>"; })});
  cases.push_back({"200,000 empty runs", "<w:p>" + repeat(200'000, [](int) { return "<w:r/>"; }) + "</w:p>"});
  cases.push_back({"20,000 styles in a basedOn loop, lists by level only",
                   repeat(20'000,
                          [&](int i) {
                            return R"(<w:p><w:pPr><w:pStyle w:val="s)" + id(i) +
                                   R"("/><w:numPr><w:ilvl w:val="2"/></w:numPr></w:pPr></w:p>)";
                          }),
                   {{"word/styles.xml", "styles",
                     wrap("w:styles", repeat(20'000, [&](int i) {
                            return R"(<w:style w:type="paragraph" w:styleId="s)" + id(i) + R"("><w:basedOn w:val="s)" +
                                   id((i + 1) % 20'000) +
                                   R"("/><w:pPr><w:numPr><w:ilvl w:val="1"/></w:numPr></w:pPr></w:style>)";
                          }))}}});
  cases.push_back(
      {"20,000 list definitions",
       R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="19999"/></w:numPr></w:pPr></w:p>)",
       {{"word/numbering.xml", "numbering",
         wrap("w:numbering", repeat(20'000, [&](int i) {
                               return R"(<w:abstractNum w:abstractNumId=")" + id(i) +
                                      R"("><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl></w:abstractNum>)";
                             }) + repeat(20'000, [&](int i) {
                               return R"(<w:num w:numId=")" + id(i) + R"("><w:abstractNumId w:val=")" + id(i) +
                                      R"("/></w:num>)";
                             }))}}});
  cases.push_back({"10,000 comments referenced",
                   "<w:p>" +
                       repeat(10'000,
                              [&](int i) {
                                return R"(<w:commentRangeStart w:id=")" + id(i) + R"("/><w:commentRangeEnd w:id=")" +
                                       id(i) + R"("/><w:r><w:commentReference w:id=")" + id(i) + R"("/></w:r>)";
                              }) +
                       "</w:p>",
                   {{"word/comments.xml", "comments",
                     wrap("w:comments", repeat(10'000, [&](int i) {
                            return R"(<w:comment w:id=")" + id(i) +
                                   R"(" w:author="A"><w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment>)";
                          }))}}});
  cases.push_back(
      {"10,000 footnotes referenced",
       "<w:p>" +
           repeat(10'000, [&](int i) { return R"(<w:r><w:footnoteReference w:id=")" + id(i + 1) + R"("/></w:r>)"; }) +
           "</w:p>",
       {{"word/footnotes.xml", "footnotes", wrap("w:footnotes", repeat(10'000, [&](int i) {
                                                   return R"(<w:footnote w:id=")" + id(i + 1) +
                                                          R"("><w:p><w:r><w:t>n</w:t></w:r></w:p></w:footnote>)";
                                                 }))}}});
  cases.push_back(
      {"10,000 grid columns", "<w:tbl><w:tblGrid>" + repeat(10'000, [](int) { return R"(<w:gridCol w:w="10"/>)"; }) +
                                  "</w:tblGrid><w:tr>" + repeat(10'000, [](int) { return "<w:tc><w:p/></w:tc>"; }) +
                                  "</w:tr></w:tbl><w:p/>"});
  std::vector<Part> rels;
  for (int i = 0; i < 20'000; ++i)
    rels.push_back({.name = "x", .rel_type = "hyperlink", .target_mode = "External", .target = "http://e/" + id(i)});
  cases.push_back({"20,000 relationships",
                   R"(<w:p><w:hyperlink r:id="rId20000"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>)", rels});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = docx::read::read(package(c.body, c.parts));
    if (d)
      EXPECT_FALSE(d->body.empty());
    else
      EXPECT_FALSE(d.error().message().empty());
  }
}
