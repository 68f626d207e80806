#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/locale.h"

namespace platform = folimo::platform;

TEST(Locale, EnvironmentAndPreferredLocale) {
  ::setenv("FOLIMO_TEST_VAR", "de_DE.UTF-8", 1);
  EXPECT_EQ(platform::env_var("FOLIMO_TEST_VAR"), "de_DE.UTF-8");
  ::setenv("FOLIMO_TEST_VAR", "\xff", 1);
  EXPECT_EQ(platform::env_var("FOLIMO_TEST_VAR"), std::nullopt);
  ::unsetenv("FOLIMO_TEST_VAR");
  EXPECT_EQ(platform::env_var("FOLIMO_TEST_VAR"), std::nullopt);

  const char* old = std::getenv("LANGUAGE");
  std::string saved = old ? old : "";
  ::setenv("LANGUAGE", "ar_EG:en_US:en", 1);
  EXPECT_EQ(platform::preferred_locale(), "ar_EG");
  ::setenv("LANGUAGE", "", 1);
  EXPECT_EQ(platform::preferred_locale(), std::nullopt);
  ::setenv("LANGUAGE", ":fr", 1);
  EXPECT_EQ(platform::preferred_locale(), std::nullopt);
  if (old)
    ::setenv("LANGUAGE", saved.c_str(), 1);
  else
    ::unsetenv("LANGUAGE");
}
