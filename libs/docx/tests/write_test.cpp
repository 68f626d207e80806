// The Word writer: package assembly, part order, and round trips (read,
// write, read again) compared through the document's JSON form.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "doc/json/document_json.h"
#include "docx/package.h"
#include "docx/read.h"
#include "docx/write.h"
#include "read_fixture.h"

using namespace folimo;
using docx::Flavor;

namespace {

std::vector<std::string> names(const docx::write::Parts& parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.push_back(p.first);
  return out;
}

std::string part(const docx::write::Parts& parts, std::string_view name) {
  for (const auto& p : parts)
    if (p.first == name) return p.second;
  ADD_FAILURE() << "no part " << name;
  return {};
}

docx::write::Parts parts_of(const doc::Document& d, Flavor f = Flavor::Document) {
  auto p = docx::write::write_parts(d, f);
  EXPECT_TRUE(p.has_value());
  return p.value_or(docx::write::Parts{});
}

doc::Document reread(const doc::Document& d) {
  auto bytes = docx::write::write_as(d, Flavor::Document);
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message());
  return readfix::read_ok(bytes.value_or(""));
}

std::string json_of(const doc::Document& d) { return json::to_text(d); }

// A document read once and then written and read again must not change.
// The writer's intended changes are taken over before comparing: durable ids
// and UTC dates of comments that had none, and the kept settings part, which
// comes back merged (the white space between its children is not kept).
void expect_round_trip(const doc::Document& first_read, std::string_view what) {
  doc::Document second = reread(first_read);
  doc::Document first = first_read;
  for (auto& [id, c] : first.comments) {
    auto it = second.comments.find(id);
    if (it == second.comments.end()) continue;
    if (!c.durableId) c.durableId = it->second.durableId;
    if (!c.dateUtc) c.dateUtc = it->second.dateUtc;
  }
  const std::string kSettings = "folimo:settings.orig";
  if (first.passthrough.contains(kSettings) && second.passthrough.contains(kSettings))
    first.passthrough[kSettings] = second.passthrough[kSettings];
  std::string a = json_of(first), b = json_of(second);
  if (a == b) return;
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  size_t from = i > 300 ? i - 300 : 0;
  ADD_FAILURE() << what << ": the JSON forms differ at byte " << i << "\nfirst:  ..." << a.substr(from, 600)
                << "\nsecond: ..." << b.substr(from, 600);
}

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(FOLIMO_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

TEST(WritePackage, EmptyDocumentHasTheFixedParts) {
  doc::Document d;
  d.body.clear();
  auto p = parts_of(d);
  EXPECT_EQ(names(p), (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                                "word/_rels/document.xml.rels", "word/styles.xml", "word/settings.xml",
                                                "word/theme/theme1.xml", "docProps/core.xml", "docProps/app.xml"}));
  for (const auto& [name, bytes] : p) {
    if (name.ends_with(".xml") || name.ends_with(".rels")) {
      EXPECT_EQ(bytes.substr(0, 56), std::string(docx::xml::kDecl) + "\n") << name;
    }
  }
  std::string main = part(p, "word/document.xml");
  EXPECT_NE(main.find("<w:body><w:p/><w:sectPr>"), std::string::npos) << main;
}

TEST(WritePackage, FlavourNamesTheMainContentType) {
  doc::Document d = doc::Document::from_text("x");
  std::string ct = part(parts_of(d, Flavor::MacroTemplate), "[Content_Types].xml");
  EXPECT_NE(
      ct.find(
          R"(<Override PartName="/word/document.xml" ContentType="application/vnd.ms-word.template.macroEnabledTemplate.main+xml"/>)"),
      std::string::npos)
      << ct;
}

TEST(WritePackage, MacroProjectInADocxIsReportedAndLeftOut) {
  doc::Document d = doc::Document::from_text("x");
  d.passthrough["word/vbaProject.bin"] = std::make_shared<const doc::Bytes>(doc::Bytes{1, 2, 3});
  std::vector<std::string> warnings;
  auto p = docx::write::write_parts(d, Flavor::Document, &warnings);
  ASSERT_TRUE(p);
  for (const auto& n : names(*p)) EXPECT_NE(n, "word/vbaProject.bin");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "docx: Document can't hold macros; the VBA project is left out");
  auto m = docx::write::write_parts(d, Flavor::MacroDocument);
  ASSERT_TRUE(m);
  EXPECT_EQ(part(*m, "word/vbaProject.bin"), std::string("\1\2\3", 3));
}

TEST(WritePackage, WrittenPackageOpensAgain) {
  doc::Document d = doc::Document::from_text("Hello\nمرحبا بالعالم");
  doc::Document back = reread(d);
  ASSERT_EQ(back.body.size(), 2u);
  EXPECT_EQ(back.body[0]->para()->text, "Hello");
  EXPECT_EQ(back.body[1]->para()->text, "مرحبا بالعالم");
}

TEST(WritePackage, ContentTypesFollowExtensions) {
  using docx::write::content_type_for;
  EXPECT_EQ(content_type_for("photo.JPG"), "image/jpeg");
  EXPECT_EQ(content_type_for("x.jpe"), "image/jpeg");
  EXPECT_EQ(content_type_for("scan.TIFF"), "image/tiff");
  EXPECT_EQ(content_type_for("clip.bin"), "application/octet-stream");
  EXPECT_EQ(content_type_for("noext"), "application/octet-stream");
}

// ---- Round trips of documents built in code ----

TEST(WriteRoundTrip, RightToLeftRunsAndParagraphs) {
  auto d = readfix::read_body(
      R"(<w:p><w:pPr><w:bidi/><w:jc w:val="right"/><w:spacing w:before="120" w:after="240" w:line="276" w:lineRule="auto"/><w:ind w:left="720" w:hanging="360"/></w:pPr>)"
      R"(<w:r><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:cs="Amiri"/><w:b/><w:bCs/><w:rtl/><w:sz w:val="28"/><w:szCs w:val="32"/><w:lang w:val="en-US" w:bidi="ar-SA"/></w:rPr><w:t xml:space="preserve">مرحبا </w:t></w:r>)"
      R"(<w:r><w:rPr><w:i/><w:color w:val="FF0000"/><w:u w:val="double" w:color="00FF00"/><w:highlight w:val="yellow"/></w:rPr><w:t>English</w:t><w:tab/><w:t>tab</w:t><w:br/><w:br w:type="page"/></w:r></w:p>)");
  expect_round_trip(d, "right-to-left");
}

TEST(WriteRoundTrip, RevisionsAndMoves) {
  auto d = readfix::read_body(
      R"(<w:p><w:r><w:t>keep </w:t></w:r>)"
      R"(<w:ins w:id="1" w:author="Ann" w:date="2024-01-01T00:00:00Z"><w:r><w:t>inserted</w:t></w:r></w:ins>)"
      R"(<w:del w:id="2" w:author="Bob"><w:r><w:delText>deleted</w:delText></w:r></w:del>)"
      R"(<w:r><w:rPr><w:b/><w:rPrChange w:id="3" w:author="Cy"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>reformatted</w:t></w:r></w:p>)"
      R"(<w:p><w:moveFromRangeStart w:id="4" w:name="move1" w:author="Dee"/><w:moveFrom w:id="5" w:author="Dee"><w:r><w:t>moved</w:t></w:r></w:moveFrom><w:moveFromRangeEnd w:id="4"/></w:p>)"
      R"(<w:p><w:moveToRangeStart w:id="6" w:name="move1" w:author="Dee"/><w:moveTo w:id="7" w:author="Dee"><w:r><w:t>moved</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id="6"/></w:p>)"
      R"(<w:p><w:pPr><w:jc w:val="center"/><w:rPr><w:ins w:id="8" w:author="Ann"/></w:rPr><w:pPrChange w:id="9" w:author="Ann"><w:pPr><w:jc w:val="left"/></w:pPr></w:pPrChange></w:pPr><w:r><w:t>para change</w:t></w:r></w:p>)");
  ASSERT_FALSE(d.revisions.empty());
  expect_round_trip(d, "revisions");
  auto p = parts_of(d);
  std::string main = part(p, "word/document.xml");
  EXPECT_NE(main.find("<w:moveFromRangeStart w:id=\"4\" w:name=\"move1\" w:author=\"Dee\"/><w:moveFrom w:id=\"5\""),
            std::string::npos)
      << main;
  EXPECT_NE(main.find("<w:delText xml:space=\"preserve\">deleted</w:delText>"), std::string::npos);
}

TEST(WriteRoundTrip, FieldsBookmarksAndHyperlinks) {
  auto d = readfix::read_body(
      R"(<w:p><w:bookmarkStart w:id="0" w:name="top"/><w:r><w:t>Page </w:t></w:r>)"
      R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
      R"(<w:bookmarkEnd w:id="0"/></w:p>)"
      R"(<w:p><w:hyperlink r:id="rIdLink"><w:r><w:t>site</w:t></w:r></w:hyperlink><w:hyperlink w:anchor="top"><w:r><w:t>back</w:t></w:r></w:hyperlink></w:p>)",
      {{"link", "hyperlink", "", "External", "https://example.org/a?b=1&c=2"}});
  expect_round_trip(d, "fields");
}

TEST(WriteRoundTrip, TablesWithMerges) {
  auto d = readfix::read_body(
      R"(<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/></w:tblBorders><w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:firstColumn="1" w:lastColumn="0" w:noHBand="0" w:noVBand="1"/></w:tblPr>)"
      R"(<w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>)"
      R"(<w:tr><w:trPr><w:tblHeader/></w:trPr><w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/><w:gridSpan w:val="2"/><w:shd w:val="clear" w:color="auto" w:fill="DDEEFF"/></w:tcPr><w:p><w:r><w:t>wide</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:vMerge w:val="restart"/></w:tcPr><w:p><w:r><w:t>tall</w:t></w:r></w:p></w:tc></w:tr>)"
      R"(<w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p>)"
      R"(<w:tbl><w:tblGrid><w:gridCol w:w="1000"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>nested</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:tc>)"
      R"(<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc></w:tr></w:tbl><w:p/>)");
  expect_round_trip(d, "tables");
}

TEST(WriteRoundTrip, ContentControls) {
  auto d = readfix::read_body(
      R"(<w:sdt><w:sdtPr><w:alias w:val="Title"/><w:tag w:val="t1"/><w:id w:val="-5"/><w:lock w:val="sdtLocked"/><w:text/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>block control</w:t></w:r></w:p></w:sdtContent></w:sdt>)"
      R"(<w:p><w:r><w:t>before </w:t></w:r><w:sdt><w:sdtPr><w:dropDownList w:lastValue="b"><w:listItem w:displayText="A" w:value="a"/><w:listItem w:displayText="B" w:value="b"/></w:dropDownList></w:sdtPr><w:sdtContent><w:r><w:t>B</w:t></w:r></w:sdtContent></w:sdt>)"
      R"(<w:sdt><w:sdtPr><w14:checkbox><w14:checked w14:val="1"/><w14:checkedState w14:val="2612" w14:font="MS Gothic"/><w14:uncheckedState w14:val="2610" w14:font="MS Gothic"/></w14:checkbox></w:sdtPr><w:sdtContent><w:r><w:t>☒</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t> after</w:t></w:r></w:p>)"
      R"(<w:sdt><w:sdtPr><w:date w:fullDate="2024-05-01T00:00:00Z"><w:dateFormat w:val="d/M/yyyy"/><w:lid w:val="en-GB"/></w:date></w:sdtPr><w:sdtContent><w:p><w:r><w:t>1/5/2024</w:t></w:r></w:p><w:p><w:r><w:t>second</w:t></w:r></w:p></w:sdtContent></w:sdt>)");
  expect_round_trip(d, "content controls");
}

TEST(WriteRoundTrip, NotesAndComments) {
  const std::string notes =
      R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
      R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>)"
      R"(<w:footnote w:id="1"><w:p><w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteRef/></w:r><w:r><w:t xml:space="preserve"> A note.</w:t></w:r></w:p></w:footnote>)";
  const std::string comments =
      R"(<w:comment w:id="0" w:author="Ann" w:date="2024-05-01T10:00:00Z" w:initials="A"><w:p w14:paraId="11111111"><w:r><w:t>First</w:t></w:r></w:p></w:comment>)"
      R"(<w:comment w:id="1" w:author="Bob" w:initials="B"><w:p w14:paraId="22222222"><w:r><w:t>Reply</w:t></w:r></w:p></w:comment>)";
  const std::string ex =
      R"(<w15:commentsEx xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml"><w15:commentEx w15:paraId="11111111" w15:done="1"/><w15:commentEx w15:paraId="22222222" w15:paraIdParent="11111111" w15:done="0"/></w15:commentsEx>)";
  auto d = readfix::read_body(
      R"(<w:p><w:commentRangeStart w:id="0"/><w:r><w:t>Text</w:t></w:r><w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="1"/></w:r><w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r>)"
      R"(<w:commentRangeStart w:id="1"/><w:r><w:t>more</w:t></w:r><w:commentRangeEnd w:id="1"/><w:r><w:commentReference w:id="1"/></w:r></w:p>)",
      {{"word/footnotes.xml", "footnotes", readfix::wrap("w:footnotes", notes)},
       {"word/comments.xml", "comments", readfix::wrap("w:comments", comments)},
       {"word/commentsExtended.xml", "../../../../schemas.microsoft.com/office/2011/relationships/commentsExtended",
        ex}});
  ASSERT_EQ(d.comments.size(), 2u);
  expect_round_trip(d, "notes and comments");
  doc::Document back = reread(d);
  ASSERT_EQ(back.comments.size(), 2u);
  EXPECT_TRUE(back.comments.begin()->second.resolved);
  EXPECT_EQ(std::next(back.comments.begin())->second.parent, back.comments.begin()->first);
}

TEST(WriteRoundTrip, Equations) {
  auto d = readfix::read_body(
      R"(<w:p><w:r><w:t>Inline </w:t></w:r><m:oMath><m:f><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den></m:f><m:sSup><m:e><m:r><m:t>x</m:t></m:r></m:e><m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup></m:oMath></w:p>)"
      R"(<w:p><m:oMathPara><m:oMathParaPr><m:jc m:val="left"/></m:oMathParaPr><m:oMath><m:rad><m:radPr><m:degHide m:val="1"/></m:radPr><m:deg/><m:e><m:r><m:t>y</m:t></m:r></m:e></m:rad><m:d><m:e><m:r><m:t>z</m:t></m:r></m:e></m:d></m:oMath></m:oMathPara></w:p>)");
  expect_round_trip(d, "equations");
}

TEST(WriteRoundTrip, SectionsHeadersAndFooters) {
  const std::string hdr = readfix::wrap("w:hdr", R"(<w:p><w:r><w:t>Header text</w:t></w:r></w:p>)");
  const std::string ftr = readfix::wrap("w:ftr", R"(<w:p><w:r><w:t>Footer text</w:t></w:r></w:p>)");
  auto d = readfix::read_body(
      R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rId1"/><w:type w:val="nextPage"/><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/><w:cols w:space="708" w:num="2"/><w:bidi/></w:sectPr></w:pPr><w:r><w:t>first section</w:t></w:r></w:p>)"
      R"(<w:p><w:r><w:t>second</w:t></w:r></w:p><w:sectPr><w:footerReference w:type="default" r:id="rId2"/><w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/><w:pgMar w:top="720" w:right="720" w:bottom="720" w:left="720" w:header="360" w:footer="360" w:gutter="0"/><w:pgNumType w:fmt="lowerRoman" w:start="3"/><w:titlePg/></w:sectPr>)",
      {{"word/header1.xml", "header", hdr}, {"word/footer1.xml", "footer", ftr}});
  expect_round_trip(d, "sections");
}

// ---- Real-program fixtures ----

TEST(WriteRoundTrip, FixturesFromOtherPrograms) {
  for (const char* name : {"pandoc-bilingual.docx", "libreoffice-report.docx"}) {
    doc::Document first = readfix::read_ok(fixture(name));
    expect_round_trip(first, name);
    // FOLIMO_KEEP_DOCX names a folder to keep the rewritten files in, for checks with other programs.
    if (const char* keep = std::getenv("FOLIMO_KEEP_DOCX")) {
      std::ofstream out(std::filesystem::path(keep) / (std::string("rewritten-") + name), std::ios::binary);
      out << docx::write::write_as(first, Flavor::Document).value_or("");
    }
  }
}

// ---- Documents built from the model ----

namespace {

doc::Paragraph text_para(std::string_view text) { return doc::Paragraph::with_text(text, {}); }

void add_object(doc::Paragraph& p, doc::InlineObject o) {
  ASSERT_TRUE(p.insert_object(p.text.size(), std::move(o), {}));
}

}  // namespace

TEST(WriteModel, NoteReferencedOnlyFromACommentIsWritten) {
  doc::Document d = doc::Document::from_text("body");
  uint32_t note = d.add_part(doc::PartKind::footnote, {doc::para_block(text_para("the note"))});
  doc::Paragraph cp = text_para("see ");
  add_object(cp, doc::InlineObject{doc::obj::NoteRef{doc::NoteKind::footnote, note, ""}});
  doc::Comment c;
  c.author = "Ann";
  c.part = d.add_part(doc::PartKind::comment, {doc::para_block(cp)});
  d.comments[0] = c;
  auto p = parts_of(d);
  EXPECT_NE(part(p, "word/footnotes.xml").find("the note"), std::string::npos);
  EXPECT_NE(part(p, "word/comments.xml").find(R"(<w:footnoteReference w:id="1"/>)"), std::string::npos);
  doc::Document back = reread(d);
  bool found = false;
  for (const auto& [n, prt] : back.parts)
    if (prt.kind == doc::PartKind::footnote && !prt.blocks.empty() && prt.blocks[0]->para() &&
        prt.blocks[0]->para()->text.find("the note") != std::string::npos)
      found = true;
  EXPECT_TRUE(found);
}

TEST(WriteModel, DropCapSplitKeepsTheCommentParagraphId) {
  doc::Document d = doc::Document::from_text("x");
  doc::Paragraph p = text_para("Once");
  p.props.dropCap = 3;
  doc::Comment c;
  c.author = "Ann";
  c.part = d.add_part(doc::PartKind::comment, {doc::para_block(p)});
  d.comments[0] = c;
  std::string comments = part(parts_of(d), "word/comments.xml");
  EXPECT_NE(comments.find(R"(<w:framePr w:dropCap="drop" w:lines="3")"), std::string::npos) << comments;
  EXPECT_NE(comments.find(R"(<w:p w14:paraId="10000001" w14:textId="77777777"><w:r><w:t xml:space="preserve">nce<)"),
            std::string::npos)
      << comments;
}

TEST(WriteModel, PersonalInformationRemoved) {
  auto d = readfix::read_body(
      R"(<w:p><w:ins w:id="1" w:author="Ann" w:date="2024-01-01T00:00:00Z"><w:r><w:t>x</w:t></w:r></w:ins><w:permStart w:id="3" w:ed="ann@example.org"/><w:r><w:t>y</w:t></w:r><w:permEnd w:id="3"/></w:p>)");
  d.settings.removePersonalInfo = true;
  d.settings.removeDateTime = true;
  d.core.creator = "Ann";
  std::string main;
  auto p = parts_of(d);
  main = part(p, "word/document.xml");
  EXPECT_NE(main.find(R"(<w:ins w:id="1" w:author="Author">)"), std::string::npos) << main;
  EXPECT_EQ(main.find("ann@example.org"), std::string::npos) << main;
  EXPECT_EQ(part(p, "docProps/core.xml").find("Ann"), std::string::npos);
}

TEST(WriteModel, WatermarkGoesIntoAMadeUpHeader) {
  doc::Document d = doc::Document::from_text("x");
  d.settings.watermark = doc::Watermark{"DRAFT", "Arial", doc::Rgb{192, 192, 192}, true, true};
  auto p = parts_of(d);
  std::string hdr = part(p, "word/header1.xml");
  EXPECT_NE(hdr.find("PowerPlusWaterMarkObject1"), std::string::npos) << hdr;
  EXPECT_NE(hdr.find("width:500.5pt;height:182.0pt;rotation:315;"), std::string::npos) << hdr;
  EXPECT_NE(part(p, "word/document.xml").find(R"(<w:headerReference w:type="default" r:id="rId1"/>)"),
            std::string::npos);
}

// ---- Drawings ----

namespace {

const std::string kChartRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
const std::string kChartType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// A document holding `copies` copies of one chart kept from a source file.
doc::Document kept_charts(size_t copies) {
  doc::Document d = doc::Document::from_text("charts");
  std::string chart = R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"/>)";
  d.passthrough["word/charts/chart1.xml"] = std::make_shared<const doc::Bytes>(chart.begin(), chart.end());
  std::string manifest = "P\tword/charts/chart1.xml\t" + kChartType + "\n";
  d.passthrough["folimo:embedded.parts"] = std::make_shared<const doc::Bytes>(manifest.begin(), manifest.end());
  doc::Embedded e;
  e.xml =
      R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart r:id="rId7"/></a:graphicData></a:graphic>)";
  e.refs.push_back({"rId7", kChartRel, "word/charts/chart1.xml", false});
  doc::Graphic g;
  g.kind = doc::GraphicKind::chart;
  g.w = 300;
  g.h = 200;
  g.source = base::Shared<doc::Embedded>(e);
  doc::obj::Graphic o;
  o.w = 300;
  o.h = 200;
  o.graphic = base::Shared<doc::Graphic>(g);
  doc::Paragraph p = text_para("");
  for (size_t i = 0; i < copies; ++i) add_object(p, doc::InlineObject{o});
  d.body.insert(d.body.begin(), doc::para_block(std::move(p)));
  return d;
}

}  // namespace

TEST(WriteDrawing, ShapesWithTextBoxes) {
  doc::Document d = doc::Document::from_text("x");
  uint32_t box = d.add_part(doc::PartKind::textBox, {doc::para_block(text_para("inside the box"))});
  doc::obj::Shape s;
  s.kind = doc::ShapeKind::textBox;
  s.w = 72;
  s.h = 36;
  s.fill = doc::Rgb{255, 0, 0};
  s.stroke = doc::Rgb{0, 0, 255};
  s.stroke_width = 1;
  s.story = box;
  doc::obj::Shape line;
  line.kind = doc::ShapeKind::line;
  line.fill = doc::Rgb{1, 1, 1};
  line.stroke_width = 250;
  line.stroke = doc::Rgb{0, 0, 0};
  doc::Paragraph p = text_para("");
  add_object(p, doc::InlineObject{s});
  add_object(p, doc::InlineObject{line});
  d.body.insert(d.body.begin(), doc::para_block(std::move(p)));
  std::string main = part(parts_of(d), "word/document.xml");
  EXPECT_NE(
      main.find(
          R"(<wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="457200"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:ln w="12700"><a:solidFill><a:srgbClr val="0000FF"/></a:solidFill></a:ln></wps:spPr><wps:txbx><w:txbxContent><w:p><w:r><w:t xml:space="preserve">inside the box</w:t>)"),
      std::string::npos)
      << main;
  EXPECT_NE(main.find(R"(<a:prstGeom prst="line"><a:avLst/></a:prstGeom><a:noFill/><a:ln w="1270000">)"),
            std::string::npos);
}

TEST(WriteDrawing, TextBoxDeepInTablesKeepsItsContent) {
  doc::Document d = doc::Document::from_text("x");
  uint32_t box = d.add_part(doc::PartKind::textBox, {doc::para_block(text_para("deep box"))});
  doc::obj::Shape s;
  s.kind = doc::ShapeKind::textBox;
  s.story = box;
  doc::Paragraph inner = text_para("");
  add_object(inner, doc::InlineObject{s});
  doc::Blocks blocks{doc::para_block(std::move(inner))};
  for (int level = 0; level < 24; ++level) {
    doc::Table t = doc::Table::make(1, 1, 100);
    t.rows[0].cells[0].blocks = blocks;
    blocks = {doc::BlockRef(doc::Block{std::move(t)})};
  }
  d.body.insert(d.body.begin(), blocks[0]);
  EXPECT_NE(part(parts_of(d), "word/document.xml").find("deep box"), std::string::npos);
}

TEST(WriteDrawing, GroupsAndCanvases) {
  doc::Document d = doc::Document::from_text("x");
  doc::obj::Shape r;
  r.w = 10;
  r.h = 10;
  doc::obj::Group g;
  g.w = g.ch_w = 144;
  g.h = g.ch_h = 72;
  g.children = {{0, 0, doc::InlineObject{r}}, {20, 5, doc::InlineObject{r}}};
  doc::obj::Group c = g;
  c.canvas = doc::CanvasStyle{};
  c.float_.rot = 30;
  doc::Paragraph p = text_para("");
  add_object(p, doc::InlineObject{g});
  add_object(p, doc::InlineObject{c});
  d.body.insert(d.body.begin(), doc::para_block(std::move(p)));
  std::string main = part(parts_of(d), "word/document.xml");
  EXPECT_NE(main.find(R"(<a:ext cx="1828800" cy="914400"/><a:chOff x="0" y="0"/><a:chExt cx="1828800" cy="914400"/>)"),
            std::string::npos)
      << main;
  EXPECT_NE(main.find(R"(<a:off x="254000" y="63500"/>)"), std::string::npos);
  EXPECT_NE(main.find(R"(<wpc:bg><a:noFill/></wpc:bg><wpc:whole><a:ln><a:noFill/></a:ln></wpc:whole>)"),
            std::string::npos);
  EXPECT_NE(main.find(R"(<a:ext uri="urn:folimo:canvas-xfrm"><a:xfrm rot="1800000"/>)"), std::string::npos);
}

TEST(WriteDrawing, KeptChartsCopyTheirParts) {
  doc::Document d = kept_charts(2);
  auto p = parts_of(d);
  EXPECT_NE(part(p, "word/charts/chart1.xml").find("chartSpace"), std::string::npos);
  EXPECT_NE(part(p, "word/charts/chart1_2.xml").find("chartSpace"), std::string::npos);
  std::string rels = part(p, "word/_rels/document.xml.rels");
  EXPECT_NE(rels.find(R"(Target="charts/chart1.xml")"), std::string::npos) << rels;
  EXPECT_NE(rels.find(R"(Target="charts/chart1_2.xml")"), std::string::npos) << rels;
  std::string ct = part(p, "[Content_Types].xml");
  EXPECT_NE(ct.find(R"(<Override PartName="/word/charts/chart1.xml" ContentType=")" + kChartType), std::string::npos);
  std::string main = part(p, "word/document.xml");
  EXPECT_NE(main.find(R"(name="Chart )"), std::string::npos) << main;
}

TEST(WriteDrawing, KeptMarkupWithAMissingPartIsLeftOutWithAWarning) {
  doc::Document d = kept_charts(1);
  d.passthrough.erase("word/charts/chart1.xml");
  std::vector<std::string> warnings;
  auto p = docx::write::write_parts(d, Flavor::Document, &warnings);
  ASSERT_TRUE(p);
  EXPECT_EQ(part(*p, "word/document.xml").find("c:chart"), std::string::npos);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "docx: an embedded object's parts are missing; it is left out");
}

// ---- A second reader ----

TEST(WriteSecondTool, PythonDocxReadsTheOutput) {
  namespace fs = std::filesystem;
  if (std::system("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-docx is missing";
  const fs::path script = fs::path(FOLIMO_TEST_DATA) / ".." / ".." / ".." / ".." / "scripts" / "check-docx-output";
  const std::string hdr = readfix::wrap("w:hdr", R"(<w:p><w:r><w:t>Header text</w:t></w:r></w:p>)");
  auto d = readfix::read_body(
      R"(<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:rPr><w:rtl/></w:rPr><w:t>مرحبا بالعالم</w:t></w:r></w:p>)"
      R"(<w:tbl><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr><w:p><w:r><w:t>merged cell</w:t></w:r></w:p></w:tc></w:tr>)"
      R"(<w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
      R"(<w:p><w:ins w:id="1" w:author="Ann"><w:r><w:t>inserted words</w:t></w:r></w:ins></w:p>)"
      R"(<w:sectPr><w:headerReference w:type="default" r:id="rId1"/></w:sectPr>)",
      {{"word/header1.xml", "header", hdr}});
  auto bytes = docx::write::write_as(d, Flavor::Document);
  ASSERT_TRUE(bytes);
  const fs::path file = fs::temp_directory_path() / ("nuwrite-writer-" + std::to_string(::getpid()) + ".docx");
  {
    std::ofstream out(file, std::ios::binary);
    out << *bytes;
  }
  const std::string cmd = "/usr/bin/python3 '" + script.string() +
                          "' --expect 'merged cell' --expect 'Header text' --expect 'مرحبا' '" + file.string() +
                          "' >/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // FOLIMO_KEEP_DOCX names a folder to keep the file in, for the LibreOffice check of the same script.
  if (const char* keep = std::getenv("FOLIMO_KEEP_DOCX"))
    fs::copy_file(file, fs::path(keep) / "writer-sample.docx", fs::copy_options::overwrite_existing);
  fs::remove(file);
}

TEST(WriteModel, SettingsSourcesAndPropertiesComeBack) {
  doc::Document d = doc::Document::from_text("x");
  d.settings.trackChanges = true;
  d.settings.defaultTab = 42;
  d.settings.protection = "readOnly";
  d.settings.protectHash = {{"w:salt", "c2FsdA=="}, {"w:hashValue", "aGFzaA=="}};
  d.settings.attachedTemplate = "  C:\\Templates\\Report.dotx ";
  d.settings.zoom = doc::Zoom{900, doc::ZoomFit::textWidth};
  d.core.title = "Report";
  d.core.revision = 7;
  doc::Source s;
  s.tag = "Smi24";
  s.kind = "article";
  s.author = "Smith, John Paul; Doe";
  s.title = "On writing";
  s.year = "2024";
  s.doi = "10.1/x";
  d.sources.push_back(s);
  auto p = parts_of(d);
  std::string settings = part(p, "word/settings.xml");
  EXPECT_NE(settings.find(R"(<w:zoom w:val="textFit" w:percent="500"/>)"), std::string::npos) << settings;
  EXPECT_NE(settings.find(R"(w:hashValue="aGFzaA==" w:salt="c2FsdA==")"), std::string::npos) << settings;
  EXPECT_NE(part(p, "word/_rels/settings.xml.rels").find(R"(Target="C:\Templates\Report.dotx" TargetMode="External")"),
            std::string::npos);
  EXPECT_NE(
      part(p, "customXml/item1.xml").find("<b:Last>Smith</b:Last><b:First>John</b:First><b:Middle>Paul</b:Middle>"),
      std::string::npos);
  doc::Document back = reread(d);
  EXPECT_TRUE(back.settings.trackChanges);
  EXPECT_EQ(back.settings.defaultTab, 42);
  EXPECT_EQ(back.settings.protection, d.settings.protection);
  EXPECT_EQ(back.core.title, "Report");
  EXPECT_EQ(back.core.revision, 7u);
  ASSERT_EQ(back.sources.size(), 1u);
  EXPECT_EQ(back.sources[0].kind, "article");
  EXPECT_EQ(back.sources[0].title, "On writing");
}

TEST(WriteRoundTrip, DeletedParagraphStaysTracked) {
  auto d = readfix::read_body(
      R"(<w:p><w:pPr><w:rPr><w:del w:id="1" w:author="Ann"/></w:rPr></w:pPr><w:del w:id="2" w:author="Ann"><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>)"
      R"(<w:p><w:r><w:t>stays</w:t></w:r></w:p>)");
  ASSERT_EQ(d.body.size(), 2u);
  expect_round_trip(d, "deleted paragraph");
  EXPECT_NE(
      part(parts_of(d), "word/document.xml").find(R"(<w:pPr><w:rPr><w:del w:id="1" w:author="Ann"/></w:rPr></w:pPr>)"),
      std::string::npos);
}

TEST(WriteModel, TableOfContentsIsWrappedAndItsFieldSpread) {
  doc::Document d;
  doc::Paragraph head = text_para("Contents");
  add_object(head, doc::InlineObject{doc::obj::Field{"TOC \\o \"1-3\"", "", false, true, false, ""}});
  doc::Paragraph e1 = text_para("Intro\t1");
  e1.props.style = "TOC1";
  doc::Paragraph e2 = text_para("Method\t2");
  e2.props.style = "TOC1";
  d.body = {doc::para_block(head), doc::para_block(e1), doc::para_block(e2), doc::para_block(text_para("body"))};
  std::string main = part(parts_of(d), "word/document.xml");
  size_t wrap = main.find(R"(<w:docPartGallery w:val="Table of Contents"/>)");
  size_t begin = main.find(R"(<w:fldChar w:fldCharType="begin" w:dirty="true"/>)");
  size_t intro = main.find("Intro");
  size_t end = main.find(R"(<w:fldChar w:fldCharType="end"/>)");
  size_t method = main.find("Method");
  size_t close = main.find("</w:sdtContent></w:sdt>");
  ASSERT_NE(wrap, std::string::npos) << main;
  EXPECT_LT(wrap, begin);
  EXPECT_LT(begin, intro);
  EXPECT_LT(method, end);
  EXPECT_LT(end, close);
  EXPECT_LT(close, main.find(">body<"));
}

TEST(WriteRoundTrip, KeptSettingsAndCustomXmlSurvive) {
  const std::string settings = readfix::wrap(
      "w:settings",
      R"(<w:zoom w:percent="120"/><w:proofState w:spelling="clean"/><w:defaultTabStop w:val="708"/><w:rsids><w:rsidRoot w:val="00A1B2C3"/></w:rsids>)");
  const std::string item = R"(<?xml version="1.0" encoding="UTF-8"?><root xmlns="urn:example">kept data</root>)";
  auto d = readfix::read_body(R"(<w:p><w:r><w:t>x</w:t></w:r></w:p>)",
                              {{"word/settings.xml", "settings", settings},
                               {"customXml/item2.xml", "customXml", item, "", "../customXml/item2.xml"}});
  auto p = parts_of(d);
  std::string out = part(p, "word/settings.xml");
  EXPECT_NE(out.find(R"(<w:rsids><w:rsidRoot w:val="00A1B2C3"/></w:rsids>)"), std::string::npos) << out;
  EXPECT_NE(out.find(R"(<w:proofState w:spelling="clean"/>)"), std::string::npos);
  EXPECT_NE(out.find(R"(<w:zoom w:percent="120"/>)"), std::string::npos);
  bool kept = false;
  for (const auto& [name, bytes] : p)
    if (bytes.find("kept data") != std::string::npos) kept = name.starts_with("customXml/");
  EXPECT_TRUE(kept);
  expect_round_trip(d, "kept parts");
}
