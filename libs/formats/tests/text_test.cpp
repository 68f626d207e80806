#include <gtest/gtest.h>

#include "formats/comments.h"
#include "formats/encoding.h"
#include "formats/formats.h"
#include "formats/model.h"
#include "formats/nu_direction.h"
#include "formats/txt.h"
#include "formats/xml_pull.h"
#include "test_util.h"

namespace folimo::formats {
namespace {

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s += static_cast<char>(x);
  return s;
}

std::vector<std::string> paras(const doc::Document& d) {
  std::vector<std::string> out;
  for (const auto& b : d.body) out.push_back(b->para() ? b->para()->text : "<table>");
  return out;
}

TEST(TextDecode, MarksAndUtf16Patterns) {
  EXPECT_EQ(txt::decode(bytes({0xEF, 0xBB, 0xBF, 'a', 'b', 'c'})), "abc");
  EXPECT_EQ(txt::decode(bytes({0xFF, 0xFE, 'a', 0})), "a");
  EXPECT_EQ(txt::decode(bytes({0xFE, 0xFF, 0, 'a'})), "a");
  EXPECT_EQ(txt::decode(bytes({0xFF, 0xFE})), "");
  EXPECT_EQ(txt::decode(bytes({'a', 0, 'b', 0, 'c', 0, 'd', 0})), "abcd");
  EXPECT_EQ(txt::decode(bytes({0, 'a', 0, 'b', 0, 'c', 0, 'd'})), "abcd");
  EXPECT_EQ(txt::decode(bytes({'a', 'b', 'c', 0, 'e', 'f', 'g', 'h'})), bytes({'a', 'b', 'c', 0, 'e', 'f', 'g', 'h'}));
  // Four bytes: one zero is enough for big-endian.
  EXPECT_EQ(txt::decode(bytes({'a', 'b', 0, 'd'})), "\u6162d");
  EXPECT_EQ(txt::decode(bytes({'a', 0, 'b'})), bytes({'a', 0, 'b'}));
  EXPECT_EQ(txt::decode(bytes({'c', 'a', 'f', 0xE9})), "caf\xC3\xA9");
}

TEST(TextDecode, Labels) {
  EXPECT_EQ(txt::decode_as("abc", "  utf-8 "), "abc");
  EXPECT_EQ(txt::decode_as(bytes({0xE9, 0x80}), "latin1"), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_FALSE(txt::decode_as("abc", "no-such-encoding"));
  EXPECT_EQ(txt::decode_as(bytes({0xFF, 0xFE, 'a', 0}), "windows-1252"), "a");
  EXPECT_EQ(encoding::lookup("ISO-8859-6"), "ISO-8859-6");
  // Arabic in windows-1256 through the ICU converter.
  EXPECT_EQ(txt::decode_as(bytes({0xC7, 0xE1}), "windows-1256"), "\xD8\xA7\xD9\x84");
  EXPECT_EQ(txt::decode_as(bytes({0x82, 0xA0}), "shift_jis"), "\xE3\x81\x82");
}

TEST(TextDecode, IsText) {
  EXPECT_TRUE(txt::is_text(""));
  EXPECT_FALSE(txt::is_text("%PDF-1.7"));
  EXPECT_TRUE(txt::is_text("%PDF"));
  EXPECT_FALSE(txt::is_text(bytes({'a', 0, 'b'})));
  EXPECT_TRUE(txt::is_text(std::string(199, 'a') + "\x01"));
  EXPECT_TRUE(txt::is_text(std::string(99, 'a') + "\x01"));
  EXPECT_FALSE(txt::is_text(std::string(98, 'a') + "\x01\x01"));
  EXPECT_TRUE(txt::is_text("tab\there\fform\x1B esc"));
  std::string utf16;
  for (char c : std::string("hello world, plain text")) utf16 += std::string{c, '\0'};
  EXPECT_TRUE(txt::is_text(utf16));
}

TEST(TextImport, LinesAndControls) {
  doc::Document d = txt::import("a\r\nb\rc\n");
  EXPECT_EQ(paras(d), (std::vector<std::string>{"a", "b", "c", ""}));
  doc::Document e = txt::import("x\x07y\xC2\x85z\fw");
  EXPECT_EQ(paras(e), (std::vector<std::string>{"xyz\fw"}));
}

TEST(TextExport, ListsTablesAndBreaks) {
  model::Flow f;
  auto item = [](std::string_view t, uint8_t level) {
    model::Para p = testing::text_para(t);
    p.list = true;
    p.level = level;
    return model::FBlock{p};
  };
  model::FTable t;
  model::Cell x, y, z, w;
  x.blocks = {model::FBlock{testing::text_para("x")}};
  y.blocks = {model::FBlock{testing::text_para("y")}};
  z.blocks = {model::FBlock{testing::text_para("z")}};
  w.blocks = {model::FBlock{testing::text_para("w")}};
  t.rows = {{x, y}, {z, w}};
  f.blocks = {item("item", 0),
              item("sub", 1),
              model::FBlock{testing::text_para("plain")},
              item("again", 0),
              model::FBlock{testing::text_para("line\nbreak\x0E")},
              model::FBlock{t}};
  doc::Document d = model::to_doc_in(f, doc::SectionProps{});
  EXPECT_EQ(txt::export_(d), "1.\titem\r\n\ta.\tsub\r\nplain\r\n1.\tagain\r\nline\r\nbreak\r\nx\ty\r\nz\tw\r\n");
}

TEST(Direction, MajorityRule) {
  struct Case {
    std::string text;
    std::vector<bool> rtl;
  } cases[] = {
      {"abc\n\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\ndef", {false, true, false}},    // 4 of 10: only the Hebrew line
      {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\n\nhi", {true, true, true}},  // 5 of 7: all
      {"ab\n\xD8\xA7\xD8\xA8", {false, true}},                                 // exactly half: no force
      {"123 \xD9\xA0\xD9\xA1 !", {false}},                                     // no letters at all
  };
  for (const auto& c : cases) {
    auto r = formats::import("txt", std::string_view(c.text));
    ASSERT_TRUE(r && *r);
    const doc::Document& d = **r;
    ASSERT_EQ(d.body.size(), c.rtl.size()) << c.text;
    for (size_t i = 0; i < c.rtl.size(); ++i)
      EXPECT_EQ(d.body[i]->para()->props.bidi.value_or(false), c.rtl[i]) << c.text << " #" << i;
  }
  uint64_t rtl = 0, letters = 0;
  doc::Document d = doc::Document::from_text("\xD9\xA0\xD9\xA1");
  nu_direction::count(d.body, rtl, letters);
  EXPECT_EQ(letters, 0u);
}

TEST(Hub, Extensions) {
  for (auto e : {".TXT", "TxT", "..txt", "text"}) {
    auto r = formats::import(e, std::string_view("hi"));
    ASSERT_TRUE(r) << e;
    EXPECT_TRUE(*r) << e;
  }
  for (auto e : {"", "...", "docx", "pdf", "mkd", "xht"}) EXPECT_FALSE(formats::import(e, std::string_view("x"))) << e;
  EXPECT_TRUE(formats::import("Markdown", std::string_view("x")));
  EXPECT_TRUE(formats::export_("xhtml", doc::Document::make()));
  auto empty = formats::import("txt", std::string_view(""));
  EXPECT_EQ((*empty)->body.size(), 1u);
  doc::SectionProps page;
  page.pageW = 400;
  page.marginLeft = 20;
  auto on = formats::import_on("txt", std::string_view("x"), page);
  EXPECT_EQ((*on)->lastSection, page);
}

doc::Document with_comment(std::string_view author, std::string_view anchor_text, std::string_view note) {
  doc::Document d = doc::Document::from_text("the ");
  auto& p = *doc::block_mut(d.body[0]).para();
  p.insert_object(p.text.size(), doc::InlineObject{doc::obj::CommentStart{5}}, {});
  p.insert_text(p.text.size(), anchor_text, {});
  p.insert_object(p.text.size(), doc::InlineObject{doc::obj::CommentEnd{5}}, {});
  uint32_t part = d.add_part(doc::PartKind::comment, {doc::para_block(doc::Paragraph::with_text(note, {}))});
  doc::Comment c;
  c.author = author;
  c.part = part;
  d.comments[5] = c;
  return d;
}

TEST(Comments, TextListAndThreads) {
  doc::Document d = with_comment("Ann", "budget", "Check  this");
  auto r = formats::export_with("txt", d, ExportOptions{true});
  ASSERT_TRUE(r && *r);
  EXPECT_EQ(testing::str(**r), "the budget\r\n\r\nComments\r\n\r\n[1] Ann on \u201Cbudget\u201D: Check this\r\n");
  auto plain = formats::export_with("txt", d, ExportOptions{false});
  EXPECT_EQ(testing::str(**plain), "the budget");

  uint32_t part = d.add_part(doc::PartKind::comment, {doc::para_block(doc::Paragraph::with_text("reply", {}))});
  doc::Comment reply;
  reply.author = "  ";
  reply.parent = 5;
  reply.part = part;
  d.comments[9] = reply;
  doc::Comment orphan;
  orphan.author = "Cy";
  orphan.parent = 77;
  orphan.part = part;
  d.comments[3] = orphan;
  auto notes = comments::notes(d);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].author, "Ann");
  ASSERT_EQ(notes[0].replies.size(), 1u);
  EXPECT_EQ(notes[0].replies[0].first, "Author");
  EXPECT_EQ(notes[1].author, "Cy");
  EXPECT_TRUE(notes[1].anchor.empty());
}

TEST(Comments, AnchorCutAndHtml) {
  doc::Document d = with_comment("<Ann>", std::string(300, 'x'), "t");
  auto notes = comments::notes(d);
  EXPECT_EQ(notes[0].anchor, std::string(200, 'x') + "\u2026");
  doc::Document e = with_comment("A", std::string(200, 'y'), "t");
  EXPECT_EQ(comments::notes(e)[0].anchor, std::string(200, 'y'));
  std::string html = "<html><body>a</body><body>b</body></html>";
  auto out = testing::str(comments::append(std::vector<uint8_t>(html.begin(), html.end()), "html", d));
  size_t list = out.find("<section class=\"comments\">");
  EXPECT_GT(list, out.find("a</body>"));
  EXPECT_LT(list, out.find("b</body>"));
  EXPECT_NE(out.find("&lt;Ann&gt;"), std::string::npos);
  std::string t = "x";
  EXPECT_EQ(comments::append(std::vector<uint8_t>(t.begin(), t.end()), "TXT", d).size(), 1u);
  EXPECT_EQ(comments::append(std::vector<uint8_t>(t.begin(), t.end()), "rtf", d).size(), 1u);
}

TEST(LenientXml, TreeAndReferences) {
  auto el = xml::parse_tree("<a x='1' x='2' bad y=\"&amp;&nbsp;\">A &amp; B &nbsp;<b/>\xFF\xFE</a>");
  ASSERT_TRUE(el);
  EXPECT_EQ(el->attr("x"), "1");
  // An undefined entity leaves the value as written.
  EXPECT_EQ(el->attr("y"), "&amp;&nbsp;");
  EXPECT_EQ(el->text(), "A & B ");
  EXPECT_FALSE(xml::parse_tree("<a><b></a>"));
  EXPECT_FALSE(xml::parse_tree("<a>"));
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<d>";
  EXPECT_FALSE(xml::parse_tree(deep));
}

}  // namespace
}  // namespace folimo::formats
