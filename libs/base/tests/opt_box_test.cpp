#include "base/opt_box.h"

#include <gtest/gtest.h>

#include <string>

using folimo::base::OptBox;

TEST(OptBox, EmptyCopiesDeeplyAndCompares) {
  OptBox<std::string> e;
  EXPECT_FALSE(e);
  EXPECT_EQ(e, OptBox<std::string>{});
  OptBox<std::string> a = std::string("x");
  OptBox<std::string> b = a;
  b->append("y");
  EXPECT_EQ(*a, "x");
  EXPECT_NE(a, b);
  EXPECT_NE(a, e);
  b = a;
  EXPECT_EQ(a, b);
  b.reset();
  EXPECT_FALSE(b);
  b.emplace("z");
  EXPECT_EQ(*b, "z");
}
