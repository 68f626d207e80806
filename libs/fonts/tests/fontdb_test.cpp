#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "fixtures.h"
#include "fonts/fontdb.h"

namespace fs = std::filesystem;
using namespace folimo::fonts;
using fonts_test::read_file;
using fonts_test::system_font;
using fonts_test::TempDir;

namespace {

TEST(BuiltinFaces, ThirteenFacesInOrderWithTheirNames) {
  FontDb db({});
  auto faces = db.faces_snapshot();
  std::vector<std::pair<std::string, std::string>> want = {
      {"Source Sans 3", "Regular"},   {"Source Sans 3", "Semibold"}, {"Source Sans 3", "Bold"},
      {"Source Sans 3", "Italic"},    {"Source Serif 4", "Regular"}, {"Source Serif 4", "Italic"},
      {"Source Serif 4", "Semibold"}, {"Source Serif 4", "Bold"},    {"Source Serif 4", "Bold Italic"},
      {"Inter", "Regular"},           {"Inter", "Medium"},           {"Inter", "SemiBold"},
      {"JetBrains Mono", "Regular"},
  };
  ASSERT_EQ(faces.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(faces[i]->family, want[i].first) << i;
    // The packaged Inter names its semibold face "Semi Bold"; both spellings
    // have the same normal form, which is what lookups compare.
    EXPECT_EQ(norm(faces[i]->style), norm(want[i].second)) << i;
  }
  EXPECT_EQ(faces[0]->data->size(), 431196u);
  EXPECT_FALSE(faces[0]->italic);
  EXPECT_TRUE(faces[3]->italic);
  EXPECT_EQ(faces[2]->weight, 700);
}

TEST(FaceNames, StyleWeightsAndItalics) {
  struct Case {
    const char* style;
    float weight;
    bool italic;
  };
  for (Case c : {Case{"Extra Light", 200, false}, Case{"SemiBold Italic", 600, true}, Case{"Ultra Black", 900, false},
                 Case{"Medium", 500, false}, Case{"Semi Bold", 600, false}, Case{"Demi-Bold", 600, false},
                 Case{"ExtraBlack", 900, false}, Case{"Book", 400, false}, Case{"Regular", 400, false},
                 Case{"Oblique", 400, true}, Case{"It", 400, true}, Case{"Hairline", 100, false}}) {
    EXPECT_EQ(style_weight(c.style), c.weight) << c.style;
    EXPECT_EQ(style_italic(c.style), c.italic) << c.style;
  }
}

TEST(FaceNames, LegacyFamily) {
  EXPECT_EQ(legacy_family("Helvetica Neue", "Light Italic"), "Helvetica Neue Light");
  EXPECT_EQ(legacy_family("Helvetica Neue", "Bold Italic"), "Helvetica Neue");
  EXPECT_EQ(legacy_family("Inter", "Regular"), "Inter");
  EXPECT_EQ(legacy_family("X", "Condensed {wght: 300}"), "X Condensed");
}

TEST(FaceNames, NameIdOneFamilyBecomesLegacy) {
  // Source Sans 3 Semibold: typographic family "Source Sans 3", name id 1
  // "Source Sans 3 Semibold".
  FontDb db({});
  Face f = db.find("Source Sans 3", "Semibold");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->legacy, "Source Sans 3 Semibold");
  EXPECT_TRUE(f->named("source sans 3 semibold"));
  EXPECT_TRUE(f->named("SOURCE SANS 3"));
  EXPECT_EQ(f->weight, 600);
}

TEST(FaceRef, RegistersOnceAndKeepsTheFace) {
  FontDb db({});
  Face a = db.faces_snapshot()[0];
  FaceRef r1 = FaceRef::of(a);
  FaceRef r2 = FaceRef::of(a);
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(r1.debug(), "FontFace(Source Sans 3 Regular)");
}

TEST(Catalog, ScansFoldersDepthFirstOnceEach) {
  TempDir dir;
  dir.add({"DejaVuSans.ttf"});
  dir.add({"DejaVuSerif.ttf"}, "sub");
  fs::copy_file(system_font("DejaVuSansMono.ttf"), dir.path() / "sub" / "Mono.TTF");
  fs::copy_file(system_font("DejaVuSans-Bold.ttf"), dir.path() / ".ttf");
  fs::copy_file(system_font("DejaVuSans-Bold.ttf"), dir.path() / "font.woff");
  fs::create_directory_symlink(dir.path(), dir.path() / "sub" / "loop");
  ASSERT_EQ(mkfifo((dir.path() / "pipe.ttf").c_str(), 0600), 0);  // must not block the scan
  FontDb db({dir.path()});
  db.ensure_catalog();
  auto cat = db.catalog_snapshot();
  std::multiset<std::string> fams;
  for (auto& e : cat) fams.insert(e.family + "/" + e.style);
  EXPECT_EQ(fams, (std::multiset<std::string>{"DejaVu Sans/Book", "DejaVu Serif/Book", "DejaVu Sans Mono/Book"}));
  EXPECT_EQ(db.catalog_generation(), 1u);
  db.ensure_catalog();
  EXPECT_EQ(db.catalog_generation(), 1u);
}

TEST(Catalog, CollectionsAreCappedAndMissingFoldersSkipped) {
  TempDir dir;
  // A collection whose header claims 300 faces.
  auto ttc = fonts_test::collection_of(read_file(system_font("DejaVuSans.ttf")), 300);
  std::ofstream(dir.path() / "many.ttc", std::ios::binary).write(reinterpret_cast<char*>(ttc.data()), long(ttc.size()));
  FontDb db({dir.path() / "missing", dir.path()});
  EXPECT_EQ(db.scan_font_dirs(), 256u);
  // The same bytes given as a file to add: still at most 256 faces, and
  // they duplicate each other, so one is added.
  EXPECT_EQ(enumerate_faces(ttc).size(), 300u);
  EXPECT_EQ(db.add_fonts({ttc}), 1u);
  ttc.resize(12 + 4 * 299);
  EXPECT_TRUE(enumerate_faces(ttc).empty());
}

TEST(Catalog, LoadsFamiliesOnDemandAndKeepsFirstCopies) {
  TempDir dir;
  dir.add({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"});
  FontDb db({dir.path()});
  size_t builtins = db.face_count();
  db.load_cataloged("dejavu sans");
  EXPECT_EQ(db.face_count(), builtins + 2);
  db.load_cataloged("DejaVu Sans");
  EXPECT_EQ(db.face_count(), builtins + 2);
  EXPECT_EQ(db.add_fonts({read_file(system_font("DejaVuSans.ttf")), read_file(system_font("DejaVuSans.ttf"))}), 0u);
  EXPECT_EQ(db.add_fonts({read_file(system_font("DejaVuSerif.ttf")), read_file(system_font("DejaVuSerif.ttf"))}), 1u);
  EXPECT_EQ(db.add_fonts({read_file(fs::path(FOLIMO_DATA_DIR) / "fonts" / "Inter-Regular.otf")}), 0u);
  EXPECT_EQ(db.add_fonts({{1, 2, 3}}), 0u);
}

TEST(Catalog, DocumentFontsNeverShadowInstalledFamilies) {
  TempDir dir;
  dir.add({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"});
  FontDb db({dir.path()});
  // A document embeds only the bold face; the installed regular face must
  // still be found afterwards.
  db.add_document_fonts({read_file(system_font("DejaVuSans-Bold.ttf"))});
  Face regular = db.face("DejaVu Sans", "Regular");
  EXPECT_EQ(regular->family, "DejaVu Sans");
  EXPECT_EQ(regular->style, "Book");
}

TEST(Catalog, FallbackFileReadingIsBounded) {
  TempDir dir;
  for (auto [name, size] : {std::pair{"exact", kMaxFallbackFileBytes}, std::pair{"over", kMaxFallbackFileBytes + 1}}) {
    fs::path p = dir.path() / name;
    std::ofstream(p).close();
    fs::resize_file(p, size);
  }
  auto exact = read_fallback_file(dir.path() / "exact");
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->size(), kMaxFallbackFileBytes);
  EXPECT_FALSE(read_fallback_file(dir.path() / "over"));
  EXPECT_FALSE(read_fallback_file(dir.path() / "none"));
}

class Lookup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.add({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf", "NotoNaskhArabic-Regular.ttf"});
  }
  TempDir dir;
};

TEST_F(Lookup, FindsByNormalFormThenWeightAndSlant) {
  FontDb db({dir.path()});
  EXPECT_EQ(db.find("Source Serif 4", "semi-bold")->style, "Semibold");
  EXPECT_EQ(db.find("Source Serif 4", "Oblique")->style, "Italic");
  EXPECT_EQ(db.find("Source Serif 4", "Book")->style, "Regular");
  EXPECT_EQ(db.find("Source Serif 4", "Black Italic")->style, "Bold Italic");
  // A family with one face gives it for any style.
  EXPECT_EQ(db.find("JetBrains Mono", "Bold Italic")->style, "Regular");
  // By legacy name.
  EXPECT_EQ(db.find("Source Sans 3 Semibold", "Regular")->style, "Semibold");
  EXPECT_FALSE(db.find("No Such", "Regular"));
}

TEST_F(Lookup, FaceLoadsFromTheCatalogueAndFallsBackToSourceSans) {
  FontDb db({dir.path()});
  EXPECT_EQ(db.face("DejaVu Sans", "Bold")->style, "Bold");
  Face f = db.face("Nothing Knows This", "Bold");
  EXPECT_EQ(f->family, "Source Sans 3");
  EXPECT_EQ(f->style, "Bold");
}

TEST_F(Lookup, PreviewFacesStayOutOfTheList) {
  FontDb db({dir.path()});
  size_t n = db.face_count();
  Face a = db.preview_face("DejaVu Serif");
  Face b = db.preview_face("DejaVu Serif");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(db.face_count(), n);
  EXPECT_EQ(db.preview_face("Inter"), db.find("Inter", "Regular"));
  EXPECT_FALSE(db.preview_face("Nothing"));
}

TEST_F(Lookup, FamilyListsAndLocalisedNames) {
  FontDb db({dir.path()});
  auto fams = db.families();
  EXPECT_TRUE(std::is_sorted(fams.begin(), fams.end(), [](auto& a, auto& b) { return norm(a) < norm(b); }));
  EXPECT_EQ(std::count(fams.begin(), fams.end(), "DejaVu Sans"), 1);
  EXPECT_EQ(std::count(fams.begin(), fams.end(), "Source Sans 3 Semibold"), 1);
  EXPECT_TRUE(db.has_family("dejavu serif"));
  EXPECT_FALSE(db.has_family("Nope"));
  EXPECT_FALSE(db.english_family("DejaVu Sans"));
  EXPECT_TRUE(db.east_asian_families().empty());
}

TEST(Lookup2, InstanceStylesOnStaticFaces) {
  FontDb db({});
  // On a face without "fvar" the settings are ignored: the base face.
  for (const char* s : {"Bold {wght: 650}", "Bold {wght 650}", "Bold {}"})
    EXPECT_EQ(db.find("Source Sans 3", s)->style, "Bold") << s;
  EXPECT_FALSE(db.find("No Family", "Bold {wght: 650}"));
}

TEST(Lookup2, NameLanguageMatches) {
  struct Case {
    const char *want, *have;
    bool match;
  };
  for (Case c : {Case{"zh-TW", "zh-Hant", true}, Case{"zh-TW", "zh-CN", false}, Case{"zh", "zh-HK", false},
                 Case{"zh", "zh", false}, Case{"zh-CN", "zh-Hans", true}, Case{"pt-BR", "pt-PT", true},
                 Case{"", "en", false}, Case{"ja", "ja-jp", true}})
    EXPECT_EQ(name_language_matches(c.want, c.have), c.match) << c.want << " " << c.have;
}

TEST(Glyphs, CoverageAdvancesAndOutlines) {
  FontDb db({});
  Face f = db.find("Source Sans 3", "Regular");
  EXPECT_TRUE(f->covers(U'A'));
  EXPECT_FALSE(f->covers(U'\u4E2D'));
  EXPECT_FALSE(f->covers(U'\U0001F600'));
  uint32_t g = f->glyph_for(U'A');
  EXPECT_NE(g, 0u);
  EXPECT_GT(f->advance(g), 0);
  EXPECT_EQ(f->advance(1000000), f->units_per_em * 0.5);
  auto chars = f->chars();
  EXPECT_TRUE(std::is_sorted(chars.begin(), chars.end()));
  EXPECT_TRUE(std::adjacent_find(chars.begin(), chars.end(), [](auto& a, auto& b) { return a.first == b.first; }) ==
              chars.end());
}

}  // namespace
namespace {
TEST(Glyphs, OutlinesAreYDownAndCached) {
  FontDb db({});
  Face f = db.find("Source Sans 3", "Regular");
  EXPECT_TRUE(f->glyph_outline(f->glyph_for(U' ')).empty());
  auto path = f->glyph_outline(f->glyph_for(U'H'));
  ASSERT_FALSE(path.empty());
  double min_y = 0;
  for (auto& el : path)
    if (el.kind != PathEl::Kind::Close) min_y = std::min(min_y, el.p[0].y);
  EXPECT_LT(min_y, -500);  // the cap height lies above the baseline: negative y
  auto a = db.outline(*f, f->glyph_for(U'H'));
  auto b = db.outline(*f, f->glyph_for(U'H'));
  EXPECT_EQ(a, b);
  EXPECT_EQ(*a, path);
}

TEST(Glyphs, EastAsianAndLayoutTables) {
  FontDb db({});
  Face f = db.find("Source Sans 3", "Regular");
  EXPECT_FALSE(f->is_east_asian());
  EXPECT_TRUE(f->has_layout_tables());
  auto cjk = read_file("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  auto font = sfnt::open(cjk, 0);
  ASSERT_TRUE(font);
  EXPECT_TRUE(east_asian_font(*font));
}
}  // namespace
