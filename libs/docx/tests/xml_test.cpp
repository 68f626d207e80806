#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "docx/error.h"
#include "docx/units.h"
#include "docx/xml.h"

using namespace folimo::docx;
using xml::El;

namespace {
El parse_ok(std::string_view s) {
  auto r = xml::parse_ns(s);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  return r ? *r : El{};
}
std::string parse_err(std::string_view s) {
  auto r = xml::parse_ns(s);
  EXPECT_FALSE(r.has_value());
  return r ? "" : r.error().message();
}
const std::string kW = std::string(xml::ns::kW);
}  // namespace

TEST(DocxError, DisplayAndFlavors) {
  EXPECT_EQ(DocxError::invalid_zip("x").message(), "not a valid zip package: x");
  EXPECT_EQ(DocxError::missing_part("x").message(), "missing part: x");
  EXPECT_EQ(DocxError::malformed("x").message(), "malformed XML: x");
  EXPECT_EQ(DocxError::limit("x").message(), "limit exceeded: x");
  EXPECT_EQ(DocxError::not_docx("x").message(), "not a Word document: x");
  EXPECT_EQ(DocxError::not_word_xml().message(), "not a Word XML document");
  EXPECT_EQ(DocxError::password_required().message(), "this document is protected with a password");
  EXPECT_EQ(DocxError::wrong_password().message(), "the password is incorrect");
  EXPECT_EQ(DocxError::encrypted("x").message(), "encrypted document: x");
  EXPECT_EQ(flavor::from_ext("DOCX"), Flavor::Document);
  EXPECT_EQ(flavor::from_ext("Docm"), Flavor::MacroDocument);
  EXPECT_EQ(flavor::from_ext("dotm"), Flavor::MacroTemplate);
  EXPECT_EQ(flavor::from_ext("doc"), std::nullopt);
  EXPECT_EQ(flavor::from_ext("docx "), std::nullopt);
  EXPECT_EQ(flavor::from_ext(""), std::nullopt);
  EXPECT_EQ(flavor::name(Flavor::Template), "Template");
}

TEST(XmlParse, StrictAndTransitionalGiveTheSameTree) {
  auto doc = [](std::string w, std::string r) {
    return "<x:document xmlns:x=\"" + w + "\" xmlns:q=\"" + r + "\"><x:body><x:p q:id=\"1\"/></x:body></x:document>";
  };
  El t = parse_ok(doc(kW, std::string(xml::ns::kR)));
  El s = parse_ok(doc("http://purl.oclc.org/ooxml/wordprocessingml/main",
                      "http://purl.oclc.org/ooxml/officeDocument/relationships"));
  EXPECT_EQ(t, s);
  EXPECT_EQ(t.name, "w:document");
  ASSERT_NE(t.child("w:body"), nullptr);
  const El* p = t.find("w:p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->attrs, (xml::Attrs{{"r:id", "1"}}));
}

TEST(XmlParse, NamesAndNamespaces) {
  El e = parse_ok("<w:r xmlns:w=\"" + kW +
                  "\" xmlns:z=\"urn:unknown\" xmlns=\"urn:other\" z:a=\"1\" plain=\"2\" xml:space=\"preserve\">"
                  "<z:skip><w:t>gone</w:t></z:skip><u:undeclared/><w:t>kept</w:t><inner/></w:r>");
  EXPECT_EQ(e.name, "w:r");
  EXPECT_EQ(e.attrs, (xml::Attrs{{"?:a", "1"}, {"plain", "2"}, {"xml:space", "preserve"}}));
  auto kids = e.els();
  ASSERT_EQ(kids.size(), 4u);
  EXPECT_EQ(kids[0]->name, "?:skip");
  EXPECT_EQ(kids[1]->name, "undeclared");
  EXPECT_EQ(kids[3]->name, "?:inner");  // default namespace applies to elements
  EXPECT_EQ(e.to_xml(), "<w:r plain=\"2\" xml:space=\"preserve\"><undeclared/><w:t>kept</w:t></w:r>");
}

TEST(XmlParse, TextAndReferences) {
  El e = parse_ok("<a>&lt;&#x41;&amp;<![CDATA[<c>]]></a>");
  ASSERT_EQ(e.children.size(), 1u);
  EXPECT_EQ(e.text(), "<A&<c>");
  El f = parse_ok("<a v=\"x\ny\" w=\"x&#10;y\">a<b>b</b>c</a>");
  EXPECT_EQ(f.attr("v"), "x y");
  EXPECT_EQ(f.attr("w"), "x\ny");
  EXPECT_EQ(f.text(), "ac");
  EXPECT_EQ(f.deep_text(), "abc");
  // Bad UTF-8 in text is still an error.
  EXPECT_NE(parse_err("<a>\xC3\x28</a>"), "");
}

// What real files hold and a strict reader refuses reads as Word reads it,
// with nothing expanded.
TEST(XmlParse, LenientReading) {
  struct Case {
    std::string xml, text;
    xml::Attrs attrs;
  };
  const Case cases[] = {
      {"<a>x&nbsp;y&#0;z</a>", "xyz", {}},
      {"<a x=\"1\" y=\"2\" x=\"3\">t</a>", "t", {{"x", "1"}, {"y", "2"}}},
      {"<a v=\"&copy; 1&amp;2\" w=\"&lt;\">t</a>", "t", {{"v", "&copy; 1&amp;2"}, {"w", "<"}}},
      {"<a v=\"p&q\tr\"/>", "", {{"v", "p&q\tr"}}},
      {"<!DOCTYPE a [<!ENTITY e \"boom\"> <!-- ] > -->]><a>&e;k</a>", "k", {}},
      {"<!DOCTYPE a SYSTEM \"http://example.invalid/a.dtd\"><a>&ext;k</a>", "k", {}},
  };
  for (const Case& c : cases) {
    auto e = xml::parse_ns(c.xml);
    ASSERT_TRUE(e) << c.xml << ": " << e.error().message();
    EXPECT_EQ(e->text(), c.text) << c.xml;
    EXPECT_EQ(e->attrs, c.attrs) << c.xml;
  }
  // Markup broken in other ways still fails, with the reader's position in the file.
  EXPECT_NE(parse_err("<a>&nbsp;</b>"), "");
  EXPECT_EQ(xml::lenient("<a x=\"1\">&amp;</a>"), "<a x=\"1\">&amp;</a>");
}

TEST(XmlParse, StructureEdges) {
  EXPECT_EQ(parse_ok("<a/>junk & <<").name, "a");
  EXPECT_NE(parse_err("<a></b>"), "");
  El open = parse_ok("<a><b>");
  EXPECT_EQ(open.name, "a");
  ASSERT_NE(open.child("b"), nullptr);
  EXPECT_EQ(parse_err("<!-- only -->"), "malformed XML: no root element");
  EXPECT_EQ(parse_err(""), "malformed XML: no root element");
  std::string deep;
  for (int i = 0; i < 256; ++i) deep += "<e>";
  EXPECT_TRUE(xml::parse_ns(deep + "<leaf/>").has_value());
  EXPECT_EQ(parse_err(deep + "<e>"), "limit exceeded: XML nesting too deep");
}

TEST(XmlParse, Utf16AndBom) {
  std::string u8 = "<a>\xD9\x85x</a>";
  std::string le = "\xFF\xFE";
  for (char c : std::string("<a>")) le += std::string{c, '\0'};
  le += std::string("\x45\x06", 2);  // U+0645
  le += std::string("x\0", 2);
  for (char c : std::string("</a>")) le += std::string{c, '\0'};
  le += 'Z';  // odd final byte
  EXPECT_EQ(parse_ok(le), parse_ok(u8));
  EXPECT_EQ(parse_ok("\xEF\xBB\xBF" + u8), parse_ok(u8));
  EXPECT_EQ(xml::utf16_to_utf8(std::string("\x00\xD8\x41\x00", 4), false),
            "\xEF\xBF\xBD"
            "A");
}

TEST(XmlParse, RequiresRewriting) {
  std::string mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
  El e = parse_ok("<m:AlternateContent xmlns:m=\"" + mc +
                  "\" xmlns:q=\"http://schemas.microsoft.com/office/word/2010/wordml\">"
                  "<m:Choice Requires=\"q nope\"/></m:AlternateContent>");
  EXPECT_EQ(e.child("mc:Choice")->attr("Requires"), "w14 ?");
  std::string many;
  for (int i = 0; i < 65; ++i) many += "q ";
  El f = parse_ok("<m:Choice xmlns:m=\"" + mc + "\" xmlns:q=\"urn:q\" Requires=\"" + many + "\"/>");
  EXPECT_EQ(f.attr("Requires"), "?");
  El g = parse_ok("<m:Choice xmlns:m=\"" + mc + "\" Requires=\"" + std::string(129, 'q') + "\"/>");
  EXPECT_EQ(g.attr("Requires"), "?");
  EXPECT_EQ(xml::requirement_prefix("http://schemas.microsoft.com/office/drawing/2010/main"), "a14");
}

TEST(XmlTree, Lookups) {
  El e = parse_ok("<w:x xmlns:w=\"" + kW + "\" val=\"u\"><w:b w:val=\"0\"/><w:r><w:t>t</w:t></w:r></w:x>");
  EXPECT_EQ(e.attr("w:val"), "u");
  El f = parse_ok("<w:x xmlns:w=\"" + kW + "\" w:val=\"p\"/>");
  EXPECT_EQ(f.attr("val"), std::nullopt);
  EXPECT_EQ(e.child_val("w:b"), "0");
  EXPECT_EQ(e.child_val("w:r"), std::nullopt);
  EXPECT_EQ(e.local(), "x");
  EXPECT_EQ(e.find("w:t")->text(), "t");
  EXPECT_EQ(e.children_named("w:b").size(), 1u);
  El runs("a:p");
  for (auto t : {"x", "y"}) {
    El r("a:r");
    El at("a:t");
    at.push_text(t);
    r.push(at);
    runs.push(r);
  }
  runs.push(El("a:r"));
  EXPECT_EQ(runs.run_text("a:r"), "xy");
}

TEST(XmlTree, DepthBoundsOfWalks) {
  El root("r");
  El* cur = &root;
  for (int i = 0; i < 300; ++i) {
    cur->push(El("d"));
    cur = cur->children.back().el();
  }
  cur->push_text("deep");
  EXPECT_EQ(root.deep_text(), "");
  EXPECT_EQ(root.to_xml().find("deep"), std::string::npos);
}

TEST(XmlWriter, EscapingAndForms) {
  EXPECT_EQ(xml::esc("\t\n\r"), "&#9;&#10;&#13;");
  EXPECT_EQ(xml::esc("a\x01"
                     "b\x0B"
                     "c\xEF\xBF\xBE"
                     "d\xEF\xBF\xBF"
                     "e\xF0\x9F\x98\x80"),
            "abcde\xF0\x9F\x98\x80");
  EXPECT_EQ(xml::esc("\"&'<>"), "&quot;&amp;&apos;&lt;&gt;");
  xml::W w;
  w.leaf("w:t", {}, "");
  w.val("w:b", "0");
  w.open("a", {{"k", "v<"}});
  w.close("a");
  EXPECT_EQ(w.take(), "<w:t></w:t><w:b w:val=\"0\"/><a k=\"v&lt;\"></a>");
  auto ns = xml::body_ns();
  ASSERT_EQ(ns.size(), 30u);
  EXPECT_EQ(ns.front(), (xml::Attr{"xmlns:w", kW}));
  EXPECT_EQ(ns.back(), (xml::Attr{"mc:Ignorable", "w14 w15 wp14"}));
  // What the writer escapes reads back unchanged.
  std::string text = "tab\tline\nret\r<&>\"'";
  El back = parse_ok("<a v=\"" + xml::esc(text) + "\">" + xml::esc(text) + "</a>");
  EXPECT_EQ(back.attr("v"), text);
  EXPECT_EQ(back.text(), text);
}

TEST(Units, MeasureAndValues) {
  El e("w:x", {{"w:a", "1440"}, {"w:b", "-20"}, {"w:c", "300000"}, {"w:d", "abc"}, {"w:e", ""}});
  EXPECT_EQ(units::tw(e, "w:a"), 72.0f);
  EXPECT_EQ(units::tw(e, "w:b"), -1.0f);
  EXPECT_EQ(units::tw(e, "w:c"), 14400.0f);
  EXPECT_EQ(units::tw(e, "w:d"), std::nullopt);
  EXPECT_EQ(units::tw(e, "w:e"), std::nullopt);
  EXPECT_EQ(units::tw(e, "w:zz"), std::nullopt);
  EXPECT_NEAR(*units::measure("2.54cm", 20), 72.0f, 1e-4);
  EXPECT_EQ(units::measure("1in", 20), 72.0f);
  EXPECT_EQ(units::measure("12 pt", 20), 12.0f);
  EXPECT_EQ(units::measure("12PT", 20), std::nullopt);
  EXPECT_EQ(units::measure("1e999", 20), std::nullopt);
  EXPECT_EQ(units::measure("12700 emu", 20), 1.0f);
  EXPECT_EQ(units::measure("12700emu", 20), 1.0f);
  EXPECT_EQ(units::measure(std::string(41, '1'), 20), std::nullopt);
  EXPECT_EQ(units::emu(1), "12700");
  EXPECT_EQ(units::emu(0.5f), "6350");
  EXPECT_EQ(units::emu(-0.00003937f), "0");
  EXPECT_EQ(units::emu(20000), "182880000");
  EXPECT_EQ(units::emu(NAN), "0");
  EXPECT_EQ(units::int_(" +42 "), 42);
  EXPECT_EQ(units::int_("4.5"), 5);
  EXPECT_EQ(units::int_("-4.5"), -5);
  EXPECT_EQ(units::int_("1e3"), 1000);
  EXPECT_EQ(units::int_("1e300"), INT64_MAX);
  EXPECT_EQ(units::int_("inf"), std::nullopt);
  for (auto v : {"false", "False", "FALSE", "0", "off"}) EXPECT_FALSE(units::on_off(El("w:b", {{"w:val", v}}))) << v;
  for (auto v : {"Off", "no", ""}) EXPECT_TRUE(units::on_off(El("w:b", {{"w:val", v}}))) << v;
  EXPECT_TRUE(units::on_off(El("w:b")));
  El p("w:rPr");
  EXPECT_EQ(units::flag(p, "w:b"), std::nullopt);
  p.push(El("w:b"));
  EXPECT_EQ(units::flag(p, "w:b"), true);
}
