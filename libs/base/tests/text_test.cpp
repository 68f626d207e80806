#include <gtest/gtest.h>

#include "base/text.h"

using namespace folimo::base;

TEST(Text, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white(" \t\u00a0a b\u3000\n"), "a b");
  EXPECT_EQ(trim_white("\u2003"), "");
  EXPECT_EQ(trim_white("\u200bx"), "\u200bx");  // zero width space is not White_Space
  EXPECT_EQ(trim_white("x\xff "), "x\xff");
}

TEST(Text, SplitsAtWhiteSpaceRuns) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(split_white("  STYLEREF \u00a0 \"Heading 1\"\t\\l "), (V{"STYLEREF", "\"Heading", "1\"", "\\l"}));
  EXPECT_EQ(split_white(""), V{});
  EXPECT_EQ(split_white("\xff a"), (V{"\xff", "a"}));  // ill-formed bytes are word bytes
}

TEST(Text, AsciiCase) {
  EXPECT_EQ(ascii_lower("AbC\u00c9"), "abc\u00c9");
  EXPECT_EQ(ascii_upper("abc-1"), "ABC-1");
  EXPECT_TRUE(eq_ignore_ascii_case("PoSiX", "posix"));
  EXPECT_FALSE(eq_ignore_ascii_case("posix", "posi"));
}

TEST(Text, CharAtAndBefore) {
  const std::string s = "a\u00e9\xff";
  EXPECT_EQ(char_at(s, 1).cp, U'\u00e9');
  EXPECT_EQ(char_at(s, 1).len, 2u);
  EXPECT_EQ(char_at(s, 3).cp, U'\ufffd');
  EXPECT_EQ(char_at(s, 3).len, 1u);
  EXPECT_EQ(char_at(s, 4).len, 0u);
  EXPECT_EQ(char_before(s, 3).cp, U'\u00e9');
  EXPECT_EQ(char_before(s, 3).len, 2u);
  EXPECT_EQ(char_before(s, 4).cp, U'\ufffd');
  EXPECT_EQ(char_before(s, 0).len, 0u);
}
