#include <gtest/gtest.h>

#include "fonts/shape.h"
#include "image/encode.h"
#include "pdf/export.h"
#include "pdf_tools.h"

namespace folimo::pdf {
namespace {

namespace display = layout::display;
using display::Draw;
using testing::TempPdf;

// A stand-in for the layout's page display: a lines item becomes one glyph
// run of its paragraph's text (shaped in the given face), a picture item one
// picture; links come from the paragraph's "link:" prefix.
struct FakeDisplay {
  fonts::Face face;
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  display::DrawList operator()(const doc::Document& doc, const layout::Page& page,
                               const display::DisplayOptions&) const {
    ++*calls;
    display::DrawList out;
    for (const auto& item : page.items) {
      if (const auto* l = std::get_if<layout::Lines>(&item.v)) {
        const auto* para = doc.para(l->story, l->path);
        if (!para) continue;
        std::string text = para->text;
        Draw::Glyphs g{.face = fonts::FaceRef::of(face)};
        if (text.rfind("link:", 0) == 0) {
          auto sp = text.find(' ');
          g.link = text.substr(5, sp - 5);
          text = text.substr(sp + 1);
        }
        auto sg = fonts::shape(*face, text, {}, fonts::identity_hook);
        float pen = l->x, k = 12.0f / static_cast<float>(face->units_per_em);
        for (const auto& s : sg) {
          g.glyphs.push_back({s.glyph_id, pen, l->y + 12});
          pen += s.x_advance * k;
        }
        g.text = text;
        g.size = 12;
        out.push_back(std::move(g));
      } else if (const auto* im = std::get_if<layout::Image>(&item.v)) {
        Draw::Image d;
        d.media = im->media;
        d.rect = im->rect;
        out.push_back(d);
      }
    }
    return out;
  }
};

size_t count_of(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) ++n;
  return n;
}

layout::Placed lines(uint32_t block, float x, float y, size_t l0 = 0) {
  layout::Lines l;
  l.path = doc::Path::top(block);
  l.l0 = l0;
  l.l1 = l0 + 1;
  l.x = x;
  l.y = y;
  return layout::Placed{l};
}

struct Fixture {
  doc::Document doc;
  layout::DocLayout layout;
  FakeDisplay display{testing::load_face(testing::kDejaVu, "DejaVu Sans")};
  PdfOptions options;

  Fixture() {
    doc = doc::Document::from_text("Introduction\nFirst body paragraph\nlink:#intro Go back\nSecond heading");
    (*doc.para_mut(doc::StoryRef::body(), doc::Path::top(0)))->props.outlineLevel = 0;
    (*doc.para_mut(doc::StoryRef::body(), doc::Path::top(3)))->props.outlineLevel = 4;
    EXPECT_TRUE(doc.insert_object(doc::Pos::body(0, 0), doc::InlineObject{doc::obj::BookmarkStart{"intro"}}, {}));
    doc.core.title = "Export test";
    doc.styles.defaultChr.lang = "en-GB";
    layout::Page p0;
    p0.w = 612;
    p0.h = 792;
    p0.items = {lines(0, 72, 72), lines(1, 72, 100)};
    layout::Page p1 = p0;
    p1.items = {lines(1, 72, 72, 1), lines(2, 72, 100), lines(3, 72, 130)};
    layout.pages = {p0, p1};
    layout.index.build(layout.pages);
    options.tagged = true;
    options.compress = true;
  }
  std::expected<std::vector<uint8_t>, PdfError> run() { return export_layout(doc, layout, options, display); }
};

TEST(Export, PageSelectionErrors) {
  Fixture f;
  f.options.pages = std::vector<uint32_t>{0, 7};
  auto r = f.run();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "page 8 does not exist");
  f.options.pages = std::vector<uint32_t>{};
  EXPECT_EQ(f.run().error().message(), "the document has no pages to export");
  f.options.pages.reset();
  f.layout.pages.clear();
  EXPECT_EQ(f.run().error().message(), "the document has no pages to export");
}

TEST(Export, TaggedPagesOutlineAndLinks) {
  Fixture f;
  auto r = f.run();
  ASSERT_TRUE(r) << r.error().message();
  TempPdf pdf(*r);
  std::string check;
  EXPECT_TRUE(pdf.check(&check)) << check;
  auto info = pdf.tool("pdfinfo");
  EXPECT_NE(info.find("Tagged:          yes"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Export test"), std::string::npos) << info;
  auto text = pdf.tool("pdftotext");
  EXPECT_LT(text.find("Introduction"), text.find("First body paragraph")) << text;
  auto qdf = testing::run("qpdf --qdf --object-streams=disable '" + pdf.path.string() + "' -").first;
  // One P for the paragraph split over two pages, headings with their titles.
  EXPECT_NE(qdf.find("/S /H1"), std::string::npos);
  EXPECT_NE(qdf.find("/S /H5"), std::string::npos);
  EXPECT_NE(qdf.find("/T (Introduction)"), std::string::npos);
  EXPECT_NE(qdf.find("/Type /MCR"), std::string::npos);  // the second page's span of the first P
  EXPECT_NE(qdf.find("/Lang (en-GB)"), std::string::npos);
  // Outline: two bookmarks; the internal link goes to page 1.
  EXPECT_NE(qdf.find("/Title (Second heading)"), std::string::npos);
  EXPECT_NE(qdf.find("/Subtype /Link"), std::string::npos);
  EXPECT_NE(qdf.find("/Contents (#intro)"), std::string::npos);
}

TEST(Export, PageOrderAndFit) {
  Fixture f;
  f.options.tagged = false;
  f.options.pages = std::vector<uint32_t>{1, 0};
  f.layout.pages[0].w = 792;
  f.layout.pages[0].balloon_width = 180;
  auto r = f.run();
  ASSERT_TRUE(r);
  TempPdf pdf(*r);
  EXPECT_TRUE(pdf.check());
  auto text = pdf.tool("pdftotext");
  EXPECT_LT(text.find("Second heading"), text.find("Introduction")) << text;
  EXPECT_NE(pdf.tool("pdfinfo", "-f 2 -l 2").find("Page    2 size:  612 x 792"), std::string::npos)
      << pdf.tool("pdfinfo", "-f 2 -l 2");
  EXPECT_EQ(pdf.tool("pdfinfo").find("Tagged:          yes"), std::string::npos);
}

TEST(Export, PageColourTiledPictureAndDiagonalWatermark) {
  Fixture f;
  std::vector<uint8_t> px(96 * 96 * 4, 128);
  f.doc.media["tile.png"] = std::make_shared<const std::vector<uint8_t>>(*image::encode_png(96, 96, px));
  f.doc.settings.pageColor = doc::Rgb{255, 255, 0};
  f.doc.settings.pagePicture = doc::PagePicture{"tile.png", "TILE", ""};
  f.doc.settings.watermark = doc::Watermark{"DRAFT", "DejaVu Sans", {200, 0, 0}, true, true};
  f.options.pages = std::vector<uint32_t>{0};
  auto r = f.run();
  ASSERT_TRUE(r) << r.error().message();
  TempPdf pdf(*r);
  EXPECT_TRUE(pdf.check());
  auto qdf = testing::run("qpdf --qdf --object-streams=disable '" + pdf.path.string() + "' -").first;
  EXPECT_EQ(count_of(qdf, "/I0 Do"), 9u * 11u);  // 72-point squares over 612 x 792
  EXPECT_NE(qdf.find("/Artifact <</Type /Pagination /Subtype /Watermark>> BDC"), std::string::npos);
  EXPECT_NE(qdf.find("q 0.6114 -0.7913 0.7913 0.6114 "), std::string::npos);  // -atan(792 / 612)
  EXPECT_NE(qdf.find("1 1 0 rg"), std::string::npos);
  EXPECT_NE(pdf.tool("pdftotext").find("DR"), std::string::npos);
  // A watermark of spaces draws nothing.
  f.doc.settings.watermark->text = "   ";
  auto blank = f.run();
  ASSERT_TRUE(blank);
  TempPdf pdf2(*blank);
  auto q2 = testing::run("qpdf --qdf --object-streams=disable '" + pdf2.path.string() + "' -").first;
  EXPECT_EQ(q2.find("/Subtype /Watermark"), std::string::npos);
}

TEST(Export, UnsafeAndBlankLinksAreLeftOut) {
  Fixture f;
  auto set = [&](uint32_t i, std::string t) { (*f.doc.para_mut(doc::StoryRef::body(), doc::Path::top(i)))->text = t; };
  set(1, "link:javascript:alert(1) first");
  set(2, "link:https://example.org/a(b) web");
  set(3, "link:#nowhere nothing");
  Warnings warn;
  auto r = f.run();
  ASSERT_TRUE(r);
  TempPdf pdf(*r);
  auto qdf = testing::run("qpdf --qdf --object-streams=disable '" + pdf.path.string() + "' -").first;
  EXPECT_EQ(qdf.find("javascript"), std::string::npos);
  EXPECT_NE(qdf.find("/URI (https://example.org/a\\(b\\))"), std::string::npos);
  EXPECT_EQ(qdf.find("/Contents (#nowhere)"), std::string::npos);
  ASSERT_FALSE(warn.seen.empty());
  EXPECT_NE(warn.seen[0].find("javascript:alert(1)"), std::string::npos);
}

TEST(Export, UnembeddableFaceIsDrawnAsOutlinesOnTheSecondPass) {
  Fixture f;
  auto bytes = testing::file_bytes(testing::kDejaVu);
  auto restricted = std::make_shared<std::vector<uint8_t>>(*bytes);
  auto& v = *restricted;
  uint32_t n = static_cast<uint32_t>(v[4] << 8 | v[5]);
  for (uint32_t i = 0; i < n; ++i) {
    size_t rec = 12 + 16 * i;
    if (std::string(v.begin() + rec, v.begin() + rec + 4) == "OS/2") {
      size_t off = static_cast<size_t>(v[rec + 8]) << 24 | v[rec + 9] << 16 | v[rec + 10] << 8 | v[rec + 11];
      v[off + 9] = 2;  // restricted-licence embedding
    }
  }
  f.display.face = fonts::make_face(restricted, 0, "Locked Sans", "Book", "", {});
  Warnings warn;
  auto r = f.run();
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(warn.seen.size(), 1u);
  EXPECT_EQ(warn.seen[0].rfind("PDF: font Locked Sans Book could not be embedded (", 0), 0u) << warn.seen[0];
  EXPECT_NE(warn.seen[0].find("; its text is drawn as outlines"), std::string::npos);
  EXPECT_EQ(*f.display.calls, 2 * 5);  // every placed item drawn on both passes
  TempPdf pdf(*r);
  EXPECT_TRUE(pdf.check());
  EXPECT_EQ(pdf.tool("pdffonts").find("Locked"), std::string::npos);
}

}  // namespace
}  // namespace folimo::pdf

namespace folimo::pdf {
namespace {

TEST(ExportDocument, LaidOutBilingualTaggedFile) {
  std::string ar = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85";
  auto doc = doc::Document::from_text("Chapter one\nPlain English text.\n" + ar);
  (*doc.para_mut(doc::StoryRef::body(), doc::Path::top(0)))->props.outlineLevel = 0;
  doc.core.created = "2024-01-02T03:04:05Z";
  PdfOptions o;
  o.tagged = true;
  o.compress = true;
  auto r = export_(doc, o);
  ASSERT_TRUE(r) << r.error().message();
  testing::TempPdf pdf(*r);
  std::string check;
  EXPECT_TRUE(pdf.check(&check)) << check;
  auto text = pdf.tool("pdftotext");
  EXPECT_NE(text.find("Chapter one"), std::string::npos) << text;
  EXPECT_NE(text.find("Plain English text."), std::string::npos) << text;
  EXPECT_NE(text.find(ar), std::string::npos) << text;
  auto info = pdf.tool("pdfinfo", "-isodates");
  EXPECT_NE(info.find("Tagged:          yes"), std::string::npos) << info;
  EXPECT_NE(info.find("CreationDate:    2024-01-02T03:04:05Z"), std::string::npos) << info;
  auto qdf = testing::run("qpdf --qdf --object-streams=disable '" + pdf.path.string() + "' -").first;
  EXPECT_NE(qdf.find("/Title (Chapter one)"), std::string::npos);
  EXPECT_NE(qdf.find("/S /H1"), std::string::npos);
  // Without raster pictures the compact writing is no smaller: the plain bytes come back.
  o.compact = true;
  auto c = export_(doc, o);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, *r);
}

// Ligatures keep all their characters in the text layer: search and copy
// read "certificate", not "certfcate", and Arabic keeps the alef of lam-alef
// (DejaVu Sans joins both into single glyphs).
TEST(ExportDocument, LigaturesKeepTheirTextInTheTextLayer) {
  std::string ar = "\xD8\xA7\xD9\x84\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // with a lam-alef
  auto doc = doc::Document::from_text("certificate office file affluent\n" + ar);
  doc.styles.defaultChr.font = "DejaVu Sans";
  doc.styles.defaultChr.fontCs = "DejaVu Sans";
  if (auto* n = doc.styles.get_mut("Normal")) {
    n->chr.font = "DejaVu Sans";
    n->chr.fontCs = "DejaVu Sans";
  }
  auto r = export_(doc, PdfOptions{});
  ASSERT_TRUE(r) << r.error().message();
  testing::TempPdf pdf(*r);
  auto text = pdf.tool("pdftotext");
  EXPECT_NE(text.find("certificate office file affluent"), std::string::npos) << text;
  EXPECT_NE(text.find(ar), std::string::npos) << text;
}

}  // namespace
}  // namespace folimo::pdf
