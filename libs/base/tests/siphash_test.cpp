#include <gtest/gtest.h>

#include "base/siphash.h"

using folimo::base::SipHasher13;

TEST(SipHash13, KnownValues) {
  EXPECT_NE(SipHasher13().finish(), SipHasher13(1, 0).finish());
  SipHasher13 a, b;
  a.write_str("hello world");
  b.write_str("hello ");
  b.write_str("world");
  EXPECT_EQ(a.finish(), b.finish());
  SipHasher13 c;
  c.write_str("hello worle");
  EXPECT_NE(a.finish(), c.finish());
}
