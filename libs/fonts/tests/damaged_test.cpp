#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "fixtures.h"
#include "fonts/fontdb.h"
#include "fonts/shape.h"

using namespace folimo::fonts;
using fonts_test::read_file;
using fonts_test::system_font;

namespace {

// Damaged font data never crashes: every reader gives its empty answer.
TEST(DamagedFonts, EveryReaderSurvivesCorruption) {
  std::mt19937 rng(12345);
  const std::vector<std::vector<uint8_t>> sources = {
      fonts_test::build_font(read_file(system_font("DejaVuSans.ttf")), {{1, 0x409, "Var"}, {256, 0x411, "名前"}},
                             {{"wght", 100, 400, 900}}, {{256, {700}}}),
      read_file(system_font("AmiriQuranColored.ttf")),
      fonts_test::collection_of(read_file(system_font("NotoSansHebrew-Regular.ttf")), 3),
      fonts_test::to_woff(read_file(system_font("DejaVuSansMono.ttf"))),
      fonts_test::to_woff2(read_file(system_font("DejaVuSansMono.ttf"))),
  };
  int made = 0;
  for (int round = 0; round < 600; ++round) {
    std::vector<uint8_t> bytes = sources[size_t(round) % sources.size()];
    // Damage the header and table directory more often than the rest.
    int flips = 1 + int(rng() % 16);
    for (int i = 0; i < flips; ++i) {
      size_t at = rng() % 2 ? rng() % std::min<size_t>(bytes.size(), 512) : rng() % bytes.size();
      bytes[at] = uint8_t(rng());
    }
    if (round % 7 == 0) bytes.resize(rng() % bytes.size());
    // Web fonts go through their decoders first, as added fonts do.
    if (auto decoded = decode_font_file(bytes)) bytes = std::move(*decoded);
    auto data = std::make_shared<const std::vector<uint8_t>>(bytes);
    for (const Found& f : enumerate_faces(*data)) {
      auto face = make_face(data, f.index, f.family, f.style, f.legacy, f.variations);
      if (!face) continue;
      ++made;
      (void)face->chars();
      (void)face->covers(U'a');
      (void)face->is_east_asian();
      uint32_t g = face->glyph_for(U'\u064E');
      (void)face->glyph_outline(g);
      (void)face->advance(g);
      (void)face->color_glyph(g, 32);
      (void)shape(*face, "a\u0628\u064E b", {}, identity_hook);
    }
  }
  EXPECT_GT(made, 200);  // most damaged files still make faces to read
}

// Damaged files in the font folders are skipped by the scan and by fallback.
TEST(DamagedFonts, CatalogueAndFallbackSkipThem) {
  std::mt19937 rng(777);
  fonts_test::TempDir dir;
  auto base = read_file(system_font("NotoSansThai-Regular.ttf"));
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> bytes = base;
    for (int k = 0; k < 8; ++k) bytes[rng() % std::min<size_t>(bytes.size(), 400)] = uint8_t(rng());
    if (i % 5 == 0) bytes.resize(rng() % 64);
    std::ofstream(dir.path() / ("f" + std::to_string(i) + ".ttf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  FontDb db({dir.path()});
  db.ensure_catalog();
  for (auto& f : db.families()) (void)db.face(f, "Bold");
  (void)db.fallback_styled(U'\u0E01', 0, false, false);
  (void)db.fallback_styled(U'\u0E02', 0, true, false);
  SUCCEED();
}

}  // namespace
