#include <gtest/gtest.h>

#include "base/text.h"

using namespace folimo::base;

TEST(Text, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white(" \t\u00a0a b\u3000\n"), "a b");
  EXPECT_EQ(trim_white("\u2003"), "");
  EXPECT_EQ(trim_white("\u200bx"), "\u200bx");  // zero width space is not White_Space
  EXPECT_EQ(trim_white("x\xff "), "x\xff");
}

TEST(Text, AsciiCase) {
  EXPECT_EQ(ascii_lower("AbC\u00c9"), "abc\u00c9");
  EXPECT_EQ(ascii_upper("abc-1"), "ABC-1");
  EXPECT_TRUE(eq_ignore_ascii_case("PoSiX", "posix"));
  EXPECT_FALSE(eq_ignore_ascii_case("posix", "posi"));
}
