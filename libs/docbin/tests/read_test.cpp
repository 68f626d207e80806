#include <gtest/gtest.h>

#include "docbin/read.h"
#include "fixture.h"

namespace folimo::docbin {
namespace {

using test::DocFixture;
using test::sprm;
using test::u16;

const doc::Paragraph& para(const doc::Document& d, size_t i) { return *d.body.at(i)->para(); }

TEST(DocbinRead, ParagraphsRunsAndStyles) {
  DocFixture f;
  f.text = u16("Hello\rWorld");
  f.chpx.emplace_back(0, 5, sprm(0x0835, {1}));  // bold
  f.papx[5] = {0, sprm(0x2461, {1})};            // centred
  auto d = read_with_password(f.build(), std::nullopt);
  ASSERT_TRUE(d) << d.error().message();
  ASSERT_EQ(d->body.size(), 2u);
  EXPECT_EQ(para(*d, 0).text, "Hello");
  ASSERT_EQ(para(*d, 0).runs.size(), 1u);
  EXPECT_EQ(para(*d, 0).runs[0].props.bold, true);
  EXPECT_EQ(para(*d, 0).props.align, doc::Align::center);
  EXPECT_EQ(para(*d, 1).text, "World");
  EXPECT_FALSE(para(*d, 1).runs[0].props.bold);
}

TEST(DocbinRead, Refusals) {
  EXPECT_EQ(read_with_password("not a compound file", std::nullopt).error().kind, DocbinError::Kind::NotCompoundFile);
  EXPECT_FALSE(is_encrypted("not a compound file"));

  struct Case {
    std::function<void(std::string&)> change;
    std::string message;
  };
  std::vector<Case> cases = {
      {[](std::string& w) { w[0] = static_cast<char>(0xDC); },
       "not a Word 97-2003 document: Word 6.0/95 format, only Word 97-2003 is supported"},
      {[](std::string& w) { w[0] = 0x11; }, "not a Word 97-2003 document: magic 0xA511, expected 0xA5EC"},
      {[](std::string& w) { w[0x20] = 0x0D; }, "not a Word 97-2003 document: csw is 0x000D"},
      {[](std::string& w) { w[0x3E] = 0x17; }, "not a Word 97-2003 document: cslw is 0x0017"},
      {[](std::string& w) { w[2] = static_cast<char>(0xD9); },
       "not a Word 97-2003 document: cbRgFcLcb is 0x005D for nFib 0x00D9"},
      {[](std::string& w) {
         w.resize(67);
         w[0x0B] = 3;
       },
       "not a Word 97-2003 document: WordDocument stream is 67 bytes"},
      {[](std::string& w) {
         w[0x4C] = 0x01, w[0x4D] = static_cast<char>(0xE1), w[0x4E] = static_cast<char>(0xF5), w[0x4F] = 0x05;
       },
       "limit exceeded: document claims 100000001 characters"},
      {[](std::string& w) { std::fill(w.begin() + 0x9A + 8 * 33, w.begin() + 0x9A + 8 * 34, 0); },
       "malformed document: the FIB has no piece table (Clx)"},
  };
  DocFixture f;
  f.text = u16("x");
  for (const Case& c : cases) {
    auto s = f.streams();
    c.change(s["/WordDocument"]);
    auto r = read_with_password(DocFixture::pack(s), std::nullopt);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().message(), c.message);
  }
}

TEST(DocbinRead, StoryLimitIsInclusive) {
  DocFixture f;
  f.text = u16("ab");
  auto s = f.streams();
  auto& w = s["/WordDocument"];
  // ccpText 99,999,998 + ccpFtn 2 = 100,000,000 is accepted.
  std::string v;
  bytes::put32(v, 99'999'998);
  w.replace(0x4C, 4, v);
  v.clear();
  bytes::put32(v, 2);
  w.replace(0x50, 4, v);
  EXPECT_TRUE(read_with_password(DocFixture::pack(s), std::nullopt));
}

TEST(DocbinRead, FallsBackToTheOtherTableStream) {
  DocFixture f;
  f.text = u16("abc");
  auto s = f.streams();
  s["/0Table"] = s["/1Table"];
  s.erase("/1Table");
  auto d = read_with_password(DocFixture::pack(s), std::nullopt);
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_EQ(para(*d, 0).text, "abc");
}

TEST(DocbinRead, SpecialCharacters) {
  DocFixture f;
  f.text =
      u"a\x0B"
      u"b\x1E"
      u"c\x1F"
      u"d\x05\x0A"
      u"e\x09\x0C";
  auto d = read_with_password(f.build(), std::nullopt);
  ASSERT_TRUE(d);
  EXPECT_EQ(para(*d, 0).text, "a\nb\u2011c\u00ADde\t\f");
}

// Field characters: begin 0x13, separator 0x14, end 0x15.
std::u16string field(std::u16string_view instr, std::u16string_view result) {
  std::u16string s = u"\x13";
  s += instr;
  s += u"\x14";
  s += result;
  s += u"\x15";
  return s;
}

TEST(DocbinRead, SimpleFieldsAndHyperlinks) {
  DocFixture f;
  f.text = u"p " + field(u" PAGE ", u"3") + u"\r" + field(u"HYPERLINK \"http://x.org/\" \\o \"tip\"", u"go") + u"\r" +
           field(u"HYPERLINK \\l \"intro\"", u"in") + u"\r" + field(u"Hyperlink \"http://y/\"", u"no") + u"\r";
  auto d = read_with_password(f.build(), std::nullopt);
  ASSERT_TRUE(d) << d.error().message();
  const auto& p0 = para(*d, 0);
  EXPECT_EQ(p0.text, "p \uFFFC");
  ASSERT_EQ(p0.objects.size(), 1u);
  auto* fld = p0.objects[0].as<doc::obj::Field>();
  ASSERT_TRUE(fld);
  EXPECT_EQ(fld->instr, "PAGE");
  EXPECT_EQ(fld->result, "3");
  EXPECT_EQ(para(*d, 1).text, "go");
  EXPECT_EQ(para(*d, 1).runs[0].props.link, "http://x.org/");
  EXPECT_TRUE(para(*d, 1).objects.empty());
  EXPECT_EQ(para(*d, 2).runs[0].props.link, "#intro");
  ASSERT_EQ(para(*d, 3).objects.size(), 1u);
  EXPECT_EQ(para(*d, 3).objects[0].as<doc::obj::Field>()->instr, "Hyperlink \"http://y/\"");
}

TEST(DocbinRead, NestedFieldsKeepTheirParagraphsAndInstructions) {
  // A table of contents: its result spans paragraphs and holds hyperlink
  // fields whose results hold page references.
  DocFixture f;
  std::u16string entry1 = field(u"HYPERLINK \\l \"_Toc1\"", u"One\t" + field(u"PAGEREF _Toc1 \\h", u"1"));
  std::u16string entry2 = field(u"HYPERLINK \\l \"_Toc2\"", u"Two\t" + field(u"PAGEREF _Toc2 \\h", u"2"));
  f.text = u"\x13TOC \\o \"1-3\"\x14" + entry1 + u"\r" + entry2 + u"\r\x15" + u"After\r";
  auto d = read_with_password(f.build(), std::nullopt);
  ASSERT_TRUE(d) << d.error().message();
  ASSERT_GE(d->body.size(), 3u);
  const auto& p0 = para(*d, 0);
  ASSERT_FALSE(p0.objects.empty());
  auto* start = p0.objects[0].as<doc::obj::FieldStart>();
  ASSERT_TRUE(start);
  EXPECT_EQ(start->instr, "TOC \\o \"1-3\"");
  EXPECT_EQ(p0.text, "\uFFFCOne\t\uFFFC");
  auto* ref = p0.objects[1].as<doc::obj::Field>();
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->instr, "PAGEREF _Toc1 \\h");
  EXPECT_EQ(ref->result, "1");
  EXPECT_EQ(p0.runs[0].props.link, std::nullopt);
  EXPECT_EQ(p0.runs[1].props.link, "#_Toc1");
  EXPECT_EQ(para(*d, 1).text, "Two\t\uFFFC");
  // The field range closes in the paragraph where the field ends.
  const auto& p2 = para(*d, 2);
  ASSERT_EQ(p2.objects.size(), 1u);
  EXPECT_TRUE(p2.objects[0].is<doc::obj::FieldEnd>());
  EXPECT_EQ(p2.text, "\uFFFCAfter");
}

TEST(DocbinRead, UnclosedFieldKeepsTheRestOfTheStory) {
  DocFixture f;
  f.text = u"a\x13 broken\rstill here\r";
  auto d = read_with_password(f.build(), std::nullopt);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->body.size(), 2u);
  EXPECT_EQ(para(*d, 0).text, "a broken");
  EXPECT_EQ(para(*d, 1).text, "still here");

  f.text =
      u"a\x13PAGE\x14"
      u"5\rtail";
  d = read_with_password(f.build(), std::nullopt);
  ASSERT_TRUE(d);
  EXPECT_EQ(para(*d, 1).text, "tail\uFFFC");
  EXPECT_TRUE(para(*d, 1).objects.back().is<doc::obj::FieldEnd>());
}

std::string def_table(std::initializer_list<int16_t> bounds) {
  std::string op;
  bytes::put16(op, 0xD608);
  std::string body;
  body.push_back(static_cast<char>(bounds.size() - 1));
  for (int16_t b : bounds) bytes::put16(body, static_cast<uint16_t>(b));
  std::string w;
  bytes::put16(w, static_cast<uint16_t>(body.size() + 1));
  return op + w + body;
}

TEST(DocbinRead, TablesAndNestedTables) {
  DocFixture f;
  // Outer row: cell 1 holds "A"; cell 2 holds an inner table of one row
  // with cells "x" and "y". Then the outer row end and a paragraph after.
  f.text =
      u"A\x07"
      u"x\ry\r\rB\x07\x07"
      u"after\r";
  std::string in1 = sprm(0x2416, {1}) + sprm(0x6649, {1, 0, 0, 0});
  std::string in2 = sprm(0x2416, {1}) + sprm(0x6649, {2, 0, 0, 0});
  f.papx[1] = {0, in1};
  f.papx[3] = {0, in2 + sprm(0x244B, {1})};
  f.papx[5] = {0, in2 + sprm(0x244B, {1})};
  f.papx[6] = {0, in2 + sprm(0x244B, {1}) + sprm(0x244C, {1}) + def_table({0, 720, 1440})};
  f.papx[8] = {0, in1};
  f.papx[9] = {0, in1 + sprm(0x2417, {1}) + def_table({0, 1440, 2880})};
  f.papx[15] = {0, ""};
  auto d = read_with_password(f.build(), std::nullopt);
  ASSERT_TRUE(d) << d.error().message();
  ASSERT_EQ(d->body.size(), 2u);
  const doc::Table* t = d->body[0]->table();
  ASSERT_TRUE(t);
  ASSERT_EQ(t->rows.size(), 1u);
  ASSERT_EQ(t->rows[0].cells.size(), 2u);
  EXPECT_EQ(t->grid, (std::vector<float>{72, 72}));
  const auto& c2 = t->rows[0].cells[1].blocks;
  ASSERT_GE(c2.size(), 2u);
  const doc::Table* inner = c2[0]->table();
  ASSERT_TRUE(inner);
  ASSERT_EQ(inner->rows.size(), 1u);
  ASSERT_EQ(inner->rows[0].cells.size(), 2u);
  EXPECT_EQ(inner->rows[0].cells[0].blocks[0]->para()->text, "x");
  EXPECT_EQ(inner->rows[0].cells[1].blocks[0]->para()->text, "y");
  EXPECT_EQ(c2[1]->para()->text, "B");
  EXPECT_EQ(para(*d, 1).text, "after");
}

TEST(DocbinRead, ManyDiskPages) {
  // 300 paragraphs with a bold word each: several character and paragraph pages.
  DocFixture f;
  for (uint32_t i = 0; i < 300; ++i) {
    uint32_t at = static_cast<uint32_t>(f.text.size());
    f.text += u"word plain\r";
    f.chpx.emplace_back(at, at + 4, sprm(0x0835, {1}));
    f.papx[at + 10] = {0, i % 2 ? sprm(0x2461, {2}) : std::string()};
  }
  auto d = read_with_password(f.build(), std::nullopt);
  ASSERT_TRUE(d) << d.error().message();
  ASSERT_EQ(d->body.size(), 300u);
  for (size_t i = 0; i < 300; ++i) {
    const auto& p = para(*d, i);
    ASSERT_EQ(p.runs.size(), 2u) << i;
    EXPECT_EQ(p.runs[0].props.bold, true);
    EXPECT_EQ(p.props.align, i % 2 ? std::optional(doc::Align::right) : std::nullopt);
  }
}

std::string record(uint16_t type, uint16_t instance, std::string_view body) {
  std::string r;
  bytes::put16(r, static_cast<uint16_t>(instance << 4));
  bytes::put16(r, type);
  bytes::put32(r, static_cast<uint32_t>(body.size()));
  return r + std::string(body);
}

TEST(DocbinRead, InlinePictureFromTheDataStream) {
  // PICF (MM_SHAPE) at Data offset 16: a shape with a description and a
  // crop, then a BLIP store entry holding a PNG BLIP.
  std::string png = "\x89PNG\r\n\x1a\nnot really";
  std::string blip = record(0xF01E, 0x6E0, std::string(17, '\0') + png);
  std::string fbse(36, '\0');
  fbse += blip;
  std::string desc;
  for (char c : std::string("A chart")) desc += c, desc += '\0';
  desc += std::string(2, '\0');
  std::string fopt;
  bytes::put16(fopt, 0x0102), bytes::put32(fopt, 0x4000);  // crop 0.25 from the left
  bytes::put16(fopt, 0x8381), bytes::put32(fopt, static_cast<uint32_t>(desc.size()));
  fopt += desc;
  std::string sp = record(0xF00A, 75, std::string(8, '\0')) + record(0xF00B, 2, fopt);
  std::string container = record(0xF004, 0, sp) + record(0xF007, 6, fbse);
  std::string picf;
  bytes::put32(picf, static_cast<uint32_t>(68 + container.size()));
  bytes::put16(picf, 68), bytes::put16(picf, 0x64);
  picf.append(20, '\0');
  bytes::put16(picf, 2880), bytes::put16(picf, 1440);
  bytes::put16(picf, 500), bytes::put16(picf, 0);
  picf.resize(68, '\0');
  DocFixture f;
  f.data = std::string(16, '\0') + picf + container;
  f.text =
      u"a\x01"
      u"b\x01";
  std::string loc;
  bytes::put16(loc, 0x6A03), bytes::put32(loc, 16);
  f.chpx.emplace_back(1, 2, loc);
  auto d = read_with_password(f.build(), std::nullopt);
  ASSERT_TRUE(d) << d.error().message();
  const auto& p = para(*d, 0);
  EXPECT_EQ(p.text, "a\uFFFCb");  // the second picture character has no location
  ASSERT_EQ(p.objects.size(), 1u);
  auto* img = p.objects[0].as<doc::obj::Image>();
  ASSERT_TRUE(img);
  EXPECT_EQ(img->media, "image1.png");
  EXPECT_EQ(img->alt, "A chart");
  EXPECT_FLOAT_EQ(img->crop[0], 0.25f);
  EXPECT_FLOAT_EQ(img->w, 144 * 0.5f * 0.75f);
  EXPECT_FLOAT_EQ(img->h, 72);
  ASSERT_TRUE(d->media.contains("image1.png"));
  EXPECT_EQ(*d->media.at("image1.png"), doc::Bytes(png.begin(), png.end()));
}

}  // namespace
}  // namespace folimo::docbin
