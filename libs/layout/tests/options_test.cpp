#include "layout/options.h"

#include <gtest/gtest.h>

namespace folimo::layout {
namespace {

TEST(NumeralModeTest, ParseIgnoresCase) {
  EXPECT_EQ(numeral_mode::parse("Hindi"), NumeralMode::hindi);
  EXPECT_EQ(numeral_mode::parse("HINDI"), NumeralMode::hindi);
  EXPECT_EQ(numeral_mode::parse("system"), NumeralMode::system);
  EXPECT_EQ(numeral_mode::parse("hind"), std::nullopt);
  EXPECT_EQ(numeral_mode::parse(""), std::nullopt);
}

TEST(NumeralModeTest, SystemFollowsTheLocaleLanguage) {
  struct Case {
    std::optional<std::string_view> locale;
    NumeralMode want;
  };
  for (auto [locale, want] :
       {Case{"ar_SA.UTF-8", NumeralMode::hindi}, Case{"fa-IR", NumeralMode::hindi}, Case{"ckb-IQ", NumeralMode::hindi},
        Case{"ku", NumeralMode::hindi}, Case{"AR", NumeralMode::hindi}, Case{"en-US", NumeralMode::arabic},
        Case{"arz", NumeralMode::arabic}, Case{"ara", NumeralMode::arabic}, Case{"en", NumeralMode::arabic},
        Case{"", NumeralMode::arabic}, Case{"-ar", NumeralMode::arabic}, Case{std::nullopt, NumeralMode::arabic}})
    EXPECT_EQ(numeral_mode::resolve(NumeralMode::system, locale), want) << locale.value_or("(none)");
  EXPECT_EQ(numeral_mode::resolve(NumeralMode::context, "ar"), NumeralMode::context);
}

TEST(ViewModeTest, NamesAndKinds) {
  EXPECT_EQ(doc::enum_text(ViewMode::outline), "outline");
  EXPECT_TRUE(is_continuous(ViewMode::read));
  EXPECT_FALSE(is_endless(ViewMode::read));
  EXPECT_TRUE(is_endless(ViewMode::plain));
  EXPECT_FALSE(is_continuous(ViewMode::web));
}

}  // namespace
}  // namespace folimo::layout
