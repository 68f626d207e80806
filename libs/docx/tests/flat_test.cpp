#include <gtest/gtest.h>

#include <string>

#include "docx/flat.h"
#include "docx/xml.h"

using namespace folimo::docx;
using flat::XmlKind;

namespace {
const std::string kPkg = std::string(xml::ns::kFlatOpc);

std::string pkg(const std::string& body, const std::string& prefix = "pkg") {
  return "<?xml version=\"1.0\"?><" + prefix + ":package xmlns:" + prefix + "=\"" + kPkg + "\">" + body + "</" +
         prefix + ":package>";
}

std::string error_of(const std::string& s) {
  auto r = flat::read_parts(s);
  return r ? "ok" : r.error().message();
}
}  // namespace

TEST(FlatSniff, TellsFormsApart) {
  EXPECT_EQ(flat::sniff_xml(pkg("")), XmlKind::FlatOpc);
  EXPECT_EQ(flat::sniff_xml("<!-- c --><w:wordDocument xmlns:w=\"" + std::string(xml::ns::kWordMl2003) + "\">"),
            XmlKind::WordMl2003);
  EXPECT_EQ(flat::sniff_xml("<package xmlns=\"urn:other\"/>"), std::nullopt);
  EXPECT_EQ(flat::sniff_xml("<w:document xmlns:w=\"" + std::string(xml::ns::kW) + "\"/>"), std::nullopt);
  EXPECT_EQ(flat::sniff_xml("not xml"), std::nullopt);
  EXPECT_EQ(flat::sniff_xml(""), std::nullopt);
  // A truncated file sniffs by its first complete start tag.
  std::string head = "<w:wordDocument xmlns:w=\"" + std::string(xml::ns::kWordMl2003) + "\"><w:body><w:p>unfinish";
  EXPECT_EQ(flat::sniff_xml(head), XmlKind::WordMl2003);
  std::string comments;
  for (int i = 0; i < 10000; ++i) comments += "<!--x-->";
  EXPECT_EQ(flat::sniff_xml(comments + pkg("")), std::nullopt);
}

TEST(FlatRead, PartsBodiesAndContentTypes) {
  std::string body =
      "<pkg:part pkg:name=\"/word/document.xml\" pkg:contentType=\"application/main+xml\" xmlns:w=\"" +
      std::string(xml::ns::kW) +
      "\"><pkg:xmlData><!-- lead --><?pi x?>\n <w:document><w:body/></w:document></pkg:xmlData></pkg:part>"
      "<pkg:part pkg:name=\"word/document.xml\" pkg:contentType=\"dup\"><pkg:binaryData>eA==</pkg:binaryData>"
      "</pkg:part>"
      "<pkg:part pkg:name=\"/media/a.bin\" pkg:contentType=\"image/x\"><pkg:binaryData>aGVs\n bG8\t&#x3D;"
      "</pkg:binaryData></pkg:part>"
      "<pkg:part pkg:name=\"/none.xml\"/>"
      "<pkg:part pkg:name=\"/empty.xml\" pkg:contentType=\"ct&#10;x\"><pkg:xmlData/></pkg:part>"
      "<pkg:part pkg:name=\"\" pkg:contentType=\"x\"><pkg:binaryData>eA</pkg:binaryData></pkg:part>";
  auto r = flat::read_parts(pkg(body) + "<<garbage after the root");
  ASSERT_TRUE(r.has_value()) << r.error().message();
  const auto& m = r->parts();
  EXPECT_EQ(m.size(), 4u);
  EXPECT_EQ(m.at("word/document.xml"),
            "<w:document xmlns:w=\"" + std::string(xml::ns::kW) + "\"><w:body/></w:document>");
  EXPECT_EQ(m.at("media/a.bin"), "hello");
  EXPECT_EQ(m.at("empty.xml"), "");
  EXPECT_FALSE(m.contains("none.xml"));
  EXPECT_EQ(m.at("[Content_Types].xml"),
            std::string(xml::kDecl) + "\n<Types xmlns=\"" + std::string(xml::ns::kCt) +
                "\"><Override PartName=\"/word/document.xml\" ContentType=\"application/main+xml\"/>"
                "<Override PartName=\"/media/a.bin\" ContentType=\"image/x\"/></Types>");
}

TEST(FlatRead, DeclarationsCopiedOntoInlineRoots) {
  std::string body =
      "<p:part p:name=\"/a.xml\" xmlns:r=\"urn:r\" xmlns:w=\"urn:outer\"><p:xmlData>"
      "<w:x xmlns:w=\"urn:own\" r:id=\"1\"/></p:xmlData></p:part>";
  auto r = flat::read_parts("<p:package xmlns:p=\"" + kPkg + "\" xmlns:d=\"urn:d\">" + body + "</p:package>");
  ASSERT_TRUE(r.has_value()) << r.error().message();
  EXPECT_EQ(r->parts().at("a.xml"),
            "<w:x xmlns:r=\"urn:r\" xmlns:d=\"urn:d\" xmlns:p=\"" + kPkg + "\" xmlns:w=\"urn:own\" r:id=\"1\"/>");
}

TEST(FlatRead, Failures) {
  EXPECT_EQ(error_of("<package xmlns=\"urn:x\"/>"),
            "not a Word document: the root element isn't a Flat OPC pkg:package");
  EXPECT_EQ(error_of(pkg("")), "not a Word document: the Flat OPC package has no parts");
  EXPECT_EQ(error_of(pkg("<pkg:part pkg:name=\"/a\"><pkg:binaryData>e!==</pkg:binaryData></pkg:part>")),
            "malformed XML: part /a has invalid base64 data");
  EXPECT_EQ(error_of(pkg("<pkg:part pkg:name=\"/a\"><pkg:binaryData>eB==</pkg:binaryData></pkg:part>")),
            "malformed XML: part /a has invalid base64 data");  // stray bits
  EXPECT_EQ(error_of(pkg("<pkg:part pkg:name=\"/a\"><pkg:binaryData>e&amp;</pkg:binaryData></pkg:part>")),
            "malformed XML: part /a has invalid base64 data");
  std::string deep;
  for (int i = 0; i < 258; ++i) deep += "<d>";
  EXPECT_EQ(error_of(pkg("<pkg:part pkg:name=\"/a\"><pkg:xmlData>" + deep)), "limit exceeded: XML nesting too deep");
  std::string many;
  for (int i = 0; i < 20001; ++i) many += "<x/>";
  EXPECT_EQ(error_of(pkg(many)), "limit exceeded: more than 20000 parts");
  EXPECT_TRUE(error_of(pkg("<pkg:part></pkg:partx>")).starts_with("malformed XML: "));
}

TEST(FlatRead, Utf16Input) {
  std::string u8 = pkg("<pkg:part pkg:name=\"/a\"><pkg:binaryData>eA==</pkg:binaryData></pkg:part>");
  std::string le = "\xFF\xFE";
  for (char c : u8) le += std::string{c, '\0'};
  le += 'Z';
  auto a = flat::read_parts(u8), b = flat::read_parts(le);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->parts(), b->parts());
}

TEST(FlatWrite, InlineAndBase64Parts) {
  std::vector<std::pair<std::string, std::string>> parts{
      {"[Content_Types].xml",
       "<Types xmlns=\"" + std::string(xml::ns::kCt) +
           "\"><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"application/doc+xml\"/></Types>"},
      {"word/document.xml", std::string(xml::kDecl) + "\n<w:document a=\"&amp;\"/>"},
      {"dtd.xml", "<!DOCTYPE x><x/>"},
      {"decl-only.xml", "<?xml version=\"1.0\"?>"},
      {"b57.bin", std::string(57, 'a')},
      {"b58.bin", std::string(58, 'a')},
  };
  std::string out = flat::write_parts(parts);
  EXPECT_TRUE(
      out.starts_with(std::string(xml::kDecl) + "\n<?mso-application progid=\"Word.Document\"?>\n<pkg:package "));
  EXPECT_EQ(out.find("Content_Types"), std::string::npos);
  EXPECT_NE(out.find("<pkg:part pkg:name=\"/word/document.xml\" pkg:contentType=\"application/doc+xml\">"
                     "<pkg:xmlData><w:document a=\"&amp;\"/></pkg:xmlData></pkg:part>"),
            std::string::npos);
  EXPECT_NE(out.find("pkg:name=\"/dtd.xml\" pkg:contentType=\"application/xml\" pkg:compression=\"store\">"
                     "<pkg:binaryData>"),
            std::string::npos);
  std::string line76(76, 'Y');
  for (size_t i = 0; i < 76; i += 4) line76.replace(i, 4, "YWFh");
  EXPECT_NE(out.find("<pkg:binaryData>" + line76 + "</pkg:binaryData>"), std::string::npos);
  EXPECT_NE(out.find("<pkg:binaryData>" + line76 + "\nYQ==</pkg:binaryData>"), std::string::npos);

  // Reading back gives the same parts, inline XML without its declaration.
  auto back = flat::read_parts(out);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(back->parts().at("word/document.xml"), "<w:document a=\"&amp;\"/>");
  for (size_t i = 2; i < parts.size(); ++i) EXPECT_EQ(back->parts().at(parts[i].first), parts[i].second);
}
