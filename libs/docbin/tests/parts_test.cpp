#include <gtest/gtest.h>

#include <zlib.h>

#include "docbin/fkp.h"
#include "docbin/fmt.h"
#include "docbin/list.h"
#include "docbin/media.h"
#include "docbin/metadata.h"
#include "docbin/notes.h"
#include "docbin/officeart.h"
#include "docbin/piece.h"
#include "docbin/read.h"
#include "docbin/sections.h"
#include "docbin/stsh.h"
#include "docbin/table.h"
#include "fixture.h"

namespace folimo::docbin {
namespace {

using bytes::put16;
using bytes::put32;
using test::sprm;

TEST(DocbinParts, PieceTable) {
  std::string clx;
  clx += "\x03";
  EXPECT_EQ(PieceTable::parse(clx, 0, 1).error().message(), "malformed document: unexpected Clx item 0x03");
  clx = std::string("\x01\x02\x00\xAA\xBB", 5);
  EXPECT_EQ(PieceTable::parse(clx, 0, 5).error().message(), "malformed document: Clx ends before the Pcdt");
  EXPECT_EQ(PieceTable::parse(clx, 3, 5).error().message(),
            "malformed document: Clx at 3+5 is outside the Table stream");
  // CPs 0, 10, 5, 20: the second piece is empty. Piece 1 compressed at byte 0.
  std::string t("\x02", 1);
  put32(t, 4 * 4 + 3 * 8);
  for (uint32_t cp : {0u, 10u, 5u, 20u}) put32(t, cp);
  for (int i = 0; i < 3; ++i) {
    put16(t, 0);
    put32(t, 0x40000000);
    put16(t, 0);
  }
  auto pt = PieceTable::parse(t, 0, static_cast<uint32_t>(t.size()));
  ASSERT_TRUE(pt);
  EXPECT_EQ(pt->cps, (std::vector<uint32_t>{0, 10, 10, 20}));
  std::string word("\x80\x81\x92\xE9", 4);
  EXPECT_EQ(pt->char_at(word, 0).ch, U'\u20AC');
  EXPECT_EQ(pt->char_at(word, 1).ch, U'\u0081');
  EXPECT_EQ(pt->char_at(word, 2).ch, U'\u2019');
  EXPECT_EQ(pt->char_at(word, 3).ch, U'\u00E9');
  auto gap = pt->char_at(word, 4);
  EXPECT_TRUE(gap.gap);
  EXPECT_EQ(gap.next, 10u);
}

TEST(DocbinParts, Toggles) {
  doc::CharProps base, set;
  base.bold = true;
  std::vector<std::string> fonts{"Arial"};
  auto apply = [&](uint16_t op, uint8_t v, const doc::CharProps& b) {
    doc::CharProps p;
    fmt::apply_char(p, Sprm{op, std::string(1, static_cast<char>(v))}, b, fonts);
    return p;
  };
  EXPECT_EQ(apply(0x0835, 0x81, {}).bold, true);
  EXPECT_EQ(apply(0x0835, 0x81, base).bold, false);
  EXPECT_EQ(apply(0x0835, 0x80, base).bold, std::nullopt);
  EXPECT_EQ(apply(0x2A42, 0, {}).color, doc::TextColor::Auto());
  EXPECT_EQ(apply(0x2A42, 17, {}).color, std::nullopt);
  EXPECT_EQ(apply(0x2A0C, 7, {}).highlight, doc::Highlight::yellow);
  EXPECT_EQ(apply(0x2A3E, 43, {}).underline, doc::Underline::single);
  EXPECT_EQ(apply(0x085A, 1, {}).rtl, true);  // right-to-left run
  doc::CharProps p;
  fmt::apply_char(p, Sprm{0x4A43, std::string("\x00\x00", 2)}, {}, fonts);
  EXPECT_EQ(p.size, 1.0f);
  fmt::apply_char(p, Sprm{0x4A43, std::string("\x88\x13", 2)}, {}, fonts);
  EXPECT_EQ(p.size, 1638.0f);
  fmt::apply_char(p, Sprm{0x4A4F, std::string("\x01\x00", 2)}, {}, fonts);
  EXPECT_EQ(p.font, std::nullopt);
  fmt::apply_char(p, Sprm{0x4A5E, std::string("\x00\x00", 2)}, {}, fonts);
  EXPECT_EQ(p.fontCs, "Arial");
  fmt::apply_char(p, Sprm{0x485F, std::string("\x01\x04", 2)}, {}, fonts);
  EXPECT_EQ(p.langBidi, "ar-SA");
}

TEST(DocbinParts, ParagraphModifiers) {
  auto para = [](std::string g) {
    doc::ParaProps p;
    p.keepLines = true;
    for (const Sprm& s : fmt::sprms(g)) fmt::apply_para(p, s);
    return p;
  };
  EXPECT_EQ(para(sprm(0x2640, {9})).outlineLevel, 8);
  EXPECT_EQ(para(sprm(0x2405, {0})).keepLines, false);  // a style's keep flag can be cleared
  EXPECT_EQ(para(sprm(0x2441, {1})).bidi, true);
  auto ls = [&](std::initializer_list<uint8_t> a) { return *para(sprm(0x6412, a)).lineSpacing; };
  EXPECT_EQ(ls({0x10, 0xFF, 0, 0}), (doc::LineSpacing{doc::LineRule::exactly, 12}));
  EXPECT_EQ(ls({0xF0, 0x00, 1, 0}), (doc::LineSpacing{doc::LineRule::multiple, 1}));
  EXPECT_EQ(ls({0, 0, 1, 0}), (doc::LineSpacing{doc::LineRule::multiple, 0.06f}));
  // Tabs: delete at 72 pt removes 72.9 and leaves a clearing stop; adding 36 twice keeps one.
  doc::ParaProps t;
  t.tabs = std::vector<doc::TabStop>{{72.9f, doc::TabAlign::left, doc::TabLeader::none}};
  std::string op = sprm(0xC60D, {10, 1, 0xA0, 0x05, 2, 0xD0, 0x02, 0xD0, 0x02, 0x01, 0x09});
  for (const Sprm& s : fmt::sprms(op)) fmt::apply_para(t, s);
  ASSERT_EQ(t.tabs->size(), 2u);
  EXPECT_EQ((*t.tabs)[0], (doc::TabStop{36, doc::TabAlign::center, doc::TabLeader::dot}));
  EXPECT_EQ((*t.tabs)[1], (doc::TabStop{72, doc::TabAlign::clear, doc::TabLeader::none}));
  doc::ParaProps keep;
  keep.tabs = std::vector<doc::TabStop>{{72, doc::TabAlign::left, doc::TabLeader::none}};
  std::string missing_add = sprm(0xC60D, {3, 1, 0xA0, 0x05});
  for (const Sprm& s : fmt::sprms(missing_add)) fmt::apply_para(keep, s);
  EXPECT_EQ(keep.tabs->size(), 1u);
  // A cut-short last modifier is dropped with nothing after it.
  EXPECT_EQ(fmt::sprms(sprm(0x0835, {1}) + sprm(0x4A43, {1})).size(), 1u);
}

TEST(DocbinParts, StyleNames) {
  EXPECT_EQ(fmt::style_id("Body Text"), "Body text");
  EXPECT_EQ(fmt::style_id("my list style"), "My List Style");
  EXPECT_EQ(fmt::style_id("heading 1"), "Heading 1");
  EXPECT_EQ(fmt::style_id("  normal "), "Normal");
  EXPECT_EQ(fmt::heading_level("heading 01"), 1);
  EXPECT_EQ(fmt::heading_level("HEADING 3  "), 3);
  EXPECT_EQ(fmt::heading_level("heading +"), 0);
  EXPECT_EQ(fmt::heading_level("heading 10"), 0);
  std::vector<RawStyle> raw(3);
  raw[0] = RawStyle{"Normal", sprm(0x2405, {1}), sprm(0x0835, {1}), 4095, 1};
  raw[1] = RawStyle{"heading 3", "", sprm(0x0835, {0x81}), 0, 1};
  raw[2] = RawStyle{"loop", "", "", 2, 1};
  auto sheet = fmt::stylesheet(raw, {"Times"});
  EXPECT_EQ(sheet.defaultChr.font, "Times");
  EXPECT_EQ(sheet.defaultChr.size, 10.0f);
  ASSERT_EQ(sheet.styles.size(), 3u);
  EXPECT_EQ(sheet.styles[1].id, "Heading 3");
  EXPECT_EQ(sheet.styles[1].basedOn, "Normal");
  EXPECT_EQ(sheet.styles[1].para.outlineLevel, 2);
  EXPECT_EQ(sheet.styles[1].para.keepLines, true);
  EXPECT_EQ(sheet.styles[1].chr.bold, false);  // toggled against the base
  EXPECT_EQ(sheet.styles[2].basedOn, std::nullopt);
}

TEST(DocbinParts, ListLevels) {
  list::RawLvl l;
  l.text = {0, u'.'};
  l.nums = {1};
  auto lv = list::level_of(l, 2, {});
  EXPECT_EQ(lv.text, "%1.");
  EXPECT_EQ(lv.indent, 54);
  EXPECT_EQ(lv.hanging, 18);
  EXPECT_EQ(lv.start, 1u);
  l.text = {0xF0B7};
  EXPECT_EQ(list::level_of(l, 0, {}).text, "\u2022");
  l.text = {};
  EXPECT_EQ(list::level_of(l, 0, {}).text, "\u2022");
  // Characters at or above U+1000 stay themselves; letters are not bullets.
  l.text = {0, u'\u3001', u'o'};
  EXPECT_EQ(list::level_of(l, 0, {}).text, "%1\u3001o");
  EXPECT_EQ(list::format_of(23), doc::NumFormat::bullet);
  EXPECT_EQ(list::format_of(255), doc::NumFormat::none);
  EXPECT_EQ(list::format_of(46), doc::NumFormat::arabicAlpha);
  EXPECT_EQ(list::format_of(48), doc::NumFormat::arabicAbjad);
  EXPECT_EQ(list::format_of(51), doc::NumFormat::hindiNumbers);
  EXPECT_EQ(list::format_of(200), doc::NumFormat::decimal);
}

// A PLC of CPs with `size`-byte data items (zeros).
std::string plc(std::vector<uint32_t> cps, size_t size) {
  std::string s;
  for (uint32_t c : cps) put32(s, c);
  s.append((cps.size() - 1) * size, '\0');
  return s;
}

TEST(DocbinParts, NotesSectionsAndBookmarks) {
  test::DocFixture f;
  f.text = test::u16("x");
  f.tables[2] = plc({3, 8, 20}, 2);
  f.tables[3] = plc({0, 10, 10, 25}, 0);
  std::string sed = plc({0, 5}, 12);
  f.tables[6] = sed;
  f.tables[11] = plc({0, 10, 5, 20}, 0);
  std::string names;
  put16(names, 0xFFFF), put16(names, 2), put16(names, 0);
  put16(names, 1), names += std::string("a\0", 2);
  put16(names, 0);
  f.tables[21] = names;
  f.tables[22] = plc({50, 40, 99}, 4);
  f.tables[23] = plc({50, 30, 99}, 0);
  auto s = f.streams();
  auto fib = Fib::parse(s["/WordDocument"]);
  ASSERT_TRUE(fib);
  const std::string& t = s["/1Table"];
  auto n = notes::parse_notes(t, *fib, 2, 3);
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0].start, 0u);
  EXPECT_EQ(n[1].ref, 20u);  // the empty second range is dropped, the third keeps its own index
  auto hs = sections::header_stories(t, *fib);
  ASSERT_EQ(hs.size(), 3u);
  EXPECT_EQ(hs[1], (std::pair<uint32_t, uint32_t>{10, 10}));
  EXPECT_EQ(hs[2], (std::pair<uint32_t, uint32_t>{5, 5}));
  auto secs = sections::parse(s["/WordDocument"], t, *fib);
  ASSERT_EQ(secs.size(), 1u);
  EXPECT_EQ(secs[0].end, 5u);
  EXPECT_EQ(secs[0].props.pageW, 612);
  auto bm = notes::parse_bookmarks(t, *fib);
  ASSERT_EQ(bm.size(), 2u);  // the second has an empty name; only "a" remains
  EXPECT_FALSE(bm[0].second.end);
  EXPECT_TRUE(bm[1].second.end);
  EXPECT_EQ(bm[0].first, 50u);
}

TEST(DocbinParts, SectionModifiers) {
  test::DocFixture f;
  f.text = test::u16("x");
  std::string sepx;
  std::string g = sprm(0xB01F, {0x68, 0x41}) + sprm(0xB020, {0x3E, 0x2E}) + sprm(0x500B, {0xFF, 0xFF}) +
                  sprm(0x501C, {0xFD, 0xFF}) + sprm(0x9023, {0x9C, 0xFF}) + sprm(0x3228, {1});
  put16(sepx, static_cast<uint16_t>(g.size()));
  sepx += g;
  std::string sed;
  put32(sed, 0), put32(sed, 1);
  put16(sed, 0), put32(sed, 3000), put16(sed, 0), put32(sed, 0);
  f.tables[6] = sed;
  auto s = f.streams();
  auto& w = s["/WordDocument"];
  w.resize(3000, '\0');
  w += sepx;
  auto fib = Fib::parse(w);
  auto secs = sections::parse(w, s["/1Table"], *fib);
  ASSERT_EQ(secs.size(), 1u);
  const auto& p = secs[0].props;
  EXPECT_FLOAT_EQ(p.pageW, 837.2f);
  EXPECT_FLOAT_EQ(p.pageH, 591.9f);
  EXPECT_TRUE(p.landscape);
  EXPECT_EQ(p.columns.count, 44u);
  EXPECT_EQ(p.pageNumStart, 0);
  EXPECT_EQ(p.marginTop, 0);
  EXPECT_TRUE(p.rtl);
}

TEST(DocbinParts, TableRows) {
  std::string g = sprm(0x9407, {0x70, 0xFE}) + sprm(0x9601, {0xD0, 0x02}) + sprm(0x9602, {0x6C, 0x00}) +
                  sprm(0xD605, {8, 6, 3, 6, 0, 0, 0, 0, 0});
  auto r = table::decode(g);
  EXPECT_EQ(r.height, 20.0f);
  EXPECT_EQ(r.heightRule, doc::HeightRule::exact);
  EXPECT_NEAR(*r.indent, 30.6f, 1e-4);
  ASSERT_TRUE(r.borders[0]);
  EXPECT_EQ(r.borders[0]->style, doc::BorderStyle::double_);
  EXPECT_EQ(r.borders[0]->width, 0.75f);
  EXPECT_EQ(r.borders[0]->color, (doc::Rgb{255, 0, 0}));
  EXPECT_FALSE(r.borders[1]);
  // Merge (0, 3) over four cells.
  std::vector<ParaOut> paras;
  for (const char* t : {"a", "b", "", "d"}) {
    ParaOut p;
    p.para.text = t;
    if (*t) p.para.runs.push_back(doc::Run{1, {}});
    p.row.inTable = true;
    p.row.cellEnd = true;
    paras.push_back(std::move(p));
  }
  ParaOut end;
  end.row.inTable = end.row.rowEnd = end.row.cellEnd = true;
  end.row.merges.emplace_back(0, 3);
  end.row.bounds = {0, 10, 20, 30, 40};
  paras.push_back(std::move(end));
  auto blocks = table::assemble(std::move(paras));
  ASSERT_EQ(blocks.size(), 1u);
  const auto& row = blocks[0]->table()->rows[0];
  ASSERT_EQ(row.cells.size(), 2u);
  EXPECT_EQ(row.cells[0].props.span, 3u);
  EXPECT_EQ(row.cells[0].blocks.size(), 2u);
}

std::string dib(int w, int h) {
  std::string d;
  put32(d, 40), put32(d, static_cast<uint32_t>(w)), put32(d, static_cast<uint32_t>(h));
  put16(d, 1), put16(d, 24);
  d.append(24, '\0');
  int stride = (w * 3 + 3) & ~3;
  d.append(static_cast<size_t>(stride * h), '\x7F');
  return d;
}

TEST(DocbinParts, BlipsAndThePictureStore) {
  auto png = officeart::blip({std::string(17, '\0') + dib(2, 2), 0x7A8, 0xF01F}, 1 << 20);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->ext, "png");
  EXPECT_FALSE(png->cannot_draw);
  EXPECT_EQ(png->bytes.substr(1, 3), "PNG");
  auto broken = officeart::dib_to_png(std::string("\x28\0\0\0", 4) + std::string(40, '\xFF'), 1 << 20);
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->ext, "bmp");
  EXPECT_TRUE(broken->cannot_draw);
  // A compressed WMF that inflates past its stated size fails.
  std::string wmf(1001, 'w');
  uLongf n = compressBound(wmf.size());
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(wmf.data()), wmf.size());
  z.resize(n);
  auto meta = [&](uint32_t cb) {
    std::string b(16, '\0');
    put32(b, cb);
    b.append(24, '\0');
    put32(b, static_cast<uint32_t>(z.size()));
    b.push_back(0), b.push_back(static_cast<char>(0xFE));
    return officeart::blip({b + z, 0x216, 0xF01B}, 1 << 20);
  };
  EXPECT_FALSE(meta(1000));
  ASSERT_TRUE(meta(1001));
  EXPECT_EQ(meta(1001)->ext, "wmf");

  Pictures pics;
  EXPECT_EQ(pics.insert({"a", "png", false}), "image1.png");
  EXPECT_EQ(pics.insert({"b", "jpeg", false}), "image2.jpeg");
  pics.budget = 3;
  EXPECT_FALSE(pics.insert({"cc", "png", false}));
  EXPECT_EQ(pics.insert({"c", "gif", false}), "image3.gif");
  // A raw JPEG eight bytes after a 68-byte header, mx 0, 1440 twips wide.
  Pictures store;
  std::string data(8, 'x');
  std::string picf;
  std::string jpeg = "\xFF\xD8\xFF\xE0rest";
  put32(picf, static_cast<uint32_t>(68 + 8 + jpeg.size()));
  put16(picf, 68), put16(picf, 0);
  picf.append(20, '\0');
  put16(picf, 1440), put16(picf, 32000);
  put16(picf, 0), put16(picf, 0);
  picf.resize(68, '\0');
  data += picf + std::string(8, '\0') + jpeg;
  auto in = store.get(data, 8);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->name, "image1.jpeg");
  EXPECT_EQ(in->w, 72);
  EXPECT_EQ(in->h, 1584);
  EXPECT_EQ(*store.media.at("image1.jpeg"), doc::Bytes(jpeg.begin(), jpeg.end()));
  EXPECT_EQ(store.get(data, 8), in);
  EXPECT_EQ(store.media.size(), 1u);
  EXPECT_FALSE(store.get(data, 9));
  EXPECT_EQ(media::sniff(std::string(12, '\0') + "GIF8"), 12u);
}

TEST(DocbinParts, SummaryInformation) {
  auto stream = [](uint16_t cp, std::vector<std::pair<uint32_t, std::string>> props) {
    std::string s;
    put16(s, 0xFFFE), put16(s, 0), put32(s, 0);
    s.append(16, '\0');
    put32(s, 1);
    const uint8_t id[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                            0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    s.append(reinterpret_cast<const char*>(id), 16);
    put32(s, 48);
    std::vector<std::pair<uint32_t, std::string>> values;
    if (cp) {
      std::string v;
      put32(v, 2), put16(v, cp), put16(v, 0);
      values.emplace_back(1, v);
    }
    for (auto& [k, text] : props) {
      std::string v;
      put32(v, 30), put32(v, static_cast<uint32_t>(text.size() + 1));
      v += text + '\0';
      while (v.size() % 4) v.push_back(0);
      values.emplace_back(k, v);
    }
    std::string set;
    uint32_t off = 8 + 8 * static_cast<uint32_t>(values.size());
    std::string body;
    for (auto& [k, v] : values) {
      put32(set, k), put32(set, off + static_cast<uint32_t>(body.size()));
      body += v;
    }
    std::string head;
    put32(head, 8 + static_cast<uint32_t>(set.size() + body.size()));
    put32(head, static_cast<uint32_t>(values.size()));
    return s + head + set + body;
  };
  auto c = metadata::parse(stream(1252, {{2,
                                          "\x93"
                                          "A\x94"},
                                         {4, "Ann"},
                                         {9, "12"}}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->title, "\u201CA\u201D");
  EXPECT_EQ(c->creator, "Ann");
  EXPECT_EQ(c->revision, 12u);
  EXPECT_EQ(metadata::parse(stream(1252, {{9, "v2"}}))->revision, 0u);
  EXPECT_FALSE(metadata::parse(stream(0, {{2, "T"}})));
  EXPECT_EQ(metadata::parse(stream(932, {{2, "T"}}))->title, "");
  EXPECT_EQ(metadata::parse(stream(1256, {{2, "\xC7"}}))->title, "\u0627");  // Arabic code page
}

}  // namespace
}  // namespace folimo::docbin
