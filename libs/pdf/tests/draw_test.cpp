#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>

#include "image/encode.h"
#include "pdf/exporter.h"
#include "pdf_tools.h"

namespace folimo::pdf {
namespace {

namespace display = layout::display;
using display::Draw;
using testing::TempPdf;

struct Page {
  writer::Document w;
  doc::Document d = doc::Document::make();
  PdfOptions o;
  std::set<uint32_t> outline_set;
  Exporter ex;
  writer::Surface* s;
  explicit Page(bool compact = false) : w(writer::Settings{.compress = false}), ex(w, d, nullptr, o, outline_set) {
    o.compact = compact;
    s = &w.start_page(600, 800);
  }
  // The file as qpdf's readable form, after a check.
  std::string finish() {
    w.finish_page({});
    auto bytes = w.finish();
    EXPECT_TRUE(bytes);
    if (!bytes) return {};
    TempPdf f(*bytes);
    std::string out;
    EXPECT_TRUE(f.check(&out)) << out;
    images = f.tool("pdfimages", "-list");
    return testing::run("qpdf --qdf --object-streams=disable '" + f.path.string() + "' -").first;
  }
  std::string images;
};

size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) ++n;
  return n;
}

Draw::Glyphs linked_run(const fonts::Face& face, float x, float y, std::string link) {
  Draw::Glyphs g{.face = fonts::FaceRef::of(face)};
  g.glyphs = {{face->glyph_for(U'a'), x, y}};
  g.text = "a";
  g.size = 12;
  g.link = std::move(link);
  return g;
}

TEST(Draw, LinkRectanglesMergeAlongALine) {
  auto face = testing::load_face(testing::kDejaVu);
  Page p;
  float adv = static_cast<float>(face->advance(face->glyph_for(U'a')) * 12 / face->units_per_em);
  p.ex.draw(*p.s, Draw(linked_run(face, 10, 100, "https://a.org")));
  p.ex.draw(*p.s, Draw(linked_run(face, 10 + adv + 3, 100, "https://a.org")));
  ASSERT_EQ(p.ex.links.size(), 1u);
  EXPECT_FLOAT_EQ(p.ex.links[0].left, 10);
  EXPECT_FLOAT_EQ(p.ex.links[0].right, 10 + 2 * adv + 3);
  EXPECT_FLOAT_EQ(p.ex.links[0].top, 100 - 0.85f * 12);
  p.ex.draw(*p.s, Draw(linked_run(face, 10, 100.5f, "https://a.org")));  // the next line
  EXPECT_EQ(p.ex.links.size(), 2u);
  p.ex.links.resize(kMaxLinksPerPage);
  p.ex.draw(*p.s, Draw(linked_run(face, 300, 300, "https://b.org")));
  EXPECT_EQ(p.ex.links.size(), kMaxLinksPerPage);
}

TEST(Draw, InkClipsPathsAndLines) {
  Page p;
  Draw::Polyline dot;
  dot.points = {{NAN, 5}, {50, 60}};
  dot.width = 4;
  p.ex.draw(*p.s, Draw(dot));
  Draw::Polyline none;
  none.points = {{NAN, 1}};
  p.ex.draw(*p.s, Draw(none));
  Draw::Clip clip;
  clip.rect = {10, 10, 0, 50};
  Draw::Fill inside;
  inside.rect = {10, 10, 20, 20};
  inside.color = {1, 2, 3};
  clip.draws.push_back(inside);
  p.ex.draw(*p.s, Draw(clip));
  Draw::Path path;
  path.segs = {doc::path_seg::Move{0, 0}, doc::path_seg::Line{30, 40}};
  path.stroke = doc::Rgb{0, 0, 255};
  path.width = -2;
  p.ex.draw(*p.s, Draw(path));
  Draw::Turned turned;
  turned.origin = {100, 50};
  turned.turn = display::turn::down;
  turned.draws.push_back(inside);
  p.ex.draw(*p.s, Draw(turned));
  Exporter::line(*p.s, 0, 200, 100, 200, {}, display::line_style::double_, 1, 1);
  Exporter::line(*p.s, 0, 300, 1e6f, 300, {}, display::line_style::solid, 1, 1);
  Exporter::line(*p.s, 0, 400, 10, 400, {}, display::line_style::wavy, 0.5f, 1);
  Exporter::line(*p.s, 0, 500, 10, 500, {}, display::line_style::dotted, NAN, 1);
  EXPECT_EQ(p.s->depth(), 0u);
  auto q = p.finish();
  EXPECT_NE(q.find("4 w 1 J 1 j"), std::string::npos) << q;                               // the ink dot: round caps
  EXPECT_NE(q.find("50 60 m\n50 60 l"), std::string::npos) << q;                          // a zero-length segment
  EXPECT_EQ(q.find("0.0039 0.0078 0.0118 rg"), q.rfind("0.0039 0.0078 0.0118 rg")) << q;  // only the turned one
  EXPECT_NE(q.find("0.75 w"), std::string::npos) << q;
  EXPECT_NE(q.find("0 1 -1 0 100 50 cm"), std::string::npos) << q;
  EXPECT_EQ(count(q, "0.6 w"), 2u) << q;
  EXPECT_NE(q.find("0 200.9 m"), std::string::npos) << q;  // 0.9 either side of the centre
  EXPECT_NE(q.find("0 199.1 m"), std::string::npos) << q;
  EXPECT_EQ(q.find("300 m"), std::string::npos) << q;
  EXPECT_NE(q.find("[0.5 1] 0 d"), std::string::npos) << q;  // a non-finite width is 0.5
}

TEST(Draw, TextArtLayers) {
  Page p;
  Draw::ArtText art;
  using K = fonts::PathEl::Kind;
  art.outline = {{K::MoveTo, {{10, 10}, {}, {}}},
                 {K::LineTo, {{110, 10}, {}, {}}},
                 {K::LineTo, {{110, 60}, {}, {}}},
                 {K::Close, {}}};
  art.color = {255, 0, 0};
  p.ex.draw(*p.s, Draw(art));
  auto q = p.finish();
  EXPECT_NE(q.find("1 0 0 rg"), std::string::npos) << q;
  EXPECT_NE(q.find("110 60 l"), std::string::npos) << q;
}

std::shared_ptr<const std::vector<uint8_t>> png(uint32_t w, uint32_t h, uint8_t alpha) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = static_cast<uint8_t>(i * 7);
    px[i + 1] = static_cast<uint8_t>(i / 5);
    px[i + 2] = 90;
    px[i + 3] = 255;
  }
  px[3] = alpha;
  return std::make_shared<const std::vector<uint8_t>>(*image::encode_png(w, h, px));
}

TEST(Pictures, RoadsAndPlacement) {
  Page p;
  p.d.media["photo.png"] = png(40, 20, 255);
  p.d.media["wide.png"] = png(40000, 1, 255);
  std::vector<uint8_t> emf(44, 0);
  emf[0] = 1;
  emf[40] = ' ';
  emf[41] = 'E';
  emf[42] = 'M';
  emf[43] = 'F';
  p.d.media["drawing.emf"] = std::make_shared<const std::vector<uint8_t>>(emf);
  Warnings warn;
  p.ex.picture(*p.s, 100, 100, 100, 50, "photo.png", {0.25f, 0, 0.25f, 0}, 1);
  p.ex.picture(*p.s, 100, 300, 10, 10, "photo.png", {0.97f, 0, 0, 0}, 0.9995f);
  p.ex.picture(*p.s, 100, 400, 10, 10, "photo.png", {}, 0.5f);
  p.ex.picture(*p.s, 0, 0, 10, 10, "missing", {}, 1);
  p.ex.picture(*p.s, 0, 20, 10, 10, "missing", {}, 1);
  p.ex.picture(*p.s, 0, 40, 10, 10, "wide.png", {}, 1);
  p.ex.picture(*p.s, 0, 60, 10, 10, "drawing.emf", {}, 1);
  p.ex.picture(*p.s, 0, 60, 0, 10, "missing2", {}, 1);  // a refused rectangle: nothing at all
  EXPECT_EQ(warn.seen,
            (std::vector<std::string>{
                "PDF: picture `missing` could not be decoded", "PDF: picture `wide.png` could not be decoded",
                "PDF: metafile `drawing.emf` could not be read", "PDF: picture `drawing.emf` could not be decoded"}));
  auto q = p.finish();
  EXPECT_NE(q.find("1 0 0 1 50 100 cm"), std::string::npos) << q;  // the middle half: W = 200
  EXPECT_EQ(count(q, "0.8157 0.8157 0.8157 rg"), 4u);              // grey boxes
  EXPECT_EQ(count(q, "/Subtype /Form"), 1u);                       // one opacity group
  EXPECT_EQ(count(q, "/Subtype /Image"), 1u);                      // one image, shared
}

// A small RGB JPEG file.
std::shared_ptr<const std::vector<uint8_t>> jpeg(uint32_t w, uint32_t h) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(w * 3, 200);
  while (c.next_scanline < h) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  auto out = std::make_shared<const std::vector<uint8_t>>(buf, buf + size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

TEST(Pictures, JpegPassesThroughAsStored) {
  Page p;
  auto file = jpeg(64, 32);
  p.d.media["photo.jpg"] = file;
  p.ex.picture(*p.s, 10, 10, 64, 32, "photo.jpg", {}, 1);
  auto q = p.finish();
  EXPECT_NE(p.images.find("    64    32  rgb     3   8  jpeg"), std::string::npos) << p.images;
  // The stored bytes appear unchanged inside the file.
  std::string stored(file->begin(), file->end());
  EXPECT_NE(q.find(stored.substr(0, 200)), std::string::npos);
}

TEST(Pictures, CompactResamplesAndKeepsTransparency) {
  Page p(true);
  p.d.media["photo.png"] = png(1500, 1000, 255);
  p.d.media["alpha.png"] = png(30, 30, 0);
  p.ex.picture(*p.s, 10, 10, 72, 48, "photo.png", {}, 1);     // 1500 ppi: down to 150
  p.ex.picture(*p.s, 10, 100, 720, 480, "photo.png", {}, 1);  // 150 ppi: kept, re-encoded
  p.ex.picture(*p.s, 10, 700, 30, 30, "alpha.png", {}, 1);
  p.finish();
  EXPECT_NE(p.images.find("   150   100  rgb     3   8  jpeg"), std::string::npos) << p.images;
  EXPECT_NE(p.images.find("  1500  1000  rgb     3   8  jpeg"), std::string::npos) << p.images;
  EXPECT_NE(p.images.find("smask"), std::string::npos) << p.images;
}

}  // namespace
}  // namespace folimo::pdf
