#include <gtest/gtest.h>

#include "formats/formats.h"
#include "formats/model.h"
#include "formats/odt.h"
#include "formats/odt/styles.h"
#include "formats/zip.h"
#include "test_util.h"

namespace folimo::formats::odt {
namespace {

using model::FBlock;
using model::Fmt;
using model::Inline;
using model::Para;
using testing::text_para;

constexpr std::string_view kNs =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"";

// A package of the given parts; empty parts are left out.
std::string package(std::string_view body, std::string_view auto_styles = "", std::string_view styles = "",
                    std::string_view meta = "", std::string_view mimetype = kMediaType,
                    std::vector<std::pair<std::string, std::string>> extra = {}) {
  std::string content = std::string("<?xml version=\"1.0\"?><office:document-content") + std::string(kNs) +
                        "><office:automatic-styles>" + std::string(auto_styles) +
                        "</office:automatic-styles><office:body><office:text>" + std::string(body) +
                        "</office:text></office:body></office:document-content>";
  std::vector<zip::Entry> e;
  if (!mimetype.empty()) e.push_back({"mimetype", mimetype, true});
  e.push_back({"content.xml", content, false});
  std::string st, mt;
  if (!styles.empty()) {
    st = std::string("<office:document-styles") + std::string(kNs) + ">" + std::string(styles) +
         "</office:document-styles>";
    e.push_back({"styles.xml", st, false});
  }
  if (!meta.empty()) {
    mt = std::string("<office:document-meta") + std::string(kNs) + "><office:meta>" + std::string(meta) +
         "</office:meta></office:document-meta>";
    e.push_back({"meta.xml", mt, false});
  }
  for (const auto& [n, d] : extra) e.push_back({n, d, true});
  return testing::str(*zip::write(e));
}

model::Flow flow(std::string_view pkg) {
  auto r = parse_tracked(pkg);
  EXPECT_TRUE(r) << (r ? "" : r.error());
  return r ? r->flow : model::Flow{};
}

std::string text_of(const model::Flow& f, size_t i) { return f.blocks.at(i).para()->text(); }

TEST(OdtHelpers, LengthsAndAttributes) {
  EXPECT_NEAR(*length("2.54cm"), 72, 1e-3);
  EXPECT_EQ(length("12"), 12);
  EXPECT_EQ(length("12 pt"), 12);
  EXPECT_EQ(length("1in"), 72);
  EXPECT_FALSE(length("12PT"));
  EXPECT_FALSE(length("120%"));
  EXPECT_EQ(writing_mode("rl-tb"), true);
  EXPECT_EQ(writing_mode("lr"), false);
  EXPECT_FALSE(writing_mode("tb-rl"));
  Attrs cols{{"fo:column-count", "99"}, {"fo:column-gap", "0.5in"}};
  EXPECT_EQ(columns_of(cols).count, 45u);
  EXPECT_EQ(columns_of(cols).space, 36);
  EXPECT_TRUE(column_sep({}));
  EXPECT_EQ(pt(36), "36pt");
  EXPECT_EQ(pt(0.5f), "0.5pt");
  EXPECT_EQ(pt(10.25f), "10.25pt");
  EXPECT_EQ(pt(0), "0pt");
  EXPECT_EQ(x(std::string("<&>\x01\"'\xC2\x85z")), "&lt;&amp;&gt;&quot;&apos;z");
}

TEST(OdtHelpers, StyleTables) {
  Styles s;
  s.read(std::string("<office:document-styles") + std::string(kNs) +
             "><office:styles>"
             "<style:style style:name=\"P1\" style:parent-style-name=\"P1\"><style:text-properties "
             "fo:font-weight=\"600\" style:text-position=\"-33% 58%\" fo:font-family=\"'Courier New', monospace\"/>"
             "</style:style>"
             "<style:style style:name=\"A\" style:parent-style-name=\"B\"/>"
             "<style:style style:name=\"B\" style:parent-style-name=\"A\"><style:text-properties "
             "fo:font-weight=\"500\" fo:font-style=\"oblique\" fo:font-size=\"2000pt\"/></style:style>"
             "<text:list-style style:name=\"L\"><text:list-level-style-number text:level=\"12\" "
             "style:num-format=\"1\"/><text:list-level-style-bullet/></text:list-style>"
             "</office:styles></office:document-styles>",
         false);
  s.read(std::string("<office:document-content") + std::string(kNs) +
             "><office:automatic-styles><style:style style:name=\"P1\"><style:text-properties "
             "style:text-position=\"super 58%\"/></style:style></office:automatic-styles></office:document-content>",
         true);
  ASSERT_TRUE(s.styles.count("P1"));
  EXPECT_TRUE(s.styles["P1"].auto_);
  EXPECT_EQ(s.styles["P1"].fmt.superscript, true);
  EXPECT_EQ(s.chain("A").size(), 2u);
  Fmt f = s.text_fmt("B", Fmt{});
  EXPECT_FALSE(f.bold);
  EXPECT_TRUE(f.italic);
  EXPECT_FALSE(f.size);
  EXPECT_TRUE(s.lists["L"][9]);
  EXPECT_FALSE(s.lists["L"][0]);
}

TEST(OdtRead, PackageErrors) {
  EXPECT_EQ(import("not a zip").error().substr(0, 26), "ODT: not a valid package (");
  auto sheet = import(package("<text:p>a</text:p>", "", "", "", "application/vnd.oasis.opendocument.spreadsheet"));
  EXPECT_EQ(sheet.error(), "ODT: not a text document (application/vnd.oasis.opendocument.spreadsheet)");
  auto none = zip::write({{"mimetype", kMediaType, true}});
  EXPECT_EQ(import(testing::str(*none)).error(), "ODT: content.xml is missing");
  EXPECT_EQ(text_of(flow(package("<text:p>a</text:p>", "", "", "", "")), 0), "a");
}

TEST(OdtRead, WhiteSpace) {
  model::Flow f =
      flow(package("<text:p>  word   <text:span>second</text:span>  </text:p>"
                   "<text:p>a<text:s text:c=\"3\"/>b</text:p><text:p>a<text:s text:c=\"5000\"/>b</text:p>"
                   "<text:p><text:tab/><text:s text:c=\"2\"/>indented</text:p>"
                   "<text:p>x<text:note><text:note-body><text:p>gone</text:p></text:note-body></text:note>y</text:p>"
                   "<text:list><text:list-item>lost<text:p>kept</text:p></text:list-item></text:list>"
                   "<text:p>A &amp; B &nbsp;C</text:p>"));
  EXPECT_EQ(text_of(f, 0), "word second");
  EXPECT_EQ(text_of(f, 1), "a   b");
  EXPECT_EQ(text_of(f, 2).size(), 1002u);
  // Spaces and tabs written as elements are content, not layout.
  EXPECT_EQ(text_of(f, 3), "\t  indented");
  EXPECT_EQ(text_of(f, 4), "xy");
  EXPECT_EQ(text_of(f, 5), "kept");
  EXPECT_EQ(text_of(f, 6), "A & B C");
}

TEST(OdtRead, KindsListsAndTables) {
  std::string styles =
      "<office:styles><style:style style:name=\"Heading_20_2\" style:display-name=\"Heading 2\">"
      "<style:text-properties fo:font-size=\"16pt\"/></style:style>"
      "<style:style style:name=\"Quotations\"/><style:style style:name=\"Rule\"><style:paragraph-properties "
      "fo:border-bottom=\"0.5pt solid #000000\"/></style:style></office:styles>";
  std::string autos =
      "<style:style style:name=\"P1\" style:parent-style-name=\"Heading_20_2\"><style:text-properties "
      "fo:font-weight=\"bold\" fo:font-size=\"30pt\"/></style:style>"
      "<text:list-style style:name=\"L1\"><text:list-level-style-bullet text:level=\"1\"/>"
      "<text:list-level-style-number text:level=\"2\" style:num-format=\"1\"/></text:list-style>";
  model::Flow f = flow(package(
      "<text:p text:style-name=\"P1\">Head</text:p><text:h text:outline-level=\"3\">H3</text:h>"
      "<text:p text:style-name=\"Quotations\">q</text:p><text:p text:style-name=\"Rule\"/>"
      "<text:list text:style-name=\"L1\"><text:list-item><text:p>one</text:p><text:p>more</text:p>"
      "<text:list><text:list-item><text:p>sub</text:p></text:list-item></text:list></text:list-item></text:list>"
      "<table:table table:name=\"T\"><table:table-header-rows><table:table-row><table:table-cell "
      "table:number-columns-spanned=\"3\"><text:p>wide</text:p></table:table-cell><table:covered-table-cell/>"
      "<table:covered-table-cell/></table:table-row></table:table-header-rows><table:table-row><table:table-cell>"
      "<text:p>x</text:p></table:table-cell><table:covered-table-cell/></table:table-row></table:table>",
      autos, styles));
  const Para& h = *f.blocks[0].para();
  EXPECT_EQ(h.kind, model::ParaKind::Heading);
  EXPECT_EQ(h.heading, 2);
  EXPECT_TRUE(h.inlines[0].as<Inline::Text>()->fmt.bold);
  EXPECT_FALSE(h.inlines[0].as<Inline::Text>()->fmt.size);
  EXPECT_EQ(f.blocks[1].para()->heading, 3);
  EXPECT_EQ(f.blocks[2].para()->kind, model::ParaKind::Quote);
  EXPECT_EQ(f.blocks[3].para()->kind, model::ParaKind::Rule);
  EXPECT_EQ(text_of(f, 4), "one\nmore");
  EXPECT_EQ(f.blocks[4].para()->list, false);
  EXPECT_EQ(f.blocks[5].para()->list, true);
  EXPECT_EQ(f.blocks[5].para()->level, 1);
  const model::FTable& t = *f.blocks[6].table();
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.rows[0].size(), 1u);
  EXPECT_EQ(t.rows[0][0].colspan, 3u);
  EXPECT_TRUE(t.rows[0][0].header);
  EXPECT_TRUE(t.rows[1][1].covered);
}

TEST(OdtRead, PagesAndMeta) {
  std::string styles =
      "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties "
      "fo:page-width=\"21cm\" fo:page-height=\"29.7cm\" fo:margin-left=\"2cm\" fo:margin-right=\"-1cm\" "
      "fo:margin-top=\"100in\"/></style:page-layout><style:page-layout style:name=\"pm2\">"
      "<style:page-layout-properties fo:page-width=\"2000pt\" fo:page-height=\"800pt\"><style:columns "
      "fo:column-count=\"3\" fo:column-gap=\"0.5in\"/></style:page-layout-properties></style:page-layout>"
      "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Standard\" "
      "style:page-layout-name=\"pm1\"/><style:master-page style:name=\"Wide\" style:page-layout-name=\"pm2\"/>"
      "</office:master-styles><office:styles><style:style style:name=\"W\" style:master-page-name=\"Wide\">"
      "<style:paragraph-properties style:page-number=\"1\"/></style:style></office:styles>";
  std::string meta =
      "<dc:creator>Tom &amp; Jerry</dc:creator><meta:keyword>a</meta:keyword><meta:keyword>b</meta:keyword>"
      "<meta:creation-date>2024-05-01T10:20:30-05:00</meta:creation-date>";
  auto r = parse_tracked(package("<text:p>one</text:p><text:p text:style-name=\"W\">two</text:p>", "", styles, meta));
  ASSERT_TRUE(r);
  const doc::SectionProps& first = *r->flow.blocks[0].para()->section;
  EXPECT_NEAR(first.pageW, 595.28, 0.01);
  // The top margin of 100 inches leaves no room for text: all margins fall back.
  EXPECT_EQ(first.marginTop, 72);
  EXPECT_EQ(first.marginLeft, 72);
  EXPECT_EQ(r->last_section.pageW, 1584);
  EXPECT_TRUE(r->last_section.landscape);
  EXPECT_EQ(r->last_section.columns.count, 3u);
  EXPECT_EQ(r->last_section.pageNumStart, 1u);
  EXPECT_FALSE(r->flow.blocks[1].para()->page_break);
  EXPECT_EQ(r->flow.meta.author, "Tom & Jerry");
  EXPECT_EQ(r->flow.meta.keywords, "a, b");
  // A time with an offset keeps it; only a local time gets "Z".
  EXPECT_EQ(r->flow.meta.created, "2024-05-01T10:20:30-05:00");
  auto local =
      parse_tracked(package("<text:p/>", "", "", "<meta:creation-date>2024-05-01T10:20:30.5</meta:creation-date>"));
  EXPECT_EQ(local->flow.meta.created, "2024-05-01T10:20:30Z");
}

TEST(OdtRead, TrackedChanges) {
  std::string changes =
      "<text:tracked-changes><text:changed-region text:id=\"c1\"><text:insertion><office:change-info>"
      "<dc:creator>Ann</dc:creator><dc:date>2024-01-01T00:00:00</dc:date></office:change-info></text:insertion>"
      "</text:changed-region><text:changed-region text:id=\"c2\"><text:deletion><office:change-info>"
      "<dc:creator>Bob</dc:creator><dc:date>2024-01-02T00:00:00</dc:date></office:change-info>"
      "<text:p>gone</text:p></text:deletion></text:changed-region>"
      "<text:changed-region text:id=\"c3\"><text:deletion><office:change-info><dc:creator>Bob</dc:creator>"
      "</office:change-info><text:p>first</text:p><text:p>second</text:p></text:deletion></text:changed-region>"
      "</text:tracked-changes>";
  auto r = parse_tracked(package(changes + "<text:p>a <text:change-start text:change-id=\"c1\"/>new<text:change-end "
                                           "text:change-id=\"c1\"/> b<text:change text:change-id=\"c2\"/>c</text:p>"
                                           "<text:p>x<text:change text:change-id=\"c3\"/>y</text:p>"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->track_changes, true);
  const Para& p = *r->flow.blocks[0].para();
  EXPECT_EQ(p.text(), "a new bgonec");
  const auto* ins = p.inlines[1].as<Inline::Text>();
  ASSERT_TRUE(ins->fmt.ins);
  EXPECT_EQ(ins->fmt.ins->author, "Ann");
  EXPECT_EQ(ins->fmt.ins->id, 0u);
  EXPECT_EQ(p.inlines[3].as<Inline::Text>()->fmt.del->author, "Bob");
  ASSERT_EQ(r->flow.blocks.size(), 3u);
  EXPECT_EQ(text_of(r->flow, 1), "xfirst");
  EXPECT_TRUE(r->flow.blocks[1].para()->deleted);
  EXPECT_EQ(text_of(r->flow, 2), "secondy");
}

TEST(OdtRead, PictureFrames) {
  std::string png = testing::str(testing::png(40, 20));
  auto r = parse_tracked(
      package("<text:p><draw:frame svg:width=\"5cm\"><draw:image xlink:href=\"./Pictures/a.png\"/><svg:title>Logo"
              "</svg:title></draw:frame></text:p>",
              "", "", "", kMediaType, {{"Pictures/a.png", png}}));
  ASSERT_TRUE(r);
  const auto* img = r->flow.blocks[0].para()->inlines.at(0).as<Inline::Image>();
  ASSERT_TRUE(img);
  EXPECT_NEAR(img->width, 141.73, 0.01);
  EXPECT_NEAR(img->height, 70.87, 0.01);
  EXPECT_EQ(img->alt, "Logo");
}

TEST(OdtRead, CutOffContentKeepsFinishedRows) {
  // Cut the content part inside the second row: rebuild the package with truncated XML.
  std::string content = std::string("<office:document-content") + std::string(kNs) +
                        "><office:body><office:text><text:p>before</text:p><table:table><table:table-row>"
                        "<table:table-cell><text:p>r1</text:p></table:table-cell></table:table-row><table:table-row>"
                        "<table:table-cell><text:p>r2";
  auto z = zip::write({{"content.xml", content, false}});
  auto r = parse_tracked(testing::str(*z));
  ASSERT_TRUE(r);
  // The open cell's paragraph stays in the body; the finished row makes the table.
  ASSERT_EQ(r->flow.blocks.size(), 3u);
  EXPECT_EQ(text_of(r->flow, 1), "r2");
  EXPECT_EQ(r->flow.blocks[2].table()->rows.size(), 1u);
}

doc::Document sample() {
  model::Flow f;
  Para h = text_para("Heading");
  h.kind = model::ParaKind::Heading;
  h.heading = 1;
  Para ar = text_para("مرحبا بالعالم");
  ar.rtl = true;
  Para styled;
  Fmt b;
  b.bold = true;
  b.color = doc::rgb("112233");
  styled.push_text("plain ", Fmt{});
  styled.push_text("bold", b);
  Fmt link;
  link.link = "https://example.com/x?a=1&b=2";
  styled.push_text(" link", link);
  Para l1 = text_para("one");
  l1.list = true;
  Para l2 = text_para("two");
  l2.list = true;
  l2.level = 1;
  Para pic;
  pic.inlines.push_back(Inline{*model::make_img(testing::png(8, 8), 30.0f, 30.0f, "dot")});
  model::FTable t;
  model::Cell c1, c2, c3;
  c1.blocks.push_back(FBlock{text_para("a")});
  c1.colspan = 2;
  c2.blocks.push_back(FBlock{text_para("b")});
  c3.blocks.push_back(FBlock{text_para("c")});
  t.rows = {{c1}, {c2, c3}};
  Para tracked;
  Fmt ins;
  ins.ins = model::RevMark{"Ann", "2024-01-01T00:00:00Z", std::nullopt};
  Fmt del;
  del.del = model::RevMark{"Bob", "2024-01-02T00:00:00Z", std::nullopt};
  tracked.push_text("keep ", Fmt{});
  tracked.push_text("added", ins);
  tracked.push_text(" removed", del);
  f.blocks = {FBlock{h}, FBlock{ar}, FBlock{styled}, FBlock{l1}, FBlock{l2}, FBlock{pic}, FBlock{t}, FBlock{tracked}};
  f.meta.title = "A <title>";
  f.meta.author = "Ann";
  return model::to_doc_in(f, doc::SectionProps{});
}

TEST(OdtRoundTrip, DocumentBuiltInCode) {
  doc::Document d = sample();
  auto bytes = export_(d);
  ASSERT_TRUE(bytes);
  auto back = import(testing::str(*bytes));
  ASSERT_TRUE(back) << back.error();
  model::Flow a = model::flow_of(d, true), b = model::flow_of(*back, true);
  ASSERT_EQ(a.blocks.size(), b.blocks.size());
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    if (a.blocks[i].para()) {
      const Para& x = *a.blocks[i].para();
      const Para& y = *b.blocks[i].para();
      EXPECT_EQ(x.text(), y.text()) << i;
      EXPECT_EQ(x.kind, y.kind) << i;
      EXPECT_EQ(x.list, y.list) << i;
      EXPECT_EQ(x.level, y.level) << i;
      EXPECT_EQ(x.rtl.value_or(false), y.rtl.value_or(false)) << i;
    } else {
      EXPECT_EQ(a.blocks[i].table()->rows.size(), b.blocks[i].table()->rows.size());
      EXPECT_EQ(a.blocks[i].table()->rows[0][0].colspan, b.blocks[i].table()->rows[0][0].colspan);
    }
  }
  const Para& styled = *b.blocks[2].para();
  ASSERT_GE(styled.inlines.size(), 3u);
  EXPECT_TRUE(styled.inlines[1].as<Inline::Text>()->fmt.bold);
  EXPECT_EQ(styled.inlines[1].as<Inline::Text>()->fmt.color, doc::rgb("112233"));
  EXPECT_EQ(styled.inlines[2].as<Inline::Text>()->fmt.link, "https://example.com/x?a=1&b=2");
  const auto* img = b.blocks[5].para()->inlines[0].as<Inline::Image>();
  ASSERT_TRUE(img);
  EXPECT_EQ(img->alt, "dot");
  EXPECT_FLOAT_EQ(img->width, 30);
  const Para& tr = *b.blocks[7].para();
  EXPECT_EQ(tr.inlines[1].as<Inline::Text>()->fmt.ins->author, "Ann");
  EXPECT_EQ(tr.inlines[2].as<Inline::Text>()->fmt.del->author, "Bob");
  EXPECT_EQ(b.meta.title, "A <title>");
  EXPECT_EQ(back->revisions.size(), 2u);
}

TEST(OdtWrite, Markup) {
  model::Flow f;
  Para sp = text_para("  two spaces");
  Para mid = text_para("a   b");
  Para h = text_para("deep");
  h.kind = model::ParaKind::Heading;
  h.heading = 9;
  Fmt bad;
  bad.link = "javascript:alert(1)";
  Para l;
  l.push_text("click", bad);
  f.blocks = {FBlock{sp}, FBlock{mid}, FBlock{h}, FBlock{l}};
  doc::Document d = model::to_doc_in(f, doc::SectionProps{});
  d.settings.trackChanges = true;
  d.lastSection.pageW = 842;
  d.lastSection.pageH = 595;
  d.core.keywords = "alpha; beta,, gamma ";
  d.core.created = "2024-05-01T10:20:30Z";
  auto bytes = export_(d);
  ASSERT_TRUE(bytes);
  std::string pkg = testing::str(*bytes);
  auto a = zip::Archive::open(pkg);
  ASSERT_TRUE(a);
  std::string content = *a->read("content.xml", 1 << 20);
  EXPECT_NE(content.find("<text:s text:c=\"2\"/>two spaces"), std::string::npos);
  EXPECT_NE(content.find("a <text:s text:c=\"2\"/>b"), std::string::npos);
  EXPECT_NE(content.find("text:style-name=\"Heading_20_6\" text:outline-level=\"6\""), std::string::npos);
  EXPECT_EQ(content.find("javascript"), std::string::npos);
  EXPECT_NE(content.find("<text:tracked-changes text:track-changes=\"true\"></text:tracked-changes>"),
            std::string::npos);
  std::string styles = *a->read("styles.xml", 1 << 20);
  EXPECT_NE(styles.find("style:print-orientation=\"landscape\""), std::string::npos);
  std::string meta = *a->read("meta.xml", 1 << 20);
  EXPECT_NE(meta.find("<meta:keyword>alpha</meta:keyword><meta:keyword>beta</meta:keyword><meta:keyword>gamma"),
            std::string::npos);
  EXPECT_NE(meta.find("<meta:creation-date>2024-05-01T10:20:30</meta:creation-date>"), std::string::npos);
  EXPECT_EQ(*a->read("mimetype", 100), kMediaType);
}

TEST(OdtHub, OpensAndSavesThroughTheHub) {
  doc::Document d = sample();
  auto saved = formats::export_(".ODT", d);
  ASSERT_TRUE(saved && *saved);
  auto opened =
      formats::import("odt", std::string_view(reinterpret_cast<const char*>((*saved)->data()), (*saved)->size()));
  ASSERT_TRUE(opened && *opened);
  EXPECT_EQ((*opened)->core.title, "A <title>");
  auto bad = formats::import("odt", std::string_view("garbage"));
  ASSERT_TRUE(bad);
  EXPECT_FALSE(*bad);
}

}  // namespace
}  // namespace folimo::formats::odt

namespace folimo::formats::odt {
namespace {

std::string content_of(const doc::Document& d) {
  auto bytes = export_(d);
  std::string pkg = testing::str(*bytes);
  auto a = zip::Archive::open(pkg);
  return *a->read("content.xml", 1 << 24);
}

TEST(OdtWrite, ListsAndInsertionsAcrossParagraphs) {
  model::Flow f;
  Para a = text_para("a");
  a.list = false;
  Para c = text_para("c");
  c.list = false;
  c.level = 2;
  Fmt ins;
  ins.ins = model::RevMark{"Ann", "2024-01-01T00:00:00Z", std::nullopt};
  Para i1, i2;
  i1.push_text("one", ins);
  i2.push_text("two", ins);
  f.blocks = {FBlock{a}, FBlock{c}, FBlock{i1}, FBlock{i2}};
  std::string x = content_of(model::to_doc_in(f, doc::SectionProps{}));
  EXPECT_NE(x.find("<text:list text:style-name=\"L1\"><text:list-item><text:p text:style-name=\"Standard\">a</text:p>"
                   "<text:list><text:list-item><text:list><text:list-item><text:p text:style-name=\"Standard\">c"),
            std::string::npos);
  // One region for the insertion that runs over two paragraphs.
  EXPECT_EQ(x.find("text:change-start"), x.rfind("text:change-start"));
  size_t start = x.find("<text:change-start text:change-id=\"ct1\"/>one");
  size_t end = x.find("two<text:change-end text:change-id=\"ct1\"/>");
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
}

TEST(OdtRoundTrip, DeletedParagraphMarkJoinsAndSplitsAgain) {
  model::Flow f;
  model::RevMark bob{"Bob", "2024-01-02T00:00:00Z", std::nullopt};
  Fmt del;
  del.del = bob;
  Para first;
  first.push_text("keep ", Fmt{});
  first.push_text("gone", del);
  first.deleted = bob;
  Para second = text_para("next");
  f.blocks = {FBlock{first}, FBlock{second}};
  doc::Document d = model::to_doc_in(f, doc::SectionProps{});
  std::vector<uint8_t> bytes = *export_(d);
  auto back = parse_tracked(testing::str(bytes));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->flow.blocks.size(), 2u);
  const Para& p = *back->flow.blocks[0].para();
  EXPECT_EQ(p.text(), "keep gone");
  EXPECT_TRUE(p.deleted);
  EXPECT_EQ(back->flow.blocks[1].para()->text(), "next");
}

}  // namespace
}  // namespace folimo::formats::odt
