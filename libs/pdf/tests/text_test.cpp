#include <gtest/gtest.h>

#include <set>

#include "fonts/shape.h"
#include "pdf/exporter.h"
#include "pdf_tools.h"

namespace folimo::pdf {
namespace {

using testing::TempPdf;
using Range = std::pair<size_t, size_t>;

TEST(Text, GlyphTextRoads) {
  ReverseCmap cmap = {{1, U'f'}, {2, U'i'}, {3, U'n'}, {4, U'e'}};
  std::vector<RunGlyph> g3 = {{9, 0, 0}, {3, 10, 0}, {4, 20, 0}};  // an f-i ligature no character maps to
  // Valid clusters are used as they are.
  auto a = glyph_text(g3, "fine", std::vector<Range>{{0, 2}, {2, 3}, {3, 4}}, cmap);
  EXPECT_EQ(a.ranges, (std::vector<Range>{{0, 2}, {2, 3}, {3, 4}}));
  // Clusters that do not match the glyphs: character alignment.
  auto b = glyph_text(g3, "fine", std::vector<Range>{{0, 2}}, cmap);
  EXPECT_EQ(b.ranges, (std::vector<Range>{{0, 2}, {2, 3}, {3, 4}}));
  // A cluster ending inside a character falls back too.
  auto c = glyph_text(std::vector<RunGlyph>{{3, 0, 0}}, "\xC3\xA9", std::vector<Range>{{0, 1}}, cmap);
  EXPECT_EQ(c.ranges, (std::vector<Range>{{0, 2}}));
  // More glyphs than characters: extra glyphs share the previous range.
  std::vector<RunGlyph> g4 = {{3, 0, 0}, {7, 1, 0}, {4, 2, 0}};
  auto d = glyph_text(g4, "ne", {}, cmap);
  EXPECT_EQ(d.ranges, (std::vector<Range>{{0, 1}, {0, 1}, {1, 2}}));
  // No text: from the font, a space for unknown glyphs.
  auto e = glyph_text(g3, "", {}, cmap);
  EXPECT_EQ(e.text, " ne");
  EXPECT_EQ(e.ranges, (std::vector<Range>{{0, 1}, {1, 2}, {2, 3}}));
}

TEST(Text, RightToLeftOrderSplitsClusters) {
  // Two glyphs of one cluster "\u0644\u0627" (lam alef) drawn right to left, then a space.
  std::string text = "\xD9\x84\xD8\xA7 ";
  ReverseCmap cmap = {{10, U'\u0644'}, {11, U'\u0627'}, {12, U' '}};
  std::vector<RunGlyph> g = {{10, 20, 0}, {11, 10, 0}, {12, 0, 0}};
  GlyphText gt{text, {{0, 4}, {0, 4}, {4, 5}}};
  auto order = drawing_order(g, gt, cmap);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0].first, 2u);  // the space is leftmost
  // Within the Arabic cluster: by the start of each glyph's own character, descending.
  EXPECT_EQ(order[1].first, 1u);
  EXPECT_EQ(order[1].second, (Range{2, 4}));
  EXPECT_EQ(order[2].first, 0u);
  EXPECT_EQ(order[2].second, (Range{0, 2}));
  // Left to right: logical order, ranges untouched.
  std::vector<RunGlyph> ltr = {{10, 0, 0}, {11, 10, 0}, {12, 20, 0}};
  auto same = drawing_order(ltr, gt, cmap);
  EXPECT_EQ(same[0].first, 0u);
  EXPECT_EQ(same[0].second, (Range{0, 4}));
}

// Shapes a text into a glyph run at (x, y) with per-glyph clusters.
struct Run {
  std::vector<RunGlyph> glyphs;
  std::vector<Range> clusters;
};
Run shaped(const fonts::FontFace& face, std::string_view text, float x, float y, float size) {
  auto sg = fonts::shape(face, text, {}, fonts::identity_hook);
  Run r;
  // Glyphs in logical order; right-to-left glyphs get decreasing x.
  bool rtl = fonts::direction_runs(text).front().rtl;
  double scale = size / face.units_per_em, total = 0;
  for (const auto& g : sg) total += g.x_advance * scale;
  double pen = rtl ? x + total : x;
  for (size_t i = 0; i < sg.size(); ++i) {
    double adv = sg[i].x_advance * scale;
    if (rtl) pen -= adv;
    r.glyphs.push_back({sg[i].glyph_id, static_cast<float>(pen + sg[i].x_offset * scale),
                        static_cast<float>(y - sg[i].y_offset * scale)});
    if (!rtl) pen += adv;
    size_t end = text.size();
    for (size_t j = 0; j < sg.size(); ++j)
      if (sg[j].cluster > sg[i].cluster && sg[j].cluster < end) end = sg[j].cluster;
    r.clusters.push_back({sg[i].cluster, end});
  }
  return r;
}

struct Page {
  writer::Document w{writer::Settings{.compress = true, .tagged = false}};
  doc::Document d = doc::Document::make();
  PdfOptions o;
  std::set<uint32_t> outline_set;
  Exporter ex{w, d, nullptr, o, outline_set};
};

TEST(Text, ArabicAndEnglishReadBack) {
  auto amiri = testing::load_face(testing::kAmiri, "Amiri");
  auto dejavu = testing::load_face(testing::kDejaVu, "DejaVu Sans");
  ASSERT_TRUE(amiri && dejavu);
  Page p;
  auto& s = p.w.start_page(400, 200);
  std::string ar = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85";
  auto r = shaped(*amiri, ar, 50, 50, 20);
  p.ex.glyphs(s, *amiri, r.glyphs, {0, 0, 0}, 20, 1, false, false, ar, r.clusters);
  std::string en = "office fine";
  auto e = shaped(*dejavu, en, 50, 120, 14);
  p.ex.glyphs(s, *dejavu, e.glyphs, {0, 0, 0}, 14, 1, true, true, en, e.clusters);
  p.w.finish_page({});
  auto bytes = p.w.finish();
  ASSERT_TRUE(bytes) << bytes.error().message;
  TempPdf f(*bytes);
  EXPECT_TRUE(f.check());
  auto txt = f.tool("pdftotext");
  EXPECT_NE(txt.find(ar), std::string::npos) << txt;
  EXPECT_NE(txt.find("office fine"), std::string::npos) << txt;
  auto fonts = f.tool("pdffonts");
  EXPECT_NE(fonts.find("Amiri"), std::string::npos) << fonts;
}

TEST(Text, CffCollectionFaceReadsBack) {
  auto bytes = testing::file_bytes("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  auto face = fonts::make_face(bytes, 0, "Noto Sans CJK JP", "Regular", "", {});
  ASSERT_TRUE(face);
  Page p;
  auto& s = p.w.start_page(300, 100);
  std::string text = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E abc";  // Japanese, then Latin
  auto r = shaped(*face, text, 20, 60, 24);
  p.ex.glyphs(s, *face, r.glyphs, {}, 24, 1, false, false, text, r.clusters);
  p.w.finish_page({});
  auto out = p.w.finish();
  ASSERT_TRUE(out) << out.error().message;
  TempPdf f(*out);
  EXPECT_TRUE(f.check());
  EXPECT_NE(f.tool("pdftotext").find(text), std::string::npos) << f.tool("pdftotext");
  EXPECT_NE(f.tool("pdffonts").find("CID Type 0C (OT)"), std::string::npos) << f.tool("pdffonts");
}

TEST(Text, RunChecksAndUnembeddableFaces) {
  auto dejavu = testing::load_face(testing::kDejaVu, "DejaVu Sans");
  Page p;
  auto& s = p.w.start_page(400, 200);
  auto r = shaped(*dejavu, "abc", 10, 50, 12);
  Warnings warn;
  // Sizes and positions out of range draw nothing.
  for (float size : {0.0f, -1.0f, 5000.5f, NAN})
    p.ex.glyphs(s, *dejavu, r.glyphs, {}, size, 1, false, false, "abc", r.clusters);
  auto far = r.glyphs;
  far[1].x = 1e6f;
  p.ex.glyphs(s, *dejavu, far, {}, 12, 1, false, false, "abc", r.clusters);
  // A face in the outline set: filled outlines, no text.
  auto outlined = testing::load_face(testing::kDejaVu, "Outlined");
  p.outline_set.insert(outlined->id);
  p.ex.glyphs(s, *outlined, r.glyphs, {}, 12, 1, false, false, "abc", r.clusters);
  p.w.finish_page({});
  auto bytes = p.w.finish();
  ASSERT_TRUE(bytes);
  TempPdf f(*bytes);
  EXPECT_TRUE(f.check());
  EXPECT_EQ(f.tool("pdftotext").find("abc"), std::string::npos);
  EXPECT_EQ(f.tool("pdffonts").find("DejaVu"), std::string::npos);
  auto qdf = testing::run("qpdf --qdf --object-streams=disable '" + f.path.string() + "' -").first;
  EXPECT_NE(qdf.find(" c\n"), std::string::npos);  // the outline curves
  EXPECT_TRUE(warn.seen.empty());
}

// Two faces that use the same glyph ids get subset tags of their own.
TEST(Text, SubsetTagsDifferPerFace) {
  auto regular = testing::load_face(testing::kDejaVu, "DejaVu Sans");
  auto bold = testing::load_face("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans Bold");
  ASSERT_TRUE(regular && bold);
  Page p;
  auto& s = p.w.start_page(400, 200);
  auto r = shaped(*regular, "abc", 10, 50, 12);
  p.ex.glyphs(s, *regular, r.glyphs, {}, 12, 1, false, false, "abc", r.clusters);
  for (auto& g : r.glyphs) g.y += 30;
  p.ex.glyphs(s, *bold, r.glyphs, {}, 12, 1, false, false, "abc", r.clusters);
  p.w.finish_page({});
  auto bytes = p.w.finish();
  ASSERT_TRUE(bytes);
  TempPdf f(*bytes);
  auto fonts = f.tool("pdffonts");
  std::set<std::string> tags;
  for (size_t at = fonts.find('+'); at != std::string::npos; at = fonts.find('+', at + 1))
    if (at >= 6) tags.insert(fonts.substr(at - 6, 6));
  EXPECT_EQ(tags.size(), 2u) << fonts;
}

TEST(Text, ColourBitmapGlyphsBecomeImages) {
  auto emoji = testing::load_face(testing::kEmoji, "Noto Color Emoji");
  ASSERT_TRUE(emoji);
  ASSERT_TRUE(emoji->has_color_glyphs());
  Page p;
  auto& s = p.w.start_page(300, 100);
  std::string text = "\xF0\x9F\x98\x80";  // grinning face
  auto r = shaped(*emoji, text, 20, 60, 24);
  p.ex.glyphs(s, *emoji, r.glyphs, {}, 24, 1, false, false, text, r.clusters);
  p.w.finish_page({});
  auto bytes = p.w.finish();
  ASSERT_TRUE(bytes) << bytes.error().message;  // no font left to embed
  TempPdf f(*bytes);
  EXPECT_TRUE(f.check());
  auto images = f.tool("pdfimages", "-list");
  EXPECT_NE(images.find("smask"), std::string::npos) << images;
}

}  // namespace
}  // namespace folimo::pdf
