#include <gtest/gtest.h>

#include "base/utf8.h"

namespace utf8 = folimo::base::utf8;

TEST(Utf8, BoundariesAndSteps) {
  const std::string s = "a\u00e9\u0628\U0001F600";  // 1 + 2 + 2 + 4 bytes
  ASSERT_EQ(s.size(), 9u);
  const bool boundary[] = {true, true, false, true, false, true, false, false, false, true};
  for (size_t i = 0; i <= s.size(); ++i) EXPECT_EQ(utf8::is_char_boundary(s, i), boundary[i]) << i;
  EXPECT_FALSE(utf8::is_char_boundary(s, 10));

  EXPECT_EQ(utf8::next_char_start(s, 0), 1u);
  EXPECT_EQ(utf8::next_char_start(s, 1), 3u);
  EXPECT_EQ(utf8::next_char_start(s, 2), 3u);  // from inside a character
  EXPECT_EQ(utf8::next_char_start(s, 5), 9u);
  EXPECT_EQ(utf8::next_char_start(s, 9), 9u);
  EXPECT_EQ(utf8::prev_char_start(s, 9), 5u);
  EXPECT_EQ(utf8::prev_char_start(s, 7), 5u);
  EXPECT_EQ(utf8::prev_char_start(s, 3), 1u);
  EXPECT_EQ(utf8::prev_char_start(s, 0), 0u);
  EXPECT_EQ(utf8::char_count(s), 4u);
}

TEST(Utf8, ValidityAndLossyRepair) {
  struct Case {
    std::string in;
    bool valid;
    std::string lossy;
  } cases[] = {
      {"plain", true, "plain"},
      {"\xC3\xA9", true, "\xC3\xA9"},
      {"a\xFF"
       "b",
       false,
       "a\uFFFD"
       "b"},
      {"\xC0\xAF", false, "\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", false, "\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", false, "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xE2\x82", false, "\uFFFD"},                            // truncated: one replacement
      {"\xE2\x82x", false, "\uFFFDx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::is_valid(c.in), c.valid) << c.in;
    EXPECT_EQ(utf8::to_valid_lossy(c.in), c.lossy) << c.in;
  }
  std::string out;
  utf8::append(out, 0x1F600);
  utf8::append(out, 0xD800);
  EXPECT_EQ(out, "\U0001F600\uFFFD");
}
