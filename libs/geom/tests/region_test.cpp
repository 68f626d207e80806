#include <gtest/gtest.h>

#include <map>

#include "geom/region.h"

using namespace folimo::geom;

namespace {

EnvLookup env(std::map<std::string, std::string> vars) {
  return [vars](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

PreferredLocale preferred(std::optional<std::string> tag) {
  return [tag] { return tag; };
}

}  // namespace

TEST(Region, FromTag) {
  struct Case {
    const char* tag;
    const char* language;
    const char* country;
  } cases[] = {
      {"en_US.UTF-8@euro", "en", "US"}, {"C.UTF-8", "en", "US"},  {"zh-Hans-CN", "zh", "CN"}, {"sr-Latn", "sr", ""},
      {"en-x-private", "en", "US"},     {"deu_DE", "deu", "DE"},  {"english", "en", "US"},    {"fr_CA", "fr", "CA"},
      {"es-419", "es", "419"},          {"  POSIX ", "en", "US"}, {"", "en", "US"},           {"DE-at", "de", "AT"},
      {"ca-ES-valencia", "ca", "ES"},   {"1a-US", "en", "US"},    {"de-1234-CH", "de", "CH"}, {"ar@latin", "ar", ""},
  };
  for (const auto& c : cases) {
    Region r = Region::from_tag(c.tag);
    EXPECT_EQ(r.language, c.language) << c.tag;
    EXPECT_EQ(r.country, c.country) << c.tag;
    EXPECT_FALSE(r.letter.has_value());
    EXPECT_FALSE(r.imperial.has_value());
  }
  // Only the first 64 characters count.
  EXPECT_EQ(Region::from_tag(std::string(70, 'x')).country, "US");
}

TEST(Region, PaperMeasurementDecimal) {
  EXPECT_EQ(Region::from_tag("fr_CA").paper().name, "Letter");
  EXPECT_EQ(Region::from_tag("en_GB").paper(), (PaperSize{"A4", 595.28f, 841.89f}));
  EXPECT_EQ(Region::from_tag("sr").paper().name, "A4");
  EXPECT_EQ(Region::from_tag("en_US").default_unit(), Unit::inches);
  EXPECT_EQ(Region::from_tag("en_CA").default_unit(), Unit::centimeters);
  Region r = Region::from_tag("sr").with_paper_and_measurement("es_MX", "en_LR");
  EXPECT_EQ(r.paper().name, "Letter");
  EXPECT_TRUE(r.is_imperial());
  r = r.with_paper_and_measurement(std::nullopt, "de_DE");
  EXPECT_EQ(r.paper().name, "Letter");
  EXPECT_FALSE(r.is_imperial());

  struct Case {
    const char* tag;
    char sep;
  } cases[] = {{"en-ZA", ','}, {"en-GB", '.'},  {"de-CH", '.'}, {"de-AT", ','}, {"es-MX", '.'},
               {"es-ES", ','}, {"es-419", '.'}, {"pt-BR", ','}, {"ja-JP", '.'}, {"es", ','},
               {"it-CH", '.'}, {"it", ','},     {"de-LI", '.'}, {"ar-EG", '.'}};
  for (const auto& c : cases) EXPECT_EQ(Region::from_tag(c.tag).decimal(), c.sep) << c.tag;
}

TEST(Region, FromLocaleVars) {
  Region r = Region::from_locale_vars(env({{"LANG", "de_DE.UTF-8"}, {"LC_PAPER", "en_US.UTF-8"}}), preferred("fr"));
  EXPECT_EQ(r.language, "de");
  EXPECT_EQ(r.country, "DE");
  EXPECT_EQ(r.paper().name, "Letter");
  EXPECT_FALSE(r.is_imperial());
  EXPECT_EQ(r.decimal(), ',');

  r = Region::from_locale_vars(env({{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}, {"LC_PAPER", "en_US.UTF-8"}}),
                               preferred("en"));
  EXPECT_EQ(r, Region::from_tag("fr_FR"));
  EXPECT_EQ(r.paper().name, "A4");

  // LANG=C falls through to the preferred locale; an unusable LC_ALL is skipped.
  r = Region::from_locale_vars(env({{"LANG", "C"}, {"LC_ALL", "C.UTF-8"}}), preferred("ar_EG"));
  EXPECT_EQ(r.language, "ar");
  EXPECT_EQ(r.country, "EG");
  r = Region::from_locale_vars(env({{"LC_NUMERIC", "pt_BR"}, {"LANG", "en_GB"}}), preferred(std::nullopt));
  EXPECT_EQ(r.country, "BR");
  r = Region::from_locale_vars(env({}), preferred(std::nullopt));
  EXPECT_EQ(r, Region::from_tag("en_US"));
  r = Region::from_locale_vars(env({{"LANG", "en_GB"}, {"LC_MEASUREMENT", "POSIX"}}), nullptr);
  EXPECT_FALSE(r.imperial.has_value());
}

TEST(Region, UsableLocale) {
  for (const char* v : {"", "  ", "C", "c", "POSIX", "posix", "C.UTF-8", " C.utf8 "})
    EXPECT_FALSE(usable_locale(v)) << v;
  for (const char* v : {"en_US.UTF-8", "c.UTF-8", "de", "Ca"}) EXPECT_TRUE(usable_locale(v)) << v;
}

TEST(Region, NumericLocaleTag) {
  EXPECT_EQ(numeric_locale_tag(env({{"LC_ALL", "fr_FR"}, {"LC_NUMERIC", "de_DE"}}), nullptr), "fr_FR");
  EXPECT_EQ(numeric_locale_tag(env({{"LC_ALL", "C"}, {"LC_NUMERIC", "de_DE"}}), nullptr), "de_DE");
  EXPECT_EQ(numeric_locale_tag(env({{"LANG", "POSIX"}}), preferred("ar_EG")), "ar_EG");
  EXPECT_EQ(numeric_locale_tag(env({}), preferred(std::nullopt)), std::nullopt);
}
