#include <gtest/gtest.h>

#include <cmath>

#include "json/reader.h"

using namespace folimo::json;

namespace {

// Reads and skips a whole value; the error's message or "" when it read.
std::string skip_all(std::string_view text, unsigned limit = kDepthLimit) {
  Reader r(text, limit);
  if (r.skip_value() && r.finish()) return "";
  return r.error()->message();
}

std::string nested(int levels) {
  return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
}

}  // namespace

TEST(Reader, SyntaxErrorsNameLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"{\"a\": 1,}", "trailing comma at line 1 column 9"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1: 2}", "key must be a string at line 1 column 2"},
      {"{\n  \"a\": tru\n}", "expected value at line 2 column 8"},
      {"[01]", "invalid number at line 1 column 3"},
      {"[1.]", "invalid number at line 1 column 4"},
      {"[-]", "invalid number at line 1 column 3"},
      {"\"ab", "EOF while parsing a string at line 1 column 4"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 2"},
      {"\"\xff\"", "invalid UTF-8 in string at line 1 column 1"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"[1,", "EOF while parsing a list at line 1 column 4"},
      {"{\"\xd8\xb3\": x}", "expected value at line 1 column 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(skip_all(c.text), c.error) << c.text;
}

TEST(Reader, DepthLimit) {
  EXPECT_EQ(skip_all(nested(127)), "");
  EXPECT_EQ(skip_all(nested(128)), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(skip_all("{\"a\":" + nested(126) + "}"), "");
  EXPECT_EQ(skip_all("{\"a\":" + nested(127) + "}"), "recursion limit exceeded at line 1 column 132");
  EXPECT_EQ(skip_all(nested(300), 1000), "");
}

TEST(Reader, StringsUnescapeToUtf8) {
  Reader r(R"(["plain", "a\"\\\/\b\f\n\r\t", "\u0628\u0633\u0645", "\ud83d\ude00", "\uFFFC"])");
  std::vector<std::string> got;
  ASSERT_TRUE(r.begin_array());
  while (r.next_element()) {
    std::string s;
    ASSERT_TRUE(r.read_string(s));
    got.push_back(s);
  }
  ASSERT_TRUE(r.finish());
  std::vector<std::string> want{"plain", "a\"\\/\b\f\n\r\t", "\xd8\xa8\xd8\xb3\xd9\x85", "\xf0\x9f\x98\x80",
                                "\xef\xbf\xbc"};
  EXPECT_EQ(got, want);
}

TEST(Reader, PlainStringsAreViewsIntoTheText) {
  std::string text = R"({"key": "value"})";
  Reader r(text);
  std::string_view k, v;
  ASSERT_TRUE(r.begin_object());
  ASSERT_TRUE(r.next_key(k));
  ASSERT_TRUE(r.read_string_view(v));
  EXPECT_EQ(v, "value");
  EXPECT_GE(v.data(), text.data());
  EXPECT_LT(v.data(), text.data() + text.size());
}

TEST(Reader, Numbers) {
  {
    Reader r("[36, 36.0, 0.1, -1.5e3, 1e-50, 16777217]");
    std::vector<float> got;
    ASSERT_TRUE(r.begin_array());
    while (r.next_element()) {
      float f;
      ASSERT_TRUE(r.read_f32(f));
      got.push_back(f);
    }
    EXPECT_EQ(got, (std::vector<float>{36.0f, 36.0f, 0.1f, -1500.0f, 0.0f, 16777216.0f}));
  }
  struct Case {
    const char* text;
    const char* error;
  } ints[] = {
      {"256", "invalid value: integer `256`, expected u8 at line 1 column 1"},
      {"-1", "invalid value: integer `-1`, expected u8 at line 1 column 1"},
      {"1.0", "invalid type: floating point `1.0`, expected u8 at line 1 column 1"},
      {"1e2", "invalid type: floating point `1e2`, expected u8 at line 1 column 1"},
      {"\"7\"", "invalid type: string \"7\", expected u8 at line 1 column 1"},
      {"null", "invalid type: null, expected u8 at line 1 column 1"},
      {"true", "invalid type: boolean `true`, expected u8 at line 1 column 1"},
      {"{}", "invalid type: map, expected u8 at line 1 column 1"},
      {"[]", "invalid type: sequence, expected u8 at line 1 column 1"},
  };
  for (const Case& c : ints) {
    Reader r(c.text);
    uint64_t v;
    EXPECT_FALSE(r.read_unsigned(v, 255, "u8"));
    EXPECT_EQ(r.error()->message(), c.error);
  }
  Reader big("1e39");
  float f;
  EXPECT_FALSE(big.read_f32(f));
  EXPECT_EQ(big.error()->message(), "invalid value: floating point `1e39`, expected f32 at line 1 column 1");
  Reader n("null");
  EXPECT_FALSE(n.read_f32(f));
  EXPECT_EQ(n.error()->message(), "invalid type: null, expected f32 at line 1 column 1");
  Reader s("-9223372036854775808");
  int64_t i;
  ASSERT_TRUE(s.read_i64(i));
  EXPECT_EQ(i, INT64_MIN);
}

TEST(Reader, SkipsNestedValuesAndResumes) {
  Reader r(R"({"foo": {"deep": [1, 2, {"x": "y\"z"}]}, "b": true})");
  std::string_view k;
  ASSERT_TRUE(r.begin_object());
  ASSERT_TRUE(r.next_key(k));
  EXPECT_EQ(k, "foo");
  ASSERT_TRUE(r.skip_value());
  ASSERT_TRUE(r.next_key(k));
  EXPECT_EQ(k, "b");
  bool b = false;
  ASSERT_TRUE(r.read_bool(b));
  EXPECT_TRUE(b);
  EXPECT_FALSE(r.next_key(k));
  EXPECT_TRUE(r.finish());
}

TEST(Reader, MarkAndResetReadAgain) {
  Reader r(R"([{"a": 1, "t": "x"}])");
  ASSERT_TRUE(r.begin_array());
  ASSERT_TRUE(r.next_element());
  auto m = r.mark();
  ASSERT_TRUE(r.skip_value());
  r.reset(m);
  std::string_view k;
  ASSERT_TRUE(r.begin_object());
  ASSERT_TRUE(r.next_key(k));
  EXPECT_EQ(k, "a");
}

TEST(Reader, Bytes) {
  Reader r("[0, 1,255 ,\n 7]");
  std::vector<uint8_t> b;
  ASSERT_TRUE(r.read_bytes(b));
  EXPECT_EQ(b, (std::vector<uint8_t>{0, 1, 255, 7}));
  Reader e("[]");
  ASSERT_TRUE(e.read_bytes(b));
  EXPECT_TRUE(b.empty());
  struct Case {
    const char* text;
    const char* error;
  } bad[] = {
      {"[1, 256]", "invalid value: integer `256`, expected u8 at line 1 column 5"},
      {"[-1]", "invalid value: integer `-1`, expected u8 at line 1 column 2"},
      {"[1.5]", "invalid type: floating point `1.5`, expected u8 at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[007]", "invalid number at line 1 column 3"},
  };
  for (const Case& c : bad) {
    Reader x(c.text);
    EXPECT_FALSE(x.read_bytes(b)) << c.text;
    EXPECT_EQ(x.error()->message(), c.error);
  }
}
