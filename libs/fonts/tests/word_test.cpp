#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.h"
#include "fonts/word.h"

using namespace folimo::fonts;

namespace {

TEST(CharsetBase, Suffixes) {
  EXPECT_EQ(word::charset_base_family("Arial CYR"), "Arial");
  EXPECT_EQ(word::charset_base_family("Times New Roman (Arabic)"), "Times New Roman");
  EXPECT_EQ(word::charset_base_family("Arial CE "), "Arial");
  EXPECT_EQ(word::charset_base_family("ArialCE"), "ArialCE");
  EXPECT_EQ(word::charset_base_family(" ce"), " ce");
  EXPECT_EQ(word::charset_base_family("Arial "), "Arial ");
  EXPECT_EQ(word::charset_base_family(""), "");
}

// The global database sees only the fixture folder (fixtures.cpp).
TEST(Resolve, InstalledFamiliesAndSubstitutes) {
  struct Case {
    const char* name;
    bool bold;
    const char* family;
    bool substituted;
  };
  for (Case c : {
           Case{"Liberation Sans", true, "Liberation Sans", false},
           Case{"liberation sans CYR", false, "Liberation Sans", false},
           Case{"Arial", false, "Liberation Sans", true},
           Case{"Arial CYR", false, "Liberation Sans", true},
           Case{"Times New Roman (Arabic)", false, "Liberation Serif", true},
           Case{"B Nazanin", false, "Noto Naskh Arabic", true},
           Case{"IRANSansX", false, "Noto Naskh Arabic", true},
           Case{"Calibri", false, "Carlito", true},
           Case{"Courier New", false, "DejaVu Sans Mono", true},
           Case{"Cambria Math", false, "Liberation Serif", true},
           Case{"Wingdings 2", false, "DejaVu Sans", true},
           Case{"Some Hebrew Font", false, "Noto Sans Hebrew", true},
           Case{"", false, "Carlito", true},
       }) {
    auto r = word::resolve(c.name, c.bold, false);
    EXPECT_EQ(r.face->family, c.family) << c.name;
    EXPECT_EQ(r.substituted, c.substituted) << c.name;
  }
}

TEST(Resolve, SyntheticStylesAndCaching) {
  auto bold = word::resolve("Liberation Sans", true, true);
  EXPECT_EQ(bold.face->style, "Bold");
  EXPECT_FALSE(bold.synthetic_bold);
  EXPECT_TRUE(bold.synthetic_italic);
  auto plain = word::resolve("Carlito", true, false);
  EXPECT_TRUE(plain.synthetic_bold);
  EXPECT_EQ(word::resolve("Carlito", true, false), plain);
  // Source Sans 3 Semibold (weight 600) counts as bold.
  auto semi = word::resolve("Source Sans 3 Semibold", true, false);
  EXPECT_EQ(semi.face->weight, 600);
  EXPECT_FALSE(semi.synthetic_bold);
}

TEST(LineMetrics, HheaWithPositiveGap) {
  FontDb& db = FontDb::global();
  Face f = db.face("DejaVu Sans", "Regular");
  auto [a, d] = word::line_metrics(*f);
  // DejaVu Sans: hhea ascender 1901, descender -483, line gap 0.
  EXPECT_EQ(a, 1901);
  EXPECT_EQ(d, 483);
  EXPECT_EQ(word::line_metrics(*f), std::pair(a, d));
}

TEST(LineMetrics, OversizedHheaFallsBackToWindowsMetricsThenTheFace) {
  auto base = fonts_test::read_file(fonts_test::system_font("DejaVuSans.ttf"));
  auto face_of = [](std::vector<uint8_t> bytes) {
    auto data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    auto found = enumerate_faces(*data);
    return make_face(data, 0, found[0].family, found[0].style, found[0].legacy, {});
  };
  // Ascender 4000 + descender 483 exceeds two ems (4096 units).
  auto tall = fonts_test::patch16(base, "hhea", 4, 4000);
  EXPECT_EQ(word::line_metrics(*face_of(tall)), std::pair(1901.0, 483.0));  // usWinAscent, usWinDescent
  auto both = fonts_test::patch16(tall, "OS/2", 74, 4000);
  Face f = face_of(both);
  EXPECT_EQ(word::line_metrics(*f), std::pair(std::max(f->ascent, 1.0), std::fabs(f->descent)));
}

}  // namespace
