#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <filesystem>

#include "fixtures.h"
#include "fonts/math.h"
#include "fonts/word.h"

namespace folimo::fonts::math {
namespace {

using Bytes = std::vector<uint8_t>;

void w16(Bytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}

// A header pointing at constants at byte 10 (no glyph info, no variants).
Bytes header_with_constants(size_t constants_len) {
  Bytes b(10 + constants_len, 0);
  w16(b, 0, 1);
  w16(b, 4, 10);
  return b;
}

TEST(MathParse, HeaderAndConstants) {
  Bytes v2 = header_with_constants(300);
  w16(v2, 0, 2);
  EXPECT_FALSE(parse(v2));

  EXPECT_FALSE(parse(header_with_constants(6)));
  auto t8 = parse(header_with_constants(8));
  ASSERT_TRUE(t8);
  for (float c : t8->consts) EXPECT_EQ(c, 0);
  EXPECT_EQ(t8->radical_degree_bottom_raise_percent, 60);

  Bytes b = header_with_constants(100);
  for (size_t i = 0; i < kConstCount; ++i) w16(b, 10 + 8 + 4 * i, uint16_t(i + 1));
  b.resize(10 + 100);
  w16(b, 10, uint16_t(-25));
  auto t = parse(b);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->script_percent_scale_down, -25);
  // 8 + 23 records of 4 bytes fit in 100 bytes (the 23rd one exactly).
  EXPECT_EQ(t->consts[22], 23);
  EXPECT_EQ(t->consts[23], 0);
  EXPECT_EQ(t->at(C::radicalKernAfterDegree), 0);
}

TEST(MathParse, CoverageFormats) {
  Bytes f1;
  w16(f1, 0, 1);
  w16(f1, 2, 3);
  w16(f1, 4, 10);
  w16(f1, 6, 20);  // the third glyph is cut off
  EXPECT_EQ(coverage(f1, 0), (std::vector<uint32_t>{10, 20}));

  // Ranges leave index 3 unassigned; a reversed range is skipped.
  Bytes f2;
  w16(f2, 0, 2);
  w16(f2, 2, 3);
  w16(f2, 4, 5), w16(f2, 6, 7), w16(f2, 8, 0);     // glyphs 5..7 → 0..2
  w16(f2, 10, 9), w16(f2, 12, 8), w16(f2, 14, 3);  // reversed
  w16(f2, 16, 20), w16(f2, 18, 20), w16(f2, 20, 4);
  EXPECT_EQ(coverage(f2, 0), (std::vector<uint32_t>{5, 6, 7, kNoGlyph, 20}));

  Bytes big;
  w16(big, 0, 2);
  w16(big, 2, 1);
  // Indices run from 65535 upward; only those below 70000 are kept.
  w16(big, 4, 100), w16(big, 6, 10000), w16(big, 8, 65535);
  auto c = coverage(big, 0);
  ASSERT_EQ(c.size(), 70000u);
  EXPECT_EQ(c[65534], kNoGlyph);
  EXPECT_EQ(c[65535], 100u);
  EXPECT_EQ(c[69999], 100u + 69999 - 65535);

  Bytes other;
  w16(other, 0, 3);
  w16(other, 2, 1);
  EXPECT_TRUE(coverage(other, 0).empty());
}

// MathVariants with one vertical glyph whose construction has many variants
// and parts, and a coverage that points `glyphs` glyphs at the same record.
Bytes variants_table(size_t variants, size_t parts, size_t glyphs, size_t declared) {
  Bytes b = header_with_constants(214);
  size_t v = b.size();
  w16(b, 8, uint16_t(v));
  w16(b, v, 7);                  // minConnectorOverlap
  size_t cov = 10 + 2 * glyphs;  // the coverage follows the offsets
  size_t con = cov + 10;         // the one construction follows the coverage
  w16(b, v + 2, uint16_t(cov));
  w16(b, v + 6, uint16_t(declared));
  w16(b, v + 8, 0);
  for (size_t e = 0; e < glyphs; ++e) w16(b, v + 10 + 2 * e, uint16_t(con));
  // Format 2, one range: glyphs 50.. at indices 0..
  w16(b, v + cov, 2), w16(b, v + cov + 2, 1);
  w16(b, v + cov + 4, 50), w16(b, v + cov + 6, uint16_t(50 + glyphs - 1)), w16(b, v + cov + 8, 0);
  size_t g = v + con;
  size_t asm_off = 4 + 4 * variants;
  w16(b, g, uint16_t(asm_off));
  w16(b, g + 2, uint16_t(variants));
  for (size_t i = 0; i < variants; ++i) w16(b, g + 4 + 4 * i, uint16_t(100 + i)), w16(b, g + 6 + 4 * i, uint16_t(i));
  size_t a = g + asm_off;
  w16(b, a + 4, uint16_t(parts));
  for (size_t i = 0; i < parts; ++i) {
    size_t p = a + 6 + 10 * i;
    w16(b, p, uint16_t(200 + i));
    w16(b, p + 6, 500);
    w16(b, p + 8, i % 2 ? 1 : 0x0100);  // only bit 0 of the low byte counts
  }
  return b;
}

TEST(MathParse, ConstructionsAreCappedAndShared) {
  auto t = parse(variants_table(300, 70, 1, 1));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->min_connector_overlap, 7);
  ASSERT_EQ(t->vert.count(50), 1u);
  const auto& c = *t->vert.at(50);
  EXPECT_EQ(c.variants.size(), 256u);
  EXPECT_EQ(c.parts.size(), 64u);
  EXPECT_FALSE(c.parts[0].extender);
  EXPECT_TRUE(c.parts[1].extender);

  // 2000 glyphs share one record: one construction in memory, not 2000.
  auto many = parse(variants_table(256, 64, 2000, 2000));
  ASSERT_TRUE(many);
  ASSERT_EQ(many->vert.size(), 2000u);
  EXPECT_EQ(many->vert.at(50).get(), many->vert.at(2049).get());

  // A declared count beyond the coverage reads only what the coverage has.
  auto over = parse(variants_table(2, 2, 3, 40));
  ASSERT_TRUE(over);
  EXPECT_EQ(over->vert.size(), 3u);
}

TEST(MathParse, ExpandAssembly) {
  GlyphPart b{1}, m{2}, t{3}, x{9, 0, 0, 0, true};
  std::vector<GlyphPart> parts{b, x, m, x, t};
  EXPECT_EQ(expand_assembly(parts, 0), (std::vector<GlyphPart>{b, m, t}));
  EXPECT_EQ(expand_assembly(parts, 2), (std::vector<GlyphPart>{b, x, x, m, x, x, t}));
}

TEST(MathParse, TruncatedInputNeverReadsOutside) {
  Bytes full = variants_table(20, 10, 5, 5);
  for (size_t n = 0; n <= full.size(); ++n) {
    Bytes cut(full.begin(), full.begin() + long(n));
    (void)parse(cut);
  }
}

const char* const kMathFonts[] = {
    "/usr/share/texmf/fonts/opentype/public/tex-gyre-math/texgyretermes-math.otf",
    "/usr/share/texmf/fonts/opentype/public/lm-math/latinmodern-math.otf",
    "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf",
};

// The installed math fonts read as HarfBuzz reads them.
TEST(MathParse, InstalledFontsAgreeWithHarfBuzz) {
  for (const char* path : kMathFonts) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(std::filesystem::exists(path));
    Bytes data = fonts_test::read_file(path);
    auto font = sfnt::open(data, 0);
    ASSERT_TRUE(font);
    auto bytes = font->table(sfnt::tag("MATH"));
    ASSERT_TRUE(bytes);
    auto t = parse(*bytes);
    ASSERT_TRUE(t);

    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), unsigned(data.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hf = hb_font_create(face);  // scale = units per em: values in design units
    for (size_t i = 0; i < kConstCount; ++i)
      EXPECT_EQ(t->consts[i],
                float(hb_ot_math_get_constant(hf, hb_ot_math_constant_t(HB_OT_MATH_CONSTANT_MATH_LEADING + i))))
          << i;
    EXPECT_EQ(t->script_percent_scale_down,
              float(hb_ot_math_get_constant(hf, HB_OT_MATH_CONSTANT_SCRIPT_PERCENT_SCALE_DOWN)));
    EXPECT_EQ(t->display_operator_min_height,
              float(hb_ot_math_get_constant(hf, HB_OT_MATH_CONSTANT_DISPLAY_OPERATOR_MIN_HEIGHT)));
    EXPECT_EQ(t->radical_degree_bottom_raise_percent,
              float(hb_ot_math_get_constant(hf, HB_OT_MATH_CONSTANT_RADICAL_DEGREE_BOTTOM_RAISE_PERCENT)));
    EXPECT_EQ(t->min_connector_overlap, float(hb_ot_math_get_min_connector_overlap(hf, HB_DIRECTION_TTB)));
    EXPECT_FALSE(t->italic.empty());
    for (auto [g, v] : t->italic) EXPECT_EQ(v, float(hb_ot_math_get_glyph_italics_correction(hf, g))) << g;
    for (auto [g, v] : t->top_accent) EXPECT_EQ(v, float(hb_ot_math_get_glyph_top_accent_attachment(hf, g))) << g;
    EXPECT_FALSE(t->vert.empty());
    EXPECT_FALSE(t->horiz.empty());
    for (auto dir : {HB_DIRECTION_BTT, HB_DIRECTION_LTR}) {
      const auto& map = dir == HB_DIRECTION_BTT ? t->vert : t->horiz;
      for (const auto& [g, c] : map) {
        hb_ot_math_glyph_variant_t vs[300];
        unsigned n = 300;
        hb_ot_math_get_glyph_variants(hf, g, dir, 0, &n, vs);
        ASSERT_EQ(n, c->variants.size()) << g;
        for (unsigned i = 0; i < n; ++i) {
          EXPECT_EQ(vs[i].glyph, c->variants[i].first);
          EXPECT_EQ(float(vs[i].advance), c->variants[i].second);
        }
        hb_ot_math_glyph_part_t ps[70];
        unsigned pn = 70;
        hb_ot_math_get_glyph_assembly(hf, g, dir, 0, &pn, ps, nullptr);
        ASSERT_EQ(pn, c->parts.size()) << g;
        for (unsigned i = 0; i < pn; ++i) {
          EXPECT_EQ(ps[i].glyph, c->parts[i].glyph);
          EXPECT_EQ(float(ps[i].full_advance), c->parts[i].full_advance);
          EXPECT_EQ(float(ps[i].start_connector_length), c->parts[i].start_connector);
          EXPECT_EQ(float(ps[i].end_connector_length), c->parts[i].end_connector);
          EXPECT_EQ((ps[i].flags & HB_OT_MATH_GLYPH_PART_FLAG_EXTENDER) != 0, c->parts[i].extender);
        }
      }
    }
    hb_font_destroy(hf);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
}

TEST(MathFaces, TableOfAFaceAndBounds) {
  Bytes data = fonts_test::read_file(kMathFonts[0]);
  auto bytes = std::make_shared<const Bytes>(data);
  Face f = make_face(bytes, 0, "TeX Gyre Termes Math", "Regular", "TeX Gyre Termes Math", {});
  ASSERT_TRUE(f);
  Table t = table(*f);
  ASSERT_TRUE(t);
  EXPECT_EQ(table(*f).get(), t.get());
  FaceRef r = FaceRef::of(f);
  EXPECT_FALSE(glyph_bounds(r, f->glyph_for(U' ')));
  auto box = glyph_bounds(r, f->glyph_for(U'x'));
  ASSERT_TRUE(box);
  EXPECT_LT((*box)[0], (*box)[2]);
  EXPECT_NEAR((*box)[1], 0, 20);  // x sits on the baseline
  EXPECT_GT((*box)[3], 300);

  // A face without a MATH table has none, and asks once.
  Face plain = make_face(
      std::make_shared<const Bytes>(fonts_test::read_file(fonts_test::system_font("LiberationSans-Regular.ttf"))), 0,
      "DejaVu Sans", "Book", "DejaVu Sans", {});
  EXPECT_FALSE(table(*plain));
}

TEST(MathFaces, ResolveFallsBackToAnOrdinaryFaceWithoutMathFonts) {
  // The fixture folder holds no math font.
  MathFace m = resolve_math("Cambria Math");
  EXPECT_FALSE(m.table);
  EXPECT_EQ(m.face, word::resolve("Cambria Math", false, false).face);
  MathFace again = resolve_math("Cambria Math");
  EXPECT_EQ(again.face, m.face);
}

}  // namespace
}  // namespace folimo::fonts::math
