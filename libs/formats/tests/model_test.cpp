#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/model.h"
#include "test_util.h"

namespace folimo::formats::model {
namespace {

using testing::text_para;

TEST(FlowModel, PushTextMergesEqualFormats) {
  Para p;
  p.push_text("a", Fmt{});
  p.push_text("b", Fmt{});
  p.push_text("", Fmt{});
  ASSERT_EQ(p.inlines.size(), 1u);
  EXPECT_EQ(p.inlines[0].as<Inline::Text>()->text, "ab");

  Fmt f12, f125;
  f12.size = 12;
  f125.size = 12.5f;
  Para q;
  q.push_text("a", f12);
  q.push_text("b", f125);
  EXPECT_EQ(q.inlines.size(), 2u);

  Fmt nan;
  nan.size = std::numeric_limits<float>::quiet_NaN();
  Para r;
  r.push_text("a", nan);
  r.push_text("b", nan);
  EXPECT_EQ(r.inlines.size(), 2u);
}

TEST(FlowModel, TextAndTrim) {
  Para p;
  p.push_text("x = ", Fmt{});
  p.inlines.push_back(Inline{Inline::Equation{"a/b", false}});
  p.inlines.push_back(Inline{Img{"png", "", nullptr, 1, 1}});
  EXPECT_EQ(p.text(), "x = a/b");

  Para t;
  Fmt bold;
  bold.bold = true;
  t.push_text("  ", Fmt{});
  t.push_text("  Hello ", bold);
  t.inlines.push_back(Inline{Img{"png", "", nullptr, 1, 1}});
  t.trim_with(U" \t", U" \t");
  ASSERT_EQ(t.inlines.size(), 2u);
  EXPECT_EQ(t.inlines[0].as<Inline::Text>()->text, "Hello ");
  EXPECT_TRUE(t.inlines[1].as<Inline::Image>());
}

TEST(FlowModel, CellText) {
  Cell c;
  c.blocks.push_back(FBlock{text_para("a")});
  c.blocks.push_back(FBlock{text_para("b")});
  FTable inner;
  Cell x, y;
  x.blocks.push_back(FBlock{text_para("c")});
  y.blocks.push_back(FBlock{text_para("d")});
  inner.rows.push_back({x, y});
  c.blocks.push_back(FBlock{inner});
  EXPECT_EQ(c.text(), "a\nb\nc d");
}

TEST(FlowModel, InsertCovered) {
  auto table = [](uint32_t rowspan) {
    FTable t;
    Cell big;
    big.rowspan = rowspan;
    big.colspan = 2;
    t.rows.push_back({big, Cell{}});
    t.rows.push_back({Cell{}});
    t.rows.push_back({Cell{}});
    return t;
  };
  for (uint32_t span : {3u, 5u}) {
    FTable t = table(span);
    t.insert_covered();
    for (size_t r = 1; r < 3; ++r) {
      ASSERT_EQ(t.rows[r].size(), 2u) << span;
      EXPECT_TRUE(t.rows[r][0].covered);
      EXPECT_EQ(t.rows[r][0].colspan, 2u);
      EXPECT_FALSE(t.rows[r][1].covered);
    }
  }
  FTable none = table(1);
  none.insert_covered();
  EXPECT_EQ(none.rows[1].size(), 1u);
  FTable full = table(2);
  full.rows[1].resize(64);
  full.insert_covered();
  EXPECT_EQ(full.rows[1].size(), 64u);
}

TEST(FlowUtil, ParseColor) {
  struct Case {
    std::string_view in;
    std::optional<std::string> hex;
  } cases[] = {
      {" #ABC ", "AABBCC"},
      {"#abg", std::nullopt},
      {"#a0b0c0", "A0B0C0"},
      {"rgb(255, 0, 0)", "FF0000"},
      {"RGBA(50%, 100%, 0%, 0.5)", "80FF00"},
      {"rgb(300,-5,12.4)", "FF000C"},
      {"rgb(1,2)", std::nullopt},
      {"rgb(a,b,c)", std::nullopt},
      {"Fuchsia", "FF00FF"},
      {"transparent", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = parse_color(c.in);
    if (!c.hex)
      EXPECT_FALSE(got) << c.in;
    else
      EXPECT_EQ(got ? got->hex() : "none", *c.hex) << c.in;
  }
}

TEST(FlowUtil, MakeImgSizes) {
  auto png = testing::png(2000, 1000);
  auto img = make_img(png, std::nullopt, std::nullopt, "alt");
  ASSERT_TRUE(img);
  EXPECT_EQ(img->format, "png");
  EXPECT_FLOAT_EQ(img->width, 468);
  EXPECT_FLOAT_EQ(img->height, 234);
  auto small = make_img(testing::png(400, 200), 200.0f, std::nullopt, "");
  EXPECT_FLOAT_EQ(small->width, 200);
  EXPECT_FLOAT_EQ(small->height, 100);
  auto zero = make_img(testing::png(400, 200), 0.0f, std::nullopt, "");
  EXPECT_FLOAT_EQ(zero->width, 300);
  std::vector<uint8_t> damaged(png.begin(), png.begin() + 8);
  damaged.resize(40, 0xAB);
  auto d = make_img(damaged, std::nullopt, std::nullopt, "");
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->width, 72);
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  EXPECT_FALSE(make_img(tiff, std::nullopt, std::nullopt, ""));
  std::string svg = "<svg/>";
  EXPECT_FALSE(make_img(std::vector<uint8_t>(svg.begin(), svg.end()), std::nullopt, std::nullopt, ""));
}

TEST(FlowUtil, Base64DataUriPercent) {
  auto s = [](const std::optional<std::vector<uint8_t>>& v) {
    return v ? std::string(v->begin(), v->end()) : std::string("<none>");
  };
  EXPECT_EQ(s(base64_decode("YWJj")), "abc");
  EXPECT_EQ(s(base64_decode("YW Jj")), "abc");
  EXPECT_EQ(s(base64_decode("YWJj=garbage!")), "abc");
  EXPECT_EQ(s(base64_decode("YW*j")), "<none>");
  EXPECT_EQ(s(base64_decode("YQ")), "a");
  std::string abc = "abcd";
  EXPECT_EQ(base64_encode(std::vector<uint8_t>(abc.begin(), abc.end())), "YWJjZA==");
  EXPECT_EQ(s(data_uri("data:text/plain;base64,YWJj")), "abc");
  EXPECT_EQ(s(data_uri("data:,a%20b")), "a b");
  EXPECT_EQ(s(data_uri("data:text/plain")), "<none>");
  EXPECT_EQ(s(data_uri("DATA:,x")), "<none>");
  EXPECT_EQ(s(percent_decode("%41%4a%7")), "AJ%7");
  EXPECT_EQ(s(percent_decode("%+5")), "%+5");
  EXPECT_EQ(mime_of("PNG"), "application/octet-stream");
  EXPECT_EQ(mime_of("jpg"), "image/jpeg");
  EXPECT_TRUE(is_mono("Courier New"));
  EXPECT_TRUE(is_mono("DejaVu Sans Mono"));
  EXPECT_TRUE(is_mono("Monaco"));
  EXPECT_FALSE(is_mono("Monaco "));
  EXPECT_FALSE(is_mono("Arial"));
}

Para item(std::string_view t, bool numbered, uint8_t level) {
  Para p = text_para(t);
  p.list = numbered;
  p.level = level;
  return p;
}

TEST(FlowToDoc, EmptyFlowAndKinds) {
  doc::SectionProps page;
  page.pageW = 500;
  doc::Document d = to_doc_in(Flow{}, page);
  ASSERT_EQ(d.body.size(), 1u);
  EXPECT_EQ(d.lastSection, page);
  EXPECT_TRUE(d.core.title.empty());

  Flow f;
  Para h0 = text_para("h");
  h0.kind = ParaKind::Heading;
  h0.heading = 0;
  Para h9 = h0;
  h9.heading = 9;
  Para title = item("t", true, 0);
  title.kind = ParaKind::Title;
  f.blocks = {FBlock{h0}, FBlock{h9}, FBlock{title}};
  doc::Document e = to_doc_in(f, page);
  EXPECT_EQ(e.body[0]->para()->props.style, "Heading1");
  EXPECT_EQ(e.body[1]->para()->props.style, "Heading6");
  EXPECT_EQ(e.body[2]->para()->props.style, "Title");
  EXPECT_TRUE(e.body[2]->para()->props.numbering);
}

TEST(FlowToDoc, ListRuns) {
  Flow f;
  f.blocks = {FBlock{item("a", false, 0)}, FBlock{item("b", false, 0)}, FBlock{item("c", false, 0)},
              FBlock{item("d", true, 0)}};
  doc::Document d = to_doc_in(f, doc::SectionProps{});
  ASSERT_EQ(d.numbering.nums.size(), 2u);
  EXPECT_EQ(d.numbering.nums[0].id, 1u);
  EXPECT_EQ(d.numbering.nums[1].id, 2u);
  EXPECT_EQ(d.body[3]->para()->props.numbering->num, 2u);

  Flow g;
  g.blocks = {FBlock{item("a", false, 0)}, FBlock{item("b", true, 1)}, FBlock{item("c", true, 1)}};
  doc::Document e = to_doc_in(g, doc::SectionProps{});
  ASSERT_EQ(e.numbering.nums.size(), 1u);
  const auto& lv = e.numbering.abstracts[0].levels;
  EXPECT_EQ(lv[0].format, doc::NumFormat::bullet);
  EXPECT_NE(lv[1].format, doc::NumFormat::bullet);
  EXPECT_EQ(lv[2].format, doc::NumFormat::bullet);
  EXPECT_EQ(e.body[1]->para()->props.style, "ListParagraph");
}

TEST(FlowToDoc, TextCleaningAndRuns) {
  Flow f;
  Para p;
  p.push_text(std::string("a\0b\xEF\xBF\xBC"
                          "c\td",
                          9),
              Fmt{});
  f.blocks.push_back(FBlock{p});
  Para b;
  Fmt bold;
  bold.bold = true;
  b.push_text("a", bold);
  b.inlines.push_back(Inline{Inline::Bookmark{"m"}});
  b.push_text("b", bold);
  f.blocks.push_back(FBlock{b});
  doc::Document d = to_doc_in(f, doc::SectionProps{});
  EXPECT_EQ(d.body[0]->para()->text, "abc\td");
  EXPECT_EQ(d.body[1]->para()->runs.size(), 3u);
}

TEST(FlowToDoc, RevisionsShared) {
  RevMark m{"Ann", "2024-01-01T00:00:00Z", std::nullopt};
  Fmt ins;
  ins.ins = m;
  Fmt ins_id = ins;
  ins_id.ins->id = 7;
  Para p1, p2;
  p1.push_text("a", ins);
  p1.push_text("b", Fmt{});
  p1.push_text("c", ins);
  p2.push_text("d", ins);
  p2.push_text("e", ins_id);
  Flow f;
  f.blocks = {FBlock{p1}, FBlock{p2}};
  doc::Document d = to_doc_in(f, doc::SectionProps{});
  EXPECT_EQ(d.revisions.size(), 2u);
}

TEST(FlowToDoc, Tables) {
  FTable t;
  std::vector<Cell> wide(70);
  t.rows.push_back(wide);
  Flow f;
  f.blocks = {FBlock{t}, FBlock{FTable{}}};
  doc::Document d = to_doc_in(f, doc::SectionProps{});
  ASSERT_TRUE(d.body[0]->table());
  EXPECT_EQ(d.body[0]->table()->grid.size(), 63u);
  EXPECT_EQ(d.body[0]->table()->rows[0].cells.size(), 63u);
  EXPECT_TRUE(d.body[1]->para());  // the empty table is dropped

  FTable spans;
  Cell top;
  top.rowspan = 3;
  Cell cov;
  cov.covered = true;
  spans.rows = {{top, Cell{}}, {cov, Cell{}}, {cov, Cell{}}};
  spans.widths = {100, 200, 300};  // one too many: equal widths
  Flow g;
  g.blocks = {FBlock{spans}};
  doc::Document e = to_doc_in(g, doc::SectionProps{});
  const doc::Table* et = e.body[0]->table();
  EXPECT_FLOAT_EQ(et->grid[0], (612 - 144) / 2.0f);
  EXPECT_EQ(et->rows[0].cells[0].props.vmerge, doc::VMerge::restart);
  EXPECT_EQ(et->rows[1].cells[0].props.vmerge, doc::VMerge::continue_);
}

TEST(FlowToDoc, NestedTablesFlattenPastEight) {
  FBlock inner{text_para("deep")};
  for (int i = 0; i < 9; ++i) {
    FTable t;
    Cell c;
    c.blocks.push_back(inner);
    t.rows.push_back({c});
    inner = FBlock{t};
  }
  Flow f;
  f.blocks = {inner};
  doc::Document d = to_doc_in(f, doc::SectionProps{});
  const doc::Blocks* blocks = &d.body;
  int depth = 0;
  while ((*blocks)[0]->table()) {
    blocks = &(*blocks)[0]->table()->rows[0].cells[0].blocks;
    ++depth;
  }
  EXPECT_EQ(depth, 8);
  EXPECT_EQ((*blocks)[0]->para()->text, "deep");
}

TEST(FlowToDoc, PictureSizes) {
  Img img{"png", "", std::make_shared<const std::vector<uint8_t>>(testing::png(4, 4)),
          std::numeric_limits<float>::quiet_NaN(), 5000};
  Para p;
  p.inlines.push_back(Inline{img});
  Flow f;
  f.blocks = {FBlock{p}};
  doc::Document d = to_doc_in(f, doc::SectionProps{});
  const auto* o = d.body[0]->para()->objects[0].as<doc::obj::Image>();
  ASSERT_TRUE(o);
  EXPECT_FLOAT_EQ(o->w, 72);
  EXPECT_FLOAT_EQ(o->h, 1584);
  EXPECT_EQ(d.media.size(), 1u);
}

TEST(DocToFlow, PageBreaksAndDeletions) {
  doc::Document d = doc::Document::from_text("a\fb");
  Flow f = flow_of(d, false);
  ASSERT_EQ(f.blocks.size(), 2u);
  EXPECT_EQ(f.blocks[1].para()->text(), "b");
  EXPECT_TRUE(f.blocks[1].para()->page_break);

  doc::Document e = doc::Document::from_text("keep gone");
  e.revisions.push_back(doc::Revision{doc::RevisionKind::delete_, "Ann", "d", std::nullopt});
  auto& p = *doc::block_mut(e.body[0]).para();
  p.runs = {doc::Run{5, {}}, doc::Run{4, {}}};
  p.runs[1].props.del = 0;
  EXPECT_EQ(flow_of(e, false).blocks[0].para()->text(), "keep ");
  Flow tracked = flow_of(e, true);
  ASSERT_EQ(tracked.blocks[0].para()->inlines.size(), 2u);
  EXPECT_EQ(tracked.blocks[0].para()->inlines[1].as<Inline::Text>()->fmt.del->author, "Ann");
}

TEST(DocToFlow, ListCounterLabels) {
  ListCounter c;
  EXPECT_EQ(c.label(true, 0), "1.");
  EXPECT_EQ(c.label(true, 0), "2.");
  EXPECT_EQ(c.label(true, 1), "a.");
  EXPECT_EQ(c.label(true, 1), "b.");
  EXPECT_EQ(c.label(true, 0), "3.");
  EXPECT_EQ(c.label(true, 1), "a.");
  EXPECT_EQ(c.label(false, 0), "\u2022");
  EXPECT_EQ(c.label(true, 2), "i.");
  EXPECT_EQ(c.label(true, 3), "1.");
  EXPECT_EQ(c.label(true, 9), "1.");
  ListCounter d;
  std::string last;
  for (int i = 0; i < 53; ++i) {
    last = d.label(true, 1);
    if (i == 26) {
      EXPECT_EQ(last, "aa.");
    }
  }
  EXPECT_EQ(last, "aaa.");
}

TEST(DocToFlow, CodeStyleNames) {
  for (auto n : {"Code", "code-block", "SOURCE CODE", "Plain_Text", "My Preformatted Text"})
    EXPECT_TRUE(is_code_style(n)) << n;
  for (auto n : {"Codes", "Code Sample"}) EXPECT_FALSE(is_code_style(n)) << n;
}

TEST(DocToFlow, RoundTripThroughBuilder) {
  Flow f;
  Para h = text_para("Title here");
  h.kind = ParaKind::Heading;
  h.heading = 2;
  Para ar = text_para("مرحبا بالعالم");
  ar.rtl = true;
  Fmt link;
  link.link = "https://example.com";
  Para l;
  l.push_text("see ", Fmt{});
  l.push_text("here", link);
  f.blocks = {FBlock{h}, FBlock{ar}, FBlock{l}, FBlock{item("one", true, 0)}, FBlock{item("two", true, 1)}};
  f.meta.title = "T";
  doc::Document d = to_doc_in(f, doc::SectionProps{});
  Flow back = flow_of(d, true);
  ASSERT_EQ(back.blocks.size(), f.blocks.size());
  for (size_t i = 0; i < f.blocks.size(); ++i) {
    const Para& a = *f.blocks[i].para();
    const Para& b = *back.blocks[i].para();
    EXPECT_EQ(a.text(), b.text()) << i;
    EXPECT_EQ(a.kind, b.kind) << i;
    EXPECT_EQ(a.list, b.list) << i;
    EXPECT_EQ(a.level, b.level) << i;
  }
  EXPECT_EQ(back.blocks[1].para()->rtl, true);
  EXPECT_EQ(back.blocks[2].para()->inlines[1].as<Inline::Text>()->fmt.link, "https://example.com");
  EXPECT_EQ(back.meta.title, "T");
}

}  // namespace
}  // namespace folimo::formats::model
