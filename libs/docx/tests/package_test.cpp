#include <gtest/gtest.h>

#include <string>

#include "capture_log.h"
#include "docx/package.h"
#include "zip_fixture.h"

using namespace folimo::docx;
using namespace folimo::docx::package;

namespace {
// Captures the warnings logged while it lives.
Package open_ok(const std::string& z) {
  auto p = Package::open(z);
  EXPECT_TRUE(p.has_value()) << (p ? "" : p.error().message());
  return p ? *p : Package{};
}
}  // namespace

TEST(PackageOpen, ReadsPartsAndNames) {
  std::string z = zipfix::build({zipfix::stored("word/", ""), zipfix::deflated("/word/document.xml", "<w:document/>"),
                                 zipfix::stored("a\\", "")});
  Package p = open_ok(z);
  ASSERT_EQ(p.parts().size(), 1u);
  EXPECT_EQ(*p.get("/word/document.xml"), "<w:document/>");
  EXPECT_EQ(*p.get("WORD/Document.xml"), "<w:document/>");
  EXPECT_EQ(p.get("word/other.xml"), nullptr);
  EXPECT_TRUE(open_ok(zipfix::build({zipfix::stored("only/", "")})).parts().empty());
  // Names without the UTF-8 flag are code page 437.
  EXPECT_EQ(*open_ok(zipfix::build({zipfix::stored("caf\x82.xml", "e")})).get("caf\xC3\xA9.xml"), "e");
}

TEST(PackageOpen, RefusesAndSkips) {
  EXPECT_EQ(Package::open("not a zip at all").error().kind, DocxError::Kind::InvalidZip);
  Warnings w;
  auto bad_method = zipfix::stored("m.xml", "x");
  bad_method.method = 12;  // bzip2
  auto enc = zipfix::stored("e.xml", "x");
  enc.flags = 1;
  auto climbing = zipfix::stored("../../etc/passwd", "x");
  auto climbing2 = zipfix::stored("word\\..\\..\\x", "x");
  auto corrupt = zipfix::deflated("c.xml", "hello hello hello");
  corrupt.crc ^= 1;
  Package p = open_ok(zipfix::build({bad_method, enc, climbing, climbing2, corrupt, zipfix::stored("ok.xml", "y")}));
  ASSERT_EQ(p.parts().size(), 1u);
  EXPECT_EQ(*p.get("ok.xml"), "y");
  ASSERT_EQ(w.lines.size(), 5u);
  EXPECT_TRUE(w.lines[0].starts_with("docx: skipping unreadable zip entry 0: ")) << w.lines[0];
  EXPECT_TRUE(w.lines[4].starts_with("docx: zip entry c.xml unreadable: ")) << w.lines[4];
}

TEST(PackageOpen, Limits) {
  std::vector<zipfix::Entry> many;
  for (int i = 0; i < 20001; ++i) many.push_back(zipfix::stored("p" + std::to_string(i), ""));
  EXPECT_EQ(Package::open(zipfix::build(many)).error().message(), "limit exceeded: 20001 zip entries");
  many.pop_back();
  EXPECT_EQ(open_ok(zipfix::build(many)).parts().size(), 20000u);

  auto big = zipfix::stored("big.bin", "x");
  big.size = 268435457;
  EXPECT_EQ(Package::open(zipfix::build({big})).error().message(),
            "limit exceeded: part big.bin declares 268435457 bytes");
}

TEST(PackageOpen, ZipBombStopsAtItsAllowance) {
  // Declares 10 bytes, inflates to 300 MiB.
  zipfix::Entry bomb{"bomb.xml", zipfix::deflate_raw("", 300u << 20), 8, 10, 0, 0};
  EXPECT_EQ(Package::open(zipfix::build({bomb})).error().message(),
            "limit exceeded: part bomb.xml decompresses past the size limit");
  // Honest parts whose total passes 512 MiB: the part that passes it fails.
  EXPECT_EQ(Package::open(zipfix::build({zipfix::zeros("a.bin", 200u << 20), zipfix::zeros("b.bin", 250u << 20),
                                         zipfix::zeros("c.bin", 100u << 20)}))
                .error()
                .message(),
            "limit exceeded: part c.bin decompresses past the size limit");
}

TEST(PackageRels, ResolveAndRead) {
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"r1\" Type=\"t/image\" Target=\"../media/a.png\"/>"
      "<Relationship Id=\"r2\" Type=\"t/image\" Target=\"/word/media/a.png\"/>"
      "<Relationship Id=\"r3\" Type=\"t/image\" Target=\"media/a.png#x\"/>"
      "<Relationship Id=\"r4\" Type=\"t/hyperlink\" Target=\"http://x/y#z\" TargetMode=\"EXTERNAL\"/>"
      "<Relationship Type=\"t\" Target=\"a\"/><Relationship Id=\"r5\" Type=\"t\"/>"
      "<Relationship Id=\"r6\" Target=\"./b/../c.xml\"/></Relationships>";
  Package p(Package::Map{{"word/_rels/document.xml.rels", rels}, {"_rels/.rels", "<broken"}});
  Rels r = p.rels("word/document.xml");
  ASSERT_EQ(r.list.size(), 5u);
  EXPECT_EQ(r.list[0].target, "media/a.png");
  EXPECT_EQ(r.list[1].target, "word/media/a.png");
  EXPECT_EQ(r.list[2].target, "word/media/a.png");
  EXPECT_EQ(r.list[3].target, "http://x/y#z");
  EXPECT_TRUE(r.list[3].external);
  EXPECT_EQ(r.list[4].rel_type, "");
  EXPECT_EQ(r.list[4].target, "word/c.xml");
  EXPECT_EQ(r.by_id("r2"), &r.list[1]);
  Warnings w;
  EXPECT_TRUE(p.rels("").list.empty());
  ASSERT_EQ(w.lines.size(), 1u);
  EXPECT_TRUE(w.lines[0].starts_with("docx: ignoring unreadable relationships _rels/.rels: malformed XML: "));
  EXPECT_EQ(rels_name(""), "_rels/.rels");
  EXPECT_EQ(rels_name("/word/document.xml"), "word/_rels/document.xml.rels");
}

TEST(PackageRels, RelativeAndTypes) {
  EXPECT_EQ(relative("word/document.xml", "word/media/image1.png"), "media/image1.png");
  EXPECT_EQ(relative("word/document.xml", "customXml/item1.xml"), "../customXml/item1.xml");
  EXPECT_EQ(relative("word/document.xml", "word/styles.xml"), "styles.xml");
  EXPECT_EQ(relative("word/document.xml", "word/a:b.xml"), "./a:b.xml");
  EXPECT_TRUE(rel_is("http://purl.oclc.org/ooxml/officeDocument/relationships/styles",
                     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"));
  EXPECT_FALSE(rel_is("x/styles", "x/numbering"));
}

TEST(PackageContentTypes, ReadAndLookUp) {
  Package p(Package::Map{{"[Content_Types].xml",
                          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                          "<Default Extension=\"PNG\" ContentType=\"image/png\"/>"
                          "<Default Extension=\"png\" ContentType=\"second\"/>"
                          "<Override PartName=\"/Word/Document.xml\" ContentType=\"main\"/>"
                          "<Override ContentType=\"no-key\"/></Types>"}});
  ContentTypes ct = ContentTypes::read(p);
  EXPECT_EQ(ct.of("word/media/IMAGE1.PNG"), "image/png");
  EXPECT_EQ(ct.of("/word/document.xml"), "main");
  EXPECT_EQ(ct.of("word/x.png/y"), std::nullopt);
  EXPECT_EQ(ct.of("word/noext"), std::nullopt);
  EXPECT_EQ(ct.defaults.size(), 1u);
}

TEST(PackageZip, WriteAndReadBack) {
  std::vector<std::pair<std::string, std::string>> parts{
      {"[Content_Types].xml", "<Types/>"}, {"word/document.xml", std::string(10000, 'a')}, {"media/p.PNG", "png"}};
  auto z = zip_entries(parts);
  ASSERT_TRUE(z.has_value());
  Package p = open_ok(*z);
  EXPECT_EQ(p.parts().size(), 3u);
  EXPECT_EQ(*p.get("word/document.xml"), std::string(10000, 'a'));
  EXPECT_LT(z->size(), 2000u);  // deflated
  parts.push_back({"word/document.xml", "again"});
  EXPECT_EQ(zip_entries(parts).error().kind, DocxError::Kind::InvalidZip);
}

TEST(PackageManifest, RoundTripAndRules) {
  EmbeddedManifest m;
  m.parts["word/fontTable.xml"] = {
      "application/x", {{"rId1", "t/font", "word/fonts/f.odttf", false}, {"rId2", "t/link", "http://x", true}}};
  m.parts["z.bin"] = {"application/y", {}};
  EXPECT_EQ(EmbeddedManifest::parse(m.to_bytes()), m);
  EmbeddedManifest n = m;
  n.parts["z.bin"].rels.push_back({"rId3", "", "t", false});
  EXPECT_EQ(n.to_bytes(), m.to_bytes());
  EmbeddedManifest q = EmbeddedManifest::parse("R\ta\tr1\tt\tx\tE\r\nP\ta\tct\nP\ta\tother\nR\ta\tr1\tt\ty\tQ\n");
  ASSERT_EQ(q.parts.size(), 1u);
  EXPECT_EQ(q.parts["a"].content_type, "ct");
  ASSERT_EQ(q.parts["a"].rels.size(), 1u);
  EXPECT_EQ(q.parts["a"].rels[0].target, "y");
  EXPECT_FALSE(q.parts["a"].rels[0].external);
}
