#include <gtest/gtest.h>

#include <string>

#include "docx/base64.h"
#include "docx/log.h"
#include "docx/package.h"
#include "docx/wordml2003.h"
#include "docx/xml.h"

using namespace folimo::docx;
using xml::El;

namespace {
const std::string kHead = "<?xml version=\"1.0\"?><w:wordDocument xmlns:w=\"" + std::string(xml::ns::kWordMl2003) +
                          "\" xmlns:wx=\"" + std::string(xml::ns::kAuxHint) + "\" xmlns:aml=\"" +
                          std::string(xml::ns::kAml) + "\" xmlns:o=\"" + std::string(xml::ns::kOffice) +
                          "\" xmlns:v=\"" + std::string(xml::ns::kVml) + "\" xmlns:st=\"urn:smarttags\">";

package::Package convert_ok(const std::string& inner) {
  auto r = wordml2003::convert(kHead + inner + "</w:wordDocument>");
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  return package::Package(r ? *r : package::Package::Map{});
}

El part(const package::Package& p, const std::string& name) {
  auto r = p.xml(name);
  EXPECT_TRUE(r && r->has_value()) << name << (r && !*r ? (*r).error().message() : "")
                                   << (p.get(name) ? *p.get(name) : "");
  return r && *r ? **r : El{};
}

El body_of(const package::Package& p) { return *part(p, "word/document.xml").child("w:body"); }

std::string png() { return std::string("\x89PNG\r\n\x1a\n", 8) + "data"; }
std::string gif() { return "GIF89a-data"; }

struct Warnings {
  std::vector<std::string> lines;
  log::Sink old;
  Warnings() {
    old = log::set_sink([this](std::string_view, std::string_view m) { lines.emplace_back(m); });
  }
  ~Warnings() { log::set_sink(old); }
};
}  // namespace

TEST(WordMl2003, NamesAndAttributes) {
  EXPECT_EQ(wordml2003::rename("w:h-ansi"), "w:hAnsi");
  EXPECT_EQ(wordml2003::rename("w:vmerge"), "w:vMerge");
  EXPECT_EQ(wordml2003::rename("w:fareast"), "w:eastAsia");
  EXPECT_EQ(wordml2003::rename("w:a--b-"), "w:aB");
  EXPECT_EQ(wordml2003::rename("v:h-x"), "v:h-x");
  EXPECT_EQ(wordml2003::rename(""), "");
  EXPECT_TRUE(wordml2003::keep("xml:space"));
  EXPECT_TRUE(wordml2003::keep("plain"));
  EXPECT_FALSE(wordml2003::keep("wx:font"));
  EXPECT_FALSE(wordml2003::keep("?:tag"));
  EXPECT_EQ(wordml2003::nfc_format("23"), "bullet");
  EXPECT_EQ(wordml2003::nfc_format(" 4 "), "lowerLetter");
  EXPECT_EQ(wordml2003::nfc_format("+255"), "none");
  EXPECT_EQ(wordml2003::nfc_format("8"), "decimal");
  EXPECT_EQ(wordml2003::nfc_format("x"), "decimal");
  EXPECT_EQ(wordml2003::nfc_format(std::nullopt), "decimal");
}

TEST(WordMl2003, BodyNotesAnnotationsAndLinks) {
  auto p = convert_ok(
      "<w:body><wx:sect><w:p><w:r><w:rPr><w:rFonts w:fareast=\"A\" w:h-ansi=\"B\"/><wx:font wx:val=\"X\"/></w:rPr>"
      "<w:t>hi</w:t></w:r><st:tag><w:r><w:t>lost</w:t></w:r></st:tag>"
      "<w:footnote w:type=\"separator\"><w:p/></w:footnote>"
      "<w:r><w:footnote><w:p><w:r><w:t>n1</w:t></w:r></w:p></w:footnote></w:r>"
      "<w:r><w:endnote><w:p/></w:endnote></w:r><w:r><w:footnote><w:p/></w:footnote></w:r>"
      "<aml:annotation aml:id=\"12\" w:type=\"Word.Bookmark.Start\" w:name=\"intro\"/>"
      "<aml:annotation aml:id=\"x12\" w:type=\"Word.Bookmark.End\"/>"
      "<aml:annotation aml:id=\"3\" w:type=\"Word.Comment\" aml:author=\"Ann\" w:initials=\"A\">"
      "<aml:content><w:p><w:r><w:t>c</w:t></w:r></w:p></aml:content></aml:annotation>"
      "<aml:annotation aml:id=\"4\" w:type=\"Word.Insertion\" aml:author=\"B\" aml:createdate=\"2020\">"
      "<aml:content><w:r><w:t>ins</w:t></w:r></aml:content></aml:annotation>"
      "<aml:annotation w:type=\"Word.Other\"><aml:content><w:r><w:t>gone</w:t></w:r></aml:content></aml:annotation>"
      "<w:hlink w:dest=\"http://x/\" w:screenTip=\"tip\"><w:r><w:t>l1</w:t></w:r></w:hlink>"
      "<w:hlink w:dest=\"http://x/\"/><w:hlink w:dest=\"\" w:bookmark=\"b\"/>"
      "</w:p><w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr></wx:sect>"
      "<wx:sect><w:p/><w:sectPr><w:pgSz w:w=\"2\"/><w:hdr w:type=\"odd\"><w:p/></w:hdr>"
      "<w:ftr><w:p><w:hlink w:dest=\"http://f/\"/></w:p></w:ftr><w:hdr "
      "w:type=\"first\"/></w:sectPr></wx:sect></w:body>");
  El body = body_of(p);
  auto top = body.els();
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0]->name, "w:p");
  EXPECT_EQ(top[1]->name, "w:p");
  const El* sect = top[2];
  ASSERT_EQ(sect->name, "w:sectPr");
  auto sk = sect->els();
  ASSERT_EQ(sk.size(), 4u);
  EXPECT_EQ(sk[0]->name, "w:headerReference");
  EXPECT_EQ(sk[0]->attr("w:type"), "default");
  EXPECT_EQ(sk[1]->name, "w:footerReference");
  EXPECT_EQ(sk[2]->attr("w:type"), "first");
  EXPECT_EQ(sk[3]->attr("w:w"), "2");
  EXPECT_TRUE(p.get("word/header1.xml") && p.get("word/footer2.xml") && p.get("word/header3.xml"));
  EXPECT_EQ(p.rels("word/footer2.xml").list.at(0).target, "http://f/");

  const El& para = *top[0];
  EXPECT_EQ(para.deep_text(), "hiinsl1");  // the note text moved out
  const El* rfonts = para.find("w:rFonts");
  EXPECT_EQ(rfonts->attrs, (xml::Attrs{{"w:eastAsia", "A"}, {"w:hAnsi", "B"}}));
  EXPECT_EQ(para.find("wx:font"), nullptr);
  auto refs = para.find("w:footnoteReference");
  ASSERT_NE(refs, nullptr);
  EXPECT_EQ(refs->attr("w:id"), "1");
  EXPECT_EQ(para.find("w:endnoteReference")->attr("w:id"), "2");
  EXPECT_EQ(para.find("w:bookmarkStart")->attrs, (xml::Attrs{{"w:id", "12"}, {"w:name", "intro"}}));
  EXPECT_EQ(para.find("w:bookmarkEnd")->attr("w:id"), "0");
  EXPECT_EQ(para.find("w:commentReference")->attr("w:id"), "3");
  EXPECT_EQ(para.find("w:ins")->attrs, (xml::Attrs{{"w:id", "4"}, {"w:author", "B"}, {"w:date", "2020"}}));
  auto links = para.children_named("w:hyperlink");
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0]->attr("r:id"), links[1]->attr("r:id"));
  EXPECT_EQ(links[0]->attr("w:tooltip"), "tip");
  EXPECT_EQ(links[2]->attrs, (xml::Attrs{{"w:anchor", "b"}}));

  El foot = part(p, "word/footnotes.xml");
  auto notes = foot.children_named("w:footnote");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1]->attr("w:id"), "3");
  El com = part(p, "word/comments.xml");
  EXPECT_EQ(com.child("w:comment")->attrs, (xml::Attrs{{"w:id", "3"}, {"w:author", "Ann"}, {"w:initials", "A"}}));
  auto doc_rels = p.rels("word/document.xml");
  std::vector<std::string> targets;
  for (const auto& r : doc_rels.list) targets.push_back(r.target);
  for (auto t : {"word/header1.xml", "word/footer2.xml", "word/styles.xml", "word/footnotes.xml", "word/endnotes.xml",
                 "word/comments.xml", "http://x/"})
    EXPECT_NE(std::find(targets.begin(), targets.end(), t), targets.end()) << t;
  EXPECT_EQ(p.get("word/numbering.xml"), nullptr);
}

TEST(WordMl2003, StylesListsPropertiesAndContentTypes) {
  auto p = convert_ok(
      "<o:DocumentProperties><o:Title>  My title </o:Title><o:Created>2004-01-01T00:00:00Z</o:Created>"
      "<o:Subject>   </o:Subject></o:DocumentProperties>"
      "<w:fonts><w:defaultFonts w:ascii=\"A\" w:fareast=\"E\" w:h-ansi=\"H\" w:cs=\"C\"/></w:fonts>"
      "<w:lists><w:listDef w:listDefId=\"0\"><w:lsid w:val=\"12\"/><w:plt w:val=\"HybridMultilevel\"/>"
      "<w:lvl w:ilvl=\"0\"><w:nfc w:val=\"23\"/></w:lvl></w:listDef><w:listDef/>"
      "<w:list w:ilfo=\"1\"><w:ilst w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"/><w:other/></w:list>"
      "<w:list w:ilfo=\"2\"/></w:lists>"
      "<w:styles><w:style w:type=\"paragraph\" w:default=\"on\" w:styleId=\"N\"/>"
      "<w:style w:default=\"true\"/><w:latentStyles/></w:styles>"
      "<w:body><w:p><w:pPr><w:listPr><w:ilvl w:val=\"1\"/><w:ilfo "
      "w:val=\"1\"/><wx:t/></w:listPr></w:pPr></w:p></w:body>");
  El styles = part(p, "word/styles.xml");
  auto se = styles.els();
  ASSERT_EQ(se.size(), 3u);
  EXPECT_EQ(se[0]->find("w:rFonts")->attrs,
            (xml::Attrs{{"w:ascii", "A"}, {"w:eastAsia", "E"}, {"w:hAnsi", "H"}, {"w:cs", "C"}}));
  EXPECT_EQ(se[1]->attr("w:default"), "1");
  EXPECT_EQ(se[2]->attr("w:default"), "true");
  El num = part(p, "word/numbering.xml");
  auto ne = num.els();
  ASSERT_EQ(ne.size(), 2u);
  EXPECT_EQ(ne[0]->name, "w:abstractNum");
  EXPECT_EQ(ne[0]->child_val("w:nsid"), "12");
  EXPECT_EQ(ne[0]->child_val("w:multiLevelType"), "hybridMultilevel");
  EXPECT_EQ(ne[0]->find("w:numFmt")->attr("w:val"), "bullet");
  EXPECT_EQ(ne[1]->name, "w:num");
  EXPECT_EQ(ne[1]->els().size(), 2u);
  El body = body_of(p);
  const El* numpr = body.find("w:numPr");
  ASSERT_NE(numpr, nullptr);
  EXPECT_EQ(numpr->child_val("w:ilvl"), "1");
  EXPECT_EQ(numpr->child_val("w:numId"), "1");
  EXPECT_EQ(numpr->els().size(), 2u);

  El core = part(p, "docProps/core.xml");
  auto ce = core.els();
  ASSERT_EQ(ce.size(), 2u);
  EXPECT_EQ(ce[0]->name, "dc:title");
  EXPECT_EQ(ce[0]->text(), "My title");
  EXPECT_EQ(ce[1]->name, "dcterms:created");
  auto pr = p.rels("");
  ASSERT_EQ(pr.list.size(), 2u);
  EXPECT_EQ(pr.list[0].target, "word/document.xml");
  EXPECT_EQ(pr.list[1].target, "docProps/core.xml");
  auto ct = package::ContentTypes::read(p);
  EXPECT_EQ(ct.of("word/numbering.xml"), wordml2003::wml_type("numbering"));
  EXPECT_EQ(ct.of("docProps/core.xml"), "application/vnd.openxmlformats-package.core-properties+xml");
  EXPECT_EQ(ct.of("word/document.xml"), wordml2003::wml_type("document.main"));

  auto empty = convert_ok("<w:lists/><w:body/>");
  EXPECT_TRUE(part(empty, "word/numbering.xml").els().empty());
  EXPECT_TRUE(part(empty, "word/styles.xml").els().empty());
}

TEST(WordMl2003, Pictures) {
  std::string b64png = xml::esc(base64::encode(png()));
  std::string b64gif = base64::encode(gif());
  Warnings w;
  auto p =
      convert_ok("<w:body><w:p><w:r><w:pict><w:binData w:name=\"wordml://1.png\">" + b64gif.substr(0, 4) + "\n " +
                 b64gif.substr(4) + "</w:binData><v:shape><v:imagedata src=\"wordml://1.png\" r:id=\"old\" xmlns:r=\"" +
                 std::string(xml::ns::kR) +
                 "\"/></v:shape></w:pict></w:r>"
                 "<w:binData w:name=\"wordml://1.png\">" +
                 b64png +
                 "</w:binData>"
                 "<w:binData w:name=\"x.TIFF\">" +
                 base64::encode("raw") +
                 "</w:binData>"
                 "<w:binData w:name=\"noext\">" +
                 base64::encode("raw") +
                 "</w:binData>"
                 "<w:binData w:name=\"bad\">!!!!</w:binData><w:binData>" +
                 b64png +
                 "</w:binData>"
                 "<v:imagedata src=\"bad\"/></w:p>"
                 "<w:p><w:r><w:footnote><w:p><v:imagedata src=\"noext\"/></w:p></w:footnote></w:r></w:p></w:body>");
  EXPECT_EQ(*p.get("word/media/image1.gif"), gif());
  EXPECT_EQ(*p.get("word/media/image2.tiff"), "raw");
  EXPECT_EQ(*p.get("word/media/image3.bin"), "raw");
  EXPECT_EQ(w.lines, std::vector<std::string>{"wordml2003: skipping picture bad: invalid base64"});
  El body = body_of(p);
  const El* img = body.find("v:imagedata");
  EXPECT_EQ(img->attr("src"), "wordml://1.png");
  auto doc_rels = p.rels("word/document.xml");
  auto rel = doc_rels.by_id(std::string(*img->attr("r:id")));
  ASSERT_NE(rel, nullptr);
  EXPECT_EQ(rel->target, "word/media/image1.gif");
  EXPECT_EQ(img->children.size(), 0u);
  int rids = 0;
  for (const auto& a : img->attrs) rids += a.first == "r:id";
  EXPECT_EQ(rids, 1);
  // The unreadable picture keeps its src and gets no id.
  auto images = body.els()[0]->children_named("v:imagedata");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->attrs, (xml::Attrs{{"src", "bad"}}));
  // A picture used only in a footnote is related from the footnotes part.
  EXPECT_EQ(p.rels("word/footnotes.xml").list.at(0).target, "word/media/image3.bin");
  auto ct = package::ContentTypes::read(p);
  EXPECT_EQ(ct.defaults.at("tiff"), "application/octet-stream");
  EXPECT_EQ(ct.defaults.at("gif"), "image/gif");
}

TEST(WordMl2003, Failures) {
  auto r = wordml2003::convert("<w:document xmlns:w=\"" + std::string(xml::ns::kWordMl2003) + "\"/>");
  EXPECT_EQ(r.error().message(), "not a Word document: root element is w:document");
  EXPECT_EQ(wordml2003::convert("<a").error().kind, DocxError::Kind::MalformedXml);
  // Elements deeper than the limit are dropped, not refused.
  wordml2003::Conv cv;
  El t("w:t");
  t.push_text("deep");
  EXPECT_TRUE(cv.node(t, 0, 257).empty());
  EXPECT_EQ(cv.node(t, 0, 256).size(), 1u);
}
