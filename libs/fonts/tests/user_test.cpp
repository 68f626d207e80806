#include <gtest/gtest.h>

#include <fstream>

#include "fixtures.h"
#include "fonts/fontdb.h"

namespace fs = std::filesystem;
using namespace folimo::fonts;
using fonts_test::read_file;
using fonts_test::system_font;
using fonts_test::TempDir;

namespace {

std::string err_text(const std::expected<std::vector<uint8_t>, UserFontError>& r) {
  return r ? std::string("ok") : r.error().message();
}

void write(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
}

TEST(DecodeFontFile, RefusesWhatIsNoFont) {
  EXPECT_EQ(err_text(decode_font_file({})), "the font file is empty");
  std::vector<uint8_t> big(kMaxFontFileBytes + 1, 0);
  big[1] = 1;
  EXPECT_EQ(err_text(decode_font_file(big)), "the font file is too large (51 MB; at most 50 MB)");
  big.pop_back();
  EXPECT_EQ(err_text(decode_font_file(big)), "ok");
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  EXPECT_EQ(err_text(decode_font_file(png)), "not a font file (TrueType, OpenType, TTC, WOFF or WOFF2)");
  std::vector<uint8_t> woff = {'w', 'O', 'F', 'F', 0, 1};
  EXPECT_EQ(err_text(decode_font_file(woff)), "the web font couldn't be read: the WOFF header is truncated");
}

TEST(DecodeFontFile, WebFontsDecodeToTheirFonts) {
  auto ttf = read_file(system_font("DejaVuSans.ttf"));
  for (auto& web : {fonts_test::to_woff(ttf), fonts_test::to_woff2(ttf)}) {
    auto decoded = decode_font_file(web);
    ASSERT_TRUE(decoded) << decoded.error().message();
    auto faces = enumerate_faces(*decoded);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].family, "DejaVu Sans");
  }
  // A WOFF2 whose declared font is over 128 MiB is refused before decoding.
  auto w2 = fonts_test::to_woff2(ttf);
  uint32_t huge = 200u << 20;
  for (int k = 0; k < 4; ++k) w2[16 + k] = uint8_t(huge >> (8 * (3 - k)));
  auto r = decode_font_file(w2);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "the font file is too large (200 MB; at most 50 MB)");
  // Damaged WOFF2 data.
  auto bad = fonts_test::to_woff2(ttf);
  for (size_t i = 60; i < bad.size(); i += 7) bad[i] ^= 0x5A;
  EXPECT_FALSE(decode_font_file(bad));
}

TEST(FileNames, StoredUniqueAndRecognised) {
  auto otf = read_file(fs::path(FOLIMO_DATA_DIR) / "fonts" / "Inter-Regular.otf");
  auto ttf = read_file(system_font("DejaVuSans.ttf"));
  EXPECT_EQ(stored_name("C:\\Fonts\\My Font!.woff2", otf), "My Font_.otf");
  EXPECT_EQ(stored_name("-bold.ttf", ttf), "font-bold.ttf");
  EXPECT_EQ(stored_name(".ttf", ttf), "font.ttf");
  EXPECT_EQ(stored_name(std::string(70, 'a') + ".ttf", ttf), std::string(64, 'a') + ".ttf");
  EXPECT_EQ(stored_name("خط.ttf", fonts_test::collection_of(ttf, 2)), "خط.ttc");
  std::vector<UserFont> fonts = {{"A.ttf", {}, {}, {}}, {"a-2.TTF", {}, {}, {}}};
  EXPECT_EQ(unique_name("B.ttf", fonts), "B.ttf");
  EXPECT_EQ(unique_name("a.ttf", fonts), "a-3.ttf");
  EXPECT_TRUE(is_font_file_name("a.WOFF2"));
  EXPECT_TRUE(is_font_file_name("b.otc"));
  EXPECT_TRUE(is_font_file_name(".ttf"));
  EXPECT_FALSE(is_font_file_name("c.ttf."));
  EXPECT_FALSE(is_font_file_name("ttf"));
}

TEST(FileNames, WriteUniqueNeverReplacesAFile) {
  TempDir dir;
  write(dir.path() / "f.ttf", {1});
  auto p = write_unique(dir.path() / "", "f.ttf", std::vector<uint8_t>{2});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->filename(), "f-2.ttf");
  EXPECT_EQ(read_file(dir.path() / "f.ttf"), std::vector<uint8_t>{1});
  EXPECT_FALSE(fs::exists(dir.path() / ".f-2.ttf.part"));
}

TEST(Errors, Texts) {
  EXPECT_EQ(UserFontError{UserFontError::NotAdded{"My \"Font\"\\"}}.message(),
            "\"My \\\"Font\\\"\\\\\" isn't a font you added");
  EXPECT_EQ(UserFontError{UserFontError::TooMany{}}.message(),
            "too many added fonts (at most 1000); remove some first");
  EXPECT_EQ((UserFontError{UserFontError::AlreadyAvailable{{"A", "B"}}}.message()), "already available: A, B");
}

TEST(UserFonts, InstallStoreAndRemove) {
  TempDir fontsdir;
  FontDb db({});
  auto [loaded, skipped] = db.load_user_fonts(fontsdir.path() / "fonts");
  EXPECT_TRUE(loaded.empty() && skipped.empty());
  uint64_t gen = db.fonts_generation();

  auto r = db.install_font("DejaVuSerif.ttf", read_file(system_font("DejaVuSerif.ttf")));
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_FALSE(r->second);
  EXPECT_EQ(r->first.file, "DejaVuSerif.ttf");
  EXPECT_EQ(r->first.families(), std::vector<std::string>{"DejaVu Serif"});
  EXPECT_TRUE(fs::exists(fontsdir.path() / "fonts" / "DejaVuSerif.ttf"));
  EXPECT_EQ(db.fonts_generation(), gen + 1);
  EXPECT_EQ(db.find("DejaVu Serif", "Regular")->id, r->first.ids[0]);

  // The same faces again: already available, nothing stored.
  auto again = db.install_font("copy.ttf", read_file(system_font("DejaVuSerif.ttf")));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "already available: DejaVu Serif");
  auto inter = db.install_font("i.otf", read_file(fs::path(FOLIMO_DATA_DIR) / "fonts" / "Inter-Regular.otf"));
  ASSERT_FALSE(inter);
  EXPECT_EQ(inter.error().message(), "already available: Inter");

  // A second file whose stored name is taken gets a suffix.
  auto sans = db.install_font("DEJAVUSERIF.woff", fonts_test::to_woff(read_file(system_font("DejaVuSans.ttf"))));
  ASSERT_TRUE(sans);
  EXPECT_EQ(sans->first.file, "DEJAVUSERIF-2.ttf");

  auto gone = db.remove_user_font("dejavu serif");
  ASSERT_TRUE(gone);
  ASSERT_EQ(gone->size(), 1u);
  EXPECT_FALSE(fs::exists(fontsdir.path() / "fonts" / "DejaVuSerif.ttf"));
  EXPECT_FALSE(db.find("DejaVu Serif", "Regular"));
  auto no = db.remove_user_font("Source Sans 3");
  ASSERT_FALSE(no);
  EXPECT_EQ(no.error().message(), "\"Source Sans 3\" isn't a font you added");
  EXPECT_EQ(db.user_fonts().size(), 1u);
}

TEST(UserFonts, RefusedCollectionsAndUnwritableFolders) {
  FontDb db({});
  auto many = db.install_font("many.ttc", fonts_test::collection_of(read_file(system_font("DejaVuSans.ttf")), 300));
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error().message(), "the font couldn't be read: more than 256 faces");

  TempDir dir;
  write(dir.path() / "file", {1});
  db.load_user_fonts(dir.path() / "file");  // a file where the folder should be
  auto r = db.install_font("DejaVuSansMono.ttf", read_file(system_font("DejaVuSansMono.ttf")));
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->second);
  EXPECT_TRUE(r->second->starts_with("added for this session only: couldn't store it in "));
  EXPECT_FALSE(r->first.path);
  EXPECT_TRUE(db.find("DejaVu Sans Mono", "Book"));
}

TEST(UserFonts, LoadAtStartInPathOrder) {
  TempDir dir;
  auto ttf = read_file(system_font("DejaVuSerif.ttf"));
  write(dir.path() / "A.TTF", ttf);
  write(dir.path() / "b.ttf", ttf);
  write(dir.path() / "x.woff", fonts_test::to_woff(read_file(system_font("DejaVuSans.ttf"))));
  write(dir.path() / ".x.ttf.part", read_file(system_font("DejaVuSans.ttf")));
  write(dir.path() / "broken.ttf", {1, 2, 3});
  fs::create_directory(dir.path() / "folder.ttf");
  FontDb db({});
  auto [loaded, skipped] = db.load_user_fonts(dir.path());
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].file, "A.TTF");
  EXPECT_EQ(loaded[0].path, dir.path() / "A.TTF");
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0].first, "b.ttf");
  EXPECT_EQ(skipped[0].second, "already available: DejaVu Serif");
  EXPECT_EQ(skipped[1].first, "broken.ttf");
  EXPECT_EQ(db.user_font_dir(), dir.path());
}

TEST(UserFonts, ChangesClearTheFallbackCaches) {
  FontDb db({});
  ASSERT_TRUE(db.install_font("s.ttf", read_file(system_font("DejaVuSans.ttf"))));
  Face before = db.fallback_for_east_asian({U'\u05D0'}, 0, false, false);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->family, "DejaVu Sans");
  // Remove it and add another font: the face count is back where it was, but
  // the removed face must not come back from the run cache.
  ASSERT_TRUE(db.remove_user_font("DejaVu Sans"));
  ASSERT_TRUE(db.install_font("m.ttf", read_file(system_font("DejaVuSansMono.ttf"))));
  Face after = db.fallback_for_east_asian({U'\u05D0'}, 0, false, false);
  EXPECT_NE(after, before);
}

}  // namespace
