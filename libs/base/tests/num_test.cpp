#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "base/num.h"

using folimo::base::f32_text;
using folimo::base::f64_text;
using folimo::base::sat_cast;

TEST(SatCast, SaturatesAndMapsNanToZero) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(sat_cast<int32_t>(1e10f), INT32_MAX);
  EXPECT_EQ(sat_cast<int32_t>(-1e10f), INT32_MIN);
  EXPECT_EQ(sat_cast<int32_t>(std::nanf("")), 0);
  EXPECT_EQ(sat_cast<int32_t>(-2.9f), -2);
  EXPECT_EQ(sat_cast<uint8_t>(300.0), 255);
  EXPECT_EQ(sat_cast<uint8_t>(255.9), 255);
  EXPECT_EQ(sat_cast<uint8_t>(-1.0), 0);
  EXPECT_EQ(sat_cast<int64_t>(inf), INT64_MAX);
  EXPECT_EQ(sat_cast<int64_t>(-inf), INT64_MIN);
  EXPECT_EQ(sat_cast<uint64_t>(1.8446744073709552e19), UINT64_MAX);
  EXPECT_EQ(sat_cast<int16_t>(-32768.5f), -32768);
  EXPECT_EQ(sat_cast<int16_t>(32767.5f), 32767);
}

TEST(FloatText, ShortestFormsAsWritten) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {36.0f, "36.0"},
      {0.75f, "0.75"},
      {0.1f, "0.1"},
      {1.1f, "1.1"},
      {-2.5f, "-2.5"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {1e20f, "1e20"},
      {1.5e-7f, "1.5e-7"},
      {0.000001f, "0.000001"},
      {123456.0f, "123456.0"},
      {1e13f, "1e13"},
      {1234567e6f, "1234567000000.0"},
      {3.4028235e38f, "3.4028235e38"},
  };
  for (const auto& c : cases) EXPECT_EQ(f32_text(c.v), c.text) << c.text;
  EXPECT_EQ(f64_text(0.1), "0.1");
  EXPECT_EQ(f64_text(1e16), "1e16");
  EXPECT_EQ(f64_text(123.0), "123.0");
}

TEST(FloatText, RoundTripsRandomFloats) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    uint32_t b = bits(rng);
    float v;
    std::memcpy(&v, &b, sizeof v);
    if (!std::isfinite(v)) continue;
    std::string s = f32_text(v);
    float back = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), back);
    ASSERT_EQ(r.ec, std::errc()) << s;
    ASSERT_EQ(back, v) << s;
  }
}
