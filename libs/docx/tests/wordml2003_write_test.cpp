#include <gtest/gtest.h>

#include <string>

#include "docx/base64.h"
#include "docx/part_rels.h"
#include "docx/wordml2003.h"
#include "docx/wordml2003_write.h"
#include "docx/xml.h"

using namespace folimo::docx;
using namespace folimo::docx::wordml2003_write;
using xml::El;

namespace {
std::string ns() {
  return " xmlns:w=\"" + std::string(xml::ns::kW) + "\" xmlns:r=\"" + std::string(xml::ns::kR) +
         "\" xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
         " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
         " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
         " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"";
}

std::string rel(const std::string& t) { return wordml2003::rel_type(t); }

// A package as the Word writer would make it, with the given body.
std::vector<std::pair<std::string, std::string>> package_with(const std::string& body, bool styles = true) {
  write::PartRels pkg, doc, foot, hdr;
  pkg.add(rel("officeDocument"), "word/document.xml", false);
  if (styles) doc.add(rel("styles"), "styles.xml", false);
  doc.add(rel("numbering"), "numbering.xml", false);
  doc.add(rel("footnotes"), "footnotes.xml", false);
  doc.add(rel("comments"), "comments.xml", false);
  doc.add(rel("image"), "media/image1.png", false);        // rId5 (rId4 without styles)
  doc.add(rel("hyperlink"), "http://example.com/", true);  // rId6
  doc.add(rel("header"), "header1.xml", false);            // rId7
  doc.add(rel("image"), "http://linked/p.png", true);      // rId8
  doc.add(rel("image"), "media/v.svg", false);             // rId9
  foot.add(rel("image"), "media/image1.png", false);
  std::vector<std::pair<std::string, std::string>> parts{
      {"_rels/.rels", pkg.xml()},
      {"word/_rels/document.xml.rels", doc.xml()},
      {"word/_rels/footnotes.xml.rels", foot.xml()},
      {"word/document.xml", "<w:document" + ns() + "><w:body>" + body + "</w:body></w:document>"},
      {"word/numbering.xml", "<w:numbering" + ns() +
                                 "><w:abstractNum w:abstractNumId=\"0\"><w:nsid w:val=\"AB\"/>"
                                 "<w:multiLevelType w:val=\"hybridMultilevel\"/><w:tmpl w:val=\"x\"/>"
                                 "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum>"
                                 "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num><w:num/></w:numbering>"},
      {"word/footnotes.xml",
       "<w:footnotes" + ns() +
           "><w:footnote w:type=\"separator\" w:id=\"-1\"/><w:footnote w:id=\"1\"><w:p><w:r>"
           "<w:t>note</w:t><w:commentReference w:id=\"0\"/></w:r></w:p></w:footnote></w:footnotes>"},
      {"word/comments.xml", "<w:comments" + ns() +
                                "><w:comment w:id=\"0\" w:author=\"Ann\" w:initials=\"A\"><w:p><w:r><w:t>c</w:t>"
                                "</w:r></w:p></w:comment></w:comments>"},
      {"word/header1.xml", "<w:hdr" + ns() + "><w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr>"},
      {"word/media/image1.png", "PNGDATA"},
      {"word/media/v.svg", "<svg/>"},
  };
  if (styles)
    parts.push_back(
        {"word/styles.xml",
         "<w:styles" + ns() +
             "><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:eastAsia=\"MS\" "
             "w:asciiTheme=\"minorHAnsi\"/><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
             "<w:spacing w:after=\"200\"/><w:jc w:val=\"left\"/></w:pPr></w:pPrDefault></w:docDefaults>"
             "<w:latentStyles/><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
             "<w:name w:val=\"Normal\"/><w:pPr><w:spacing w:after=\"0\"/></w:pPr><w:uiPriority w:val=\"1\"/>"
             "</w:style></w:styles>"});
  return parts;
}

El parse_out(const std::string& text) {
  auto r = xml::parse_ns(text, wordml2003::ns_table());
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  return r ? *r : El{};
}

El export_body(const std::string& body, bool styles = true, Core core = {}) {
  auto out = write_parts(package_with(body, styles), core);
  EXPECT_TRUE(out.has_value()) << (out ? "" : out.error().message());
  return out ? parse_out(*out) : El{};
}
}  // namespace

TEST(WordMl2003Write, HelpersAndTables) {
  EXPECT_EQ(rename("w:eastAsia"), "w:fareast");
  EXPECT_EQ(rename("w:hAnsi"), "w:h-ansi");
  EXPECT_EQ(rename("w:val"), "w:val");
  EXPECT_EQ(trim_num(72), "72");
  EXPECT_EQ(trim_num(1.5), "1.5");
  EXPECT_EQ(trim_num(0.004), "0");
  EXPECT_EQ(nfc(El("w:numFmt", {{"w:val", "upperRoman"}})).attr("w:val"), "1");
  EXPECT_EQ(nfc(El("w:numFmt", {{"w:val", "weird"}})).attr("w:val"), "0");
  EXPECT_EQ(nfc(El("w:numFmt")).attr("w:val"), "0");
  El b("w:b", {{"w:val", "true"}, {"w:rsidR", "00"}, {"w14:paraId", "1"}});
  EXPECT_EQ(attrs(b), (xml::Attrs{{"w:val", "on"}}));
  EXPECT_EQ(attrs(El("w:u", {{"w:val", "true"}})), (xml::Attrs{{"w:val", "true"}}));
  EXPECT_EQ(attrs(El("w:rFonts", {{"w:eastAsia", "x"}, {"w:asciiTheme", "t"}, {"plain", "p"}})),
            (xml::Attrs{{"w:fareast", "x"}}));
  EXPECT_EQ(attrs(El("v:shape", {{"style", "s"}, {"o:spt", "75"}, {"r:id", "x"}, {"xml:space", "preserve"}})),
            (xml::Attrs{{"style", "s"}, {"o:spt", "75"}, {"xml:space", "preserve"}}));
  El style("w:style", {{"w:type", "paragraph"}});
  El ppr("w:pPr");
  ppr.push(El("w:spacing", {{"w:after", "0"}}));
  style.push(El("w:name"));
  style.push(El("w:rPr"));
  fold(style, "w:pPr", {El("w:spacing", {{"w:after", "200"}}), El("w:jc")});
  auto kids = style.els();
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(kids[1]->name, "w:pPr");  // before w:rPr
  EXPECT_EQ(kids[1]->els().size(), 2u);
}

TEST(WordMl2003Write, DocumentStructure) {
  Core core;
  core.title = "  T  ";
  core.subject = "   ";
  core.revision = 0;
  core.created = "2024-01-01";
  El root = export_body(
      "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
      "<w:r><w:rPr><w:b w:val=\"1\"/><w:ins w:id=\"9\"/></w:rPr><w:t>a</w:t></w:r>"
      "<w:smartTag><w:r><w:t>lost</w:t></w:r></w:smartTag><w:sdt><w:sdtContent><w:r><w:t>kept</w:t></w:r>"
      "</w:sdtContent></w:sdt><w:ins w:id=\"5\" w:author=\"B\"><w:r><w:t>new</w:t></w:r></w:ins>"
      "<w:bookmarkStart w:id=\"7\" w:name=\"bm\"/><w:commentRangeStart w:id=\"0\"/><w:bookmarkEnd w:id=\"7\"/>"
      "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:commentRangeEnd w:id=\"0\"/>"
      "<w:r><w:commentReference w:id=\"0\"/></w:r>"
      "<w:hyperlink r:id=\"rId6\" w:anchor=\"x\" w:history=\"1\"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>"
      "<w:tbl><w:tblPr><w:tblLook w:val=\"04A0\" w:firstRow=\"1\"/></w:tblPr></w:tbl>"
      "<w:tbl><w:tblPr><w:tblLook w:firstRow=\"1\"/></w:tblPr></w:tbl>"
      "<w:sectPr><w:pgSz w:w=\"12240\"/><w:headerReference w:type=\"default\" r:id=\"rId7\"/></w:sectPr>",
      true, core);
  EXPECT_EQ(root.name, "w:wordDocument");
  auto top = root.els();
  ASSERT_EQ(top.size(), 6u);
  EXPECT_EQ(top[0]->name, "o:DocumentProperties");
  auto props = top[0]->els();
  ASSERT_EQ(props.size(), 2u);
  EXPECT_EQ(props[0]->name, "o:Title");
  EXPECT_EQ(props[0]->text(), "T");
  EXPECT_EQ(props[1]->name, "o:Created");
  EXPECT_EQ(top[1]->name, "w:fonts");
  EXPECT_EQ(top[1]->child("w:defaultFonts")->attrs, (xml::Attrs{{"w:ascii", "Arial"}, {"w:fareast", "MS"}}));
  EXPECT_EQ(top[2]->name, "w:lists");
  EXPECT_EQ(top[3]->name, "w:styles");
  EXPECT_EQ(top[4]->name, "w:docPr");
  const El* sect = top[5]->child("wx:sect");
  ASSERT_NE(sect, nullptr);
  const El* p = sect->child("w:p");
  EXPECT_EQ(p->deep_text(), "akeptnewnoteclink");
  EXPECT_EQ(p->find("w:listPr")->child_val("w:ilfo"), "1");
  EXPECT_EQ(p->find("w:b")->attr("w:val"), "on");
  auto anns = p->children_named("aml:annotation");
  std::vector<std::string> types, ids;
  for (const El* a : anns) {
    types.emplace_back(*a->attr("w:type"));
    ids.emplace_back(*a->attr("aml:id"));
  }
  EXPECT_EQ(types, (std::vector<std::string>{"Word.Insertion", "Word.Bookmark.Start", "Word.Comment.Start",
                                             "Word.Bookmark.End", "Word.Comment.End"}));
  EXPECT_EQ(ids, (std::vector<std::string>{"0", "1", "2", "1", "2"}));
  bool found_comment = false;
  for (const El* r : p->children_named("w:r"))
    if (const El* a = r->child("aml:annotation")) {
      EXPECT_EQ(a->attr("w:type"), "Word.Comment");
      EXPECT_EQ(a->attr("aml:id"), "2");
      EXPECT_EQ(a->attr("aml:author"), "Ann");
      EXPECT_EQ(a->deep_text(), "c");
      found_comment = true;
    }
  EXPECT_TRUE(found_comment);
  // The footnote stands in place; its comment reference is not expanded.
  const El* note = p->find("w:footnote");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->find("aml:annotation"), nullptr);
  const El* link = p->child("w:hlink");
  EXPECT_EQ(link->attrs, (xml::Attrs{{"w:dest", "http://example.com/"}, {"w:bookmark", "x"}}));
  auto tables = sect->children_named("w:tbl");
  EXPECT_EQ(tables[0]->find("w:tblLook")->attrs, (xml::Attrs{{"w:val", "04A0"}}));
  EXPECT_EQ(tables[1]->find("w:tblLook"), nullptr);
  const El* sp = sect->child("w:sectPr");
  auto sk = sp->els();
  ASSERT_EQ(sk.size(), 2u);
  EXPECT_EQ(sk[0]->name, "w:hdr");
  EXPECT_EQ(sk[0]->attr("w:type"), "odd");
  EXPECT_EQ(sk[0]->deep_text(), "head");
  // Styles: the default paragraph style takes the defaults it does not set.
  const El* normal = top[3]->child("w:style");
  EXPECT_EQ(normal->attr("w:default"), "on");
  EXPECT_EQ(normal->find("w:spacing")->attr("w:after"), "0");
  EXPECT_NE(normal->find("w:jc"), nullptr);
  EXPECT_NE(normal->find("w:sz"), nullptr);
  EXPECT_EQ(normal->find("w:rFonts"), nullptr);
  EXPECT_EQ(normal->find("w:uiPriority"), nullptr);
  const El* def = top[2]->child("w:listDef");
  EXPECT_EQ(def->child_val("w:lsid"), "AB");
  EXPECT_EQ(def->child_val("w:plt"), "HybridMultilevel");
  EXPECT_EQ(def->find("w:nfc")->attr("w:val"), "23");
  EXPECT_EQ(top[2]->children_named("w:list").size(), 1u);
}

TEST(WordMl2003Write, Pictures) {
  std::string drawing = [](std::string rid, std::string cx) {
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + cx +
           "\" cy=\"12700\"/><wp:docPr id=\"1\" descr=\"alt text\"/><a:graphic><a:graphicData><a:blip r:embed=\"" +
           rid + "\"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  }("rId5", "914400");
  std::string again = "<w:r><w:drawing><wp:extent cx=\"x\"/><a:blip r:embed=\"rId5\"/></w:drawing></w:r>";
  std::string huge = "<w:r><w:drawing><wp:extent cx=\"1e30\"/><a:blip r:embed=\"rId5\"/></w:drawing></w:r>";
  std::string linked = "<w:r><w:drawing><a:blip r:embed=\"rId8\"/></w:drawing></w:r>";
  std::string svg = "<w:r><w:drawing><a:blip r:embed=\"rId9\"/></w:drawing></w:r>";
  std::string vml = "<w:r><w:pict><v:shape><v:imagedata r:id=\"rId5\" src=\"old\"/></v:shape></w:pict></w:r>";
  El root = export_body("<w:p>" + drawing + again + huge + linked + svg + vml + "</w:p>");
  const El* p = root.find("w:p");
  auto picts = std::vector<const El*>{};
  for (const El* r : p->children_named("w:r"))
    if (const El* pc = r->child("w:pict")) picts.push_back(pc);
  ASSERT_EQ(picts.size(), 4u);
  auto bins = picts[0]->children_named("w:binData");
  ASSERT_EQ(bins.size(), 1u);
  EXPECT_EQ(bins[0]->attr("w:name"), "wordml://03000001.png");
  EXPECT_EQ(bins[0]->text(), base64::encode("PNGDATA"));
  const El* shape = picts[0]->child("v:shape");
  EXPECT_EQ(shape->attr("id"), "_x0000_i1025");
  EXPECT_EQ(shape->attr("style"), "width:72pt;height:1pt");
  EXPECT_EQ(shape->attr("alt"), "alt text");
  EXPECT_EQ(shape->child("v:imagedata")->attr("src"), "wordml://03000001.png");
  EXPECT_TRUE(picts[1]->children_named("w:binData").empty());
  EXPECT_EQ(picts[1]->child("v:shape")->attr("style"), "width:0pt;height:0pt");
  EXPECT_EQ(picts[2]->child("v:shape")->attr("style"), "width:31680pt;height:0pt");
  const El* img = picts[3]->find("v:imagedata");
  EXPECT_EQ(img->attrs, (xml::Attrs{{"src", "wordml://03000001.png"}}));
}

TEST(WordMl2003Write, WithoutStylesAndRoundTrip) {
  El root = export_body("<w:p><w:r><w:t>x</w:t></w:r></w:p>", false);
  EXPECT_EQ(root.child("w:fonts"), nullptr);
  EXPECT_TRUE(root.child("w:styles")->els().empty());
  EXPECT_NE(root.child("o:DocumentProperties"), nullptr);
  // What is exported imports again.
  auto out = write_parts(package_with("<w:p><w:r><w:t>round</w:t></w:r></w:p>"), Core{});
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(
      out->starts_with(std::string(xml::kDecl) + "\n<?mso-application progid=\"Word.Document\"?>\n<w:wordDocument "));
  auto back = wordml2003::convert(*out);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  auto doc = xml::parse_ns(back->at("word/document.xml"));
  EXPECT_EQ(doc->deep_text(), "round");
  // A main part that does not parse fails the export.
  auto parts = package_with("");
  for (auto& [n, b] : parts)
    if (n == "word/document.xml") b = "<w:document";
  EXPECT_EQ(write_parts(parts, Core{}).error().kind, DocxError::Kind::MalformedXml);
}
