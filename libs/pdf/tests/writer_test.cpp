#include <gtest/gtest.h>

#include "fonts/shape.h"
#include "pdf/writer.h"
#include "pdf_tools.h"

namespace folimo::pdf::writer {
namespace {

using testing::TempPdf;

// Shapes text in the face into writer glyphs (advances in em units).
std::vector<Glyph> glyphs_for(const fonts::FontFace& face, std::string_view text) {
  auto shaped = fonts::shape(face, text, {}, fonts::identity_hook);
  std::vector<Glyph> out;
  for (size_t i = 0; i < shaped.size(); ++i) {
    size_t end =
        i + 1 < shaped.size() && shaped[i + 1].cluster > shaped[i].cluster ? shaped[i + 1].cluster : text.size();
    for (size_t j = i + 1; j < shaped.size(); ++j)
      if (shaped[j].cluster > shaped[i].cluster) {
        end = shaped[j].cluster;
        break;
      }
    out.push_back({shaped[i].glyph_id, static_cast<float>(shaped[i].x_advance / face.units_per_em), 0, 0, 0,
                   shaped[i].cluster, end});
  }
  return out;
}

PathBuilder rect(float x, float y, float w, float h) {
  PathBuilder b;
  b.move_to(x, y);
  b.line_to(x + w, y);
  b.line_to(x + w, y + h);
  b.line_to(x, y + h);
  b.close();
  return b;
}

TEST(Writer, PagesTextImagesLinksOutlineAndTags) {
  auto face = testing::load_face(testing::kDejaVu);
  ASSERT_TRUE(face);
  Document doc(Settings{.compress = true, .tagged = true});
  Metadata m;
  m.title = "A (tricky) title";
  m.authors = {"Ann"};
  m.keywords = {"one", "two"};
  m.creator = m.producer = "Nuvex Viduv";
  m.language = "en-GB";
  m.created = DateTime{2023, 4, 5, 6, 7, 8};
  doc.set_metadata(m);
  auto font = doc.add_font(face->data, 0, {});
  ASSERT_TRUE(font);
  std::vector<uint8_t> px(4 * 4 * 4, 200);
  px[3] = 0;  // one transparent pixel: a soft mask
  auto img = doc.add_rgba(4, 4, px);
  ASSERT_TRUE(img);

  Surface& s = doc.start_page(612, 792);
  uint32_t mc = s.begin_span();
  s.set_fill(Fill{Rgb{0, 0, 0}});
  std::string text = "Hello world";
  auto g = glyphs_for(*face, text);
  s.draw_glyphs(72, 100, *font, g, text, 12);
  s.set_fill(std::nullopt);
  s.end_marked();
  s.begin_artifact(ArtifactKind::Untyped);
  s.set_fill(Fill{LinearGradient{0, 0, 100, 0, {{0, Rgb{255, 0, 0}, 1}, {1, Rgb{0, 0, 255}, 0.2f}}}});
  s.draw_path(rect(72, 200, 100, 50));
  s.set_fill(std::nullopt);
  s.set_stroke(Stroke{Rgb{0, 128, 0}, 2, 10, LineCap::Round, LineJoin::Round, 0.5f, {4, 2}, 0});
  s.draw_path(rect(72, 300, 100, 50));
  s.set_stroke(std::nullopt);
  s.end_marked();
  uint32_t fig = s.begin_figure();
  s.push_opacity(0.5f);
  s.push_clip_path(rect(72, 400, 50, 50), FillRule::NonZero);
  s.push_transform(Transform{1, 0, 0, 1, 72, 400});
  s.draw_image(*img, 50, 50);
  s.pop();
  s.pop();
  s.pop();
  s.end_marked();
  EXPECT_EQ(s.depth(), 0u);
  doc.finish_page({Link{72, 90, 150, 104, Uri{"https://example.com/a(b)\\c"}, "web"},
                   Link{72, 120, 150, 130, Destination{1, 0, 50}, "next"}});

  Surface& s2 = doc.start_page(300, 400);
  uint32_t mc2 = s2.begin_span();
  s2.set_fill(Fill{Rgb{0, 0, 0}});
  std::string t2 = "Second page";
  auto g2 = glyphs_for(*face, t2);
  s2.draw_glyphs(20, 50, *font, g2, t2, 10);
  s2.end_marked();
  doc.finish_page({});

  doc.set_outline({OutlineNode{"First", {0, 72, 100}, {OutlineNode{"Child", {1, 0, 0}, {}}}}});
  TagTree tree;
  tree.language = "en-GB";
  TagNode p{"P", {}, {}, {}, {}};
  p.kids.push_back(TagNode{"", {}, {}, TagNode::Content{0, mc}, {}});
  p.kids.push_back(TagNode{"", {}, {}, TagNode::Content{1, mc2}, {}});
  tree.roots.push_back(p);
  TagNode div{"Div", {}, {}, {}, {}};
  TagNode figure{"Figure", {}, std::string("a square"), {}, {}};
  figure.kids.push_back(TagNode{"", {}, {}, TagNode::Content{0, fig}, {}});
  div.kids.push_back(figure);
  tree.roots.push_back(div);
  doc.set_tag_tree(tree);

  auto bytes = doc.finish();
  ASSERT_TRUE(bytes) << bytes.error().message;
  TempPdf f(*bytes);
  std::string check;
  EXPECT_TRUE(f.check(&check)) << check;
  auto text_out = f.tool("pdftotext");
  EXPECT_NE(text_out.find("Hello world"), std::string::npos) << text_out;
  EXPECT_NE(text_out.find("Second page"), std::string::npos) << text_out;
  auto info = f.tool("pdfinfo");
  EXPECT_NE(info.find("A (tricky) title"), std::string::npos) << info;
  EXPECT_NE(info.find("Tagged:          yes"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("612 x 792"), std::string::npos) << info;
  EXPECT_NE(info.find("Producer:        Nuvex Viduv"), std::string::npos) << info;
  auto fonts = f.tool("pdffonts");
  EXPECT_NE(fonts.find("CID TrueType"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("Identity-H"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
  // emb, sub and uni all yes.
  EXPECT_NE(fonts.find("yes yes yes"), std::string::npos) << fonts;
  auto qdf = testing::run("qpdf --qdf --object-streams=disable '" + f.path.string() + "' -").first;
  EXPECT_NE(qdf.find("/URI (https://example.com/a\\(b\\)\\\\c)"), std::string::npos);
}

TEST(Writer, LigatureAndRepeatedGlyphTextComeBack) {
  auto face = testing::load_face(testing::kDejaVu);
  Document doc(Settings{});
  auto font = doc.add_font(face->data, 0, {});
  Surface& s = doc.start_page(400, 200);
  s.set_fill(Fill{Rgb{0, 0, 0}});
  // One glyph standing for two letters, and the same glyph later for another text.
  std::string text = "ab";
  uint32_t a = face->glyph_for(U'a');
  std::vector<Glyph> g = {{a, 0.6f, 0, 0, 0, 0, 2}};
  s.draw_glyphs(20, 50, *font, g, text, 12);
  std::string t2 = "x";
  std::vector<Glyph> g2 = {{a, 0.6f, 0, 0, 0, 0, 1}};
  s.draw_glyphs(20, 100, *font, g2, t2, 12);
  auto bytes = doc.finish();
  ASSERT_TRUE(bytes);
  TempPdf f(*bytes);
  EXPECT_TRUE(f.check());
  auto out = f.tool("pdftotext");
  EXPECT_NE(out.find("ab"), std::string::npos) << out;
  EXPECT_NE(out.find("x"), std::string::npos) << out;
}

TEST(Writer, UnembeddableFontIsNamedAtFinish) {
  auto bytes = testing::file_bytes(testing::kDejaVu);
  auto restricted = std::make_shared<std::vector<uint8_t>>(*bytes);
  // Set the OS/2 embedding bits to "restricted licence".
  auto& v = *restricted;
  uint32_t n = static_cast<uint32_t>(v[4] << 8 | v[5]);
  for (uint32_t i = 0; i < n; ++i) {
    size_t rec = 12 + 16 * i;
    if (std::string(v.begin() + rec, v.begin() + rec + 4) == "OS/2") {
      size_t off = static_cast<size_t>(v[rec + 8]) << 24 | v[rec + 9] << 16 | v[rec + 10] << 8 | v[rec + 11];
      v[off + 8] = 0;
      v[off + 9] = 2;
    }
  }
  Document doc(Settings{});
  auto ok = doc.add_font(bytes, 0, {});
  auto bad = doc.add_font(restricted, 0, {});
  ASSERT_TRUE(ok && bad);
  EXPECT_FALSE(doc.add_font(std::make_shared<std::vector<uint8_t>>(10, 0), 0, {}));
  Surface& s = doc.start_page(100, 100);
  s.set_fill(Fill{Rgb{}});
  std::vector<Glyph> g = {{36, 0.5f, 0, 0, 0, 0, 0}};
  s.draw_glyphs(10, 10, *bad, g, "", 10);
  auto r = doc.finish();
  ASSERT_FALSE(r);
  ASSERT_TRUE(r.error().font);
  EXPECT_EQ(r.error().font->index, bad->index);
}

TEST(Writer, JpegHeaderReading) {
  // A minimal JPEG header: SOI, SOF0 with 8-bit precision, 3x2 pixels, 3 components.
  std::vector<uint8_t> j = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 8, 0, 2, 0, 3, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
  auto info = jpeg_info(j);
  ASSERT_TRUE(info);
  EXPECT_EQ(*info, std::make_tuple(3u, 2u, uint8_t{3}));
  EXPECT_FALSE(jpeg_info(std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
  j[6] = 12;  // 12-bit precision is refused
  EXPECT_FALSE(jpeg_info(j));
}

}  // namespace
}  // namespace folimo::pdf::writer
