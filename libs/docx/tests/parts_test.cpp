#include <gtest/gtest.h>

#include <map>
#include <string>

#include "docx/custom.h"
#include "docx/fonts.h"
#include "docx/log.h"
#include "docx/package.h"
#include "docx/part_rels.h"
#include "docx/xml.h"

using namespace folimo::docx;

namespace {
struct Warnings {
  std::vector<std::string> lines;
  log::Sink old;
  Warnings() {
    old = log::set_sink([this](std::string_view, std::string_view m) { lines.emplace_back(m); });
  }
  ~Warnings() { log::set_sink(old); }
};

xml::El parse(const std::string& s) {
  auto r = xml::parse_ns(s);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  return r ? *r : xml::El{};
}

const std::string kProps =
    "<Properties xmlns=\"" + std::string(xml::ns::kCustom) + "\" xmlns:vt=\"" + std::string(xml::ns::kVt) + "\">";
std::string prop(const std::string& name, const std::string& value) {
  return "<property fmtid=\"x\" pid=\"2\" name=\"" + name + "\">" + value + "</property>";
}
}  // namespace

TEST(PartRels, IdsAndXml) {
  write::PartRels r;
  EXPECT_EQ(r.add("t/hyperlink", "http://a", true), "rId1");
  EXPECT_EQ(r.add("t/image", "media/a.png", false), "rId2");
  EXPECT_EQ(r.add("t/hyperlink", "http://a", true), "rId1");
  EXPECT_EQ(r.add("t/hyperlink", "http://a", false), "rId3");
  std::string x = r.xml();
  EXPECT_EQ(x, std::string(xml::kDecl) + "\n<Relationships xmlns=\"" + std::string(xml::ns::kRel) +
                   "\"><Relationship Id=\"rId1\" Type=\"t/hyperlink\" Target=\"http://a\" TargetMode=\"External\"/>"
                   "<Relationship Id=\"rId2\" Type=\"t/image\" Target=\"media/a.png\"/>"
                   "<Relationship Id=\"rId3\" Type=\"t/hyperlink\" Target=\"http://a\"/></Relationships>");
  package::Package p(package::Package::Map{{"word/_rels/document.xml.rels", x}});
  EXPECT_EQ(p.rels("word/document.xml").list.size(), 3u);
}

TEST(CustomProps, Read) {
  std::string body =
      prop("Plain", "<vt:lpwstr>  spaced  </vt:lpwstr>") + prop("", "<vt:i4>1</vt:i4>") +
      prop("TextOnly", "just text") + prop("Num", "<vt:i4>42</vt:i4><vt:i4>43</vt:i4>") +
      prop("Vec", "<vt:vector size=\"1\" baseType=\"lpwstr\"><vt:lpwstr>a&amp;b</vt:lpwstr></vt:vector>");
  auto props = custom::read(parse(kProps + body + "</Properties>"));
  ASSERT_EQ(props.size(), 3u);
  EXPECT_EQ(props[0], (custom::CustomProp{"Plain", "lpwstr", "  spaced  "}));
  EXPECT_EQ(props[1], (custom::CustomProp{"Num", "i4", "42"}));
  EXPECT_EQ(props[2], (custom::CustomProp{"Vec", "raw",
                                          "<vt:vector size=\"1\" baseType=\"lpwstr\"><vt:lpwstr>a&amp;b</vt:lpwstr>"
                                          "</vt:vector>"}));
  // The raw value goes back unchanged and reads again the same.
  std::string written = custom::write(props);
  EXPECT_EQ(custom::read(parse(written)), props);

  std::string many;
  for (int i = 0; i < 10001; ++i) many += prop("p" + std::to_string(i), "<vt:bool>true</vt:bool>");
  EXPECT_EQ(custom::read(parse(kProps + many + "</Properties>")).size(), 10000u);
}

TEST(CustomProps, Write) {
  std::string out = custom::write({{"A", "lpwstr", "x&<y"},
                                   {"", "lpwstr", "skipped"},
                                   {"Bad", "raw", "<vt:i4>"},
                                   {"B", "text", "t"},
                                   {"C", "raw", "<vt:i4>5</vt:i4>"}});
  EXPECT_EQ(out, std::string(xml::kDecl) + "\n" + kProps +
                     "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"A\">"
                     "<vt:lpwstr>x&amp;&lt;y</vt:lpwstr></property>"
                     "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"4\" name=\"B\">"
                     "<vt:lpwstr>t</vt:lpwstr></property>"
                     "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"5\" name=\"C\">"
                     "<vt:i4>5</vt:i4></property></Properties>");
  EXPECT_EQ(custom::read(parse(out))[0].value, "x&<y");
}

namespace {
// A kept-parts map holding a font table with the given embedding elements.
struct Kept {
  std::map<std::string, std::string, std::less<>> parts;
  package::EmbeddedManifest manifest;
  std::string table;
  Kept() {
    table = "<w:fonts xmlns:w=\"" + std::string(xml::ns::kW) + "\" xmlns:r=\"" + std::string(xml::ns::kR) + "\">";
  }
  void font(const std::string& embeds) { table += "<w:font w:name=\"F\">" + embeds + "</w:font>"; }
  void rel(const std::string& id, const std::string& target, bool external = false) {
    manifest.parts["word/fontTable.xml"].content_type = "ct";
    manifest.parts["word/fontTable.xml"].rels.push_back({id, "t/font", target, external});
  }
  fonts::KeptPart get() {
    parts["word/fontTable.xml"] = table + "</w:fonts>";
    parts[std::string(package::kManifestName)] = manifest.to_bytes();
    return [this](std::string_view n) -> std::optional<std::string_view> {
      auto it = parts.find(n);
      if (it == parts.end()) return std::nullopt;
      return std::string_view(it->second);
    };
  }
};
const std::string kKey = "{00112233-4455-6677-8899-AABBCCDDEEFF}";
}  // namespace

TEST(EmbeddedFonts, KeysAndDeobfuscation) {
  auto key = fonts::font_key(kKey);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ((*key)[0], 0xFF);
  EXPECT_EQ((*key)[15], 0x00);
  EXPECT_EQ(fonts::font_key("00112233445566778899aabbccddeeff"), key);
  EXPECT_EQ(fonts::font_key("0011223344556677889AABBCCDDEEFF"), std::nullopt);
  EXPECT_EQ(fonts::font_key("g0112233445566778899AABBCCDDEEFF"), std::nullopt);
  std::string d16(16, '\0');
  fonts::deobfuscate(d16, *key);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(static_cast<uint8_t>(d16[i]), (*key)[i]);
  std::string d40(40, '\x01');
  fonts::deobfuscate(d40, *key);
  EXPECT_EQ(static_cast<uint8_t>(d40[31]), (*key)[15] ^ 1);
  EXPECT_EQ(d40.substr(32), std::string(8, '\x01'));
}

TEST(EmbeddedFonts, Extraction) {
  Kept k;
  k.font("<w:embedBold r:id=\"rId1\" w:fontKey=\"" + kKey + "\"/><w:embedRegular r:id=\"rId2\"/>");
  k.font(
      "<w:embedItalic r:id=\"rId3\"/><w:embedBoldItalic r:id=\"rId4\" w:fontKey=\"{bad}\"/>"
      "<w:embedRegular/><w:embedRegular r:id=\"rId9\"/>");
  k.rel("rId1", "word/fonts/a.odttf");
  k.rel("rId2", "word/fonts/b.ttf");
  k.rel("rId3", "http://fonts/linked", true);
  k.rel("rId4", "word/fonts/d.odttf");
  k.parts["word/fonts/a.odttf"] = std::string(40, '\0');
  k.parts["word/fonts/b.ttf"] = "plain";
  k.parts["word/fonts/d.odttf"] = "x";
  Warnings w;
  auto got = fonts::embedded_fonts(k.get());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(got[0][0]), 0xFF);
  EXPECT_EQ(got[1], "plain");
  ASSERT_EQ(w.lines.size(), 1u);
  EXPECT_EQ(w.lines[0], "docx: embedded font word/fonts/d.odttf has an unreadable key \"{bad}\"");

  Kept none;
  EXPECT_TRUE(fonts::embedded_fonts([](std::string_view) { return std::nullopt; }).empty());
  EXPECT_TRUE(fonts::embedded_fonts(none.get()).empty());  // no manifest entry
}

TEST(EmbeddedFonts, AtMostSixtyFour) {
  Kept k;
  std::string embeds;
  for (int i = 0; i < 65; ++i) embeds += "<w:embedRegular r:id=\"r" + std::to_string(i) + "\"/>";
  k.font(embeds);
  for (int i = 0; i < 65; ++i) {
    k.rel("r" + std::to_string(i), "word/fonts/" + std::to_string(i));
    k.parts["word/fonts/" + std::to_string(i)] = std::to_string(i);
  }
  Warnings w;
  auto got = fonts::embedded_fonts(k.get());
  EXPECT_EQ(got.size(), 64u);
  EXPECT_EQ(w.lines, std::vector<std::string>{"docx: more than 64 embedded fonts; the rest are not loaded"});
  // With one of the first 64 unreadable, the 65th takes its place silently.
  k.parts.erase("word/fonts/3");
  Warnings w2;
  got = fonts::embedded_fonts(k.get());
  EXPECT_EQ(got.size(), 64u);
  EXPECT_EQ(got.back(), "64");
  EXPECT_TRUE(w2.lines.empty());
}
