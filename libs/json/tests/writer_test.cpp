#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/writer.h"

using namespace folimo::json;

namespace {

// {"a": [1, {}], "b": {"c": "x"}, "d": []} written in a layout.
std::string sample(Layout layout) {
  Writer w(layout);
  w.begin_object();
  w.key("a");
  w.begin_array();
  w.integer(1);
  w.begin_object();
  w.end_object();
  w.end_array();
  w.key("b");
  w.begin_object();
  w.key("c");
  w.string("x");
  w.end_object();
  w.key("d");
  w.begin_array();
  w.end_array();
  w.end_object();
  return w.take();
}

}  // namespace

TEST(Writer, PrettyLayout) {
  EXPECT_EQ(sample(Layout::Pretty),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    {}\n"
            "  ],\n"
            "  \"b\": {\n"
            "    \"c\": \"x\"\n"
            "  },\n"
            "  \"d\": []\n"
            "}");
}

TEST(Writer, CompactLayout) { EXPECT_EQ(sample(Layout::Compact), R"({"a":[1,{}],"b":{"c":"x"},"d":[]})"); }

TEST(Writer, Escapes) {
  Writer w;
  std::string s = "q\" b\\ \b\t\n\f\r \x01\x1f\x7f /";
  s.push_back('\0');
  s += "\xef\xbf\xbc \xd8\xb3";
  w.string(s);
  EXPECT_EQ(w.take(), "\"q\\\" b\\\\ \\b\\t\\n\\f\\r \\u0001\\u001f\x7f /\\u0000\xef\xbf\xbc \xd8\xb3\"");
}

TEST(Writer, IllFormedUtf8BecomesReplacementCharacter) {
  Writer w;
  w.string(
      "a\xff"
      "b");
  EXPECT_EQ(w.take(),
            "\"a\xef\xbf\xbd"
            "b\"");
}

TEST(Writer, Numbers) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {36.0f, "36.0"},         {0.1f, "0.1"},   {0.75f, "0.75"},
      {-2.5f, "-2.5"},         {1.1f, "1.1"},   {1e20f, "1e20"},
      {0.0f, "0.0"},           {-0.0f, "-0.0"}, {std::numeric_limits<float>::infinity(), "null"},
      {std::nanf(""), "null"},
  };
  for (const Case& c : cases) {
    Writer w;
    w.f32(c.v);
    EXPECT_EQ(w.take(), c.text) << c.v;
  }
  Writer w(Layout::Value);
  w.begin_array();
  w.f32(0.1f);
  w.f64(2.5);
  w.f64(-std::numeric_limits<double>::infinity());
  w.integer(-7);
  w.uinteger(18446744073709551615u);
  w.end_array();
  EXPECT_EQ(w.take(), "[0.10000000149011612,2.5,null,-7,18446744073709551615]");
}

TEST(Writer, BytesOnePerLineInPretty) {
  const std::vector<uint8_t> b{0, 9, 10, 255};
  Writer p(Layout::Pretty);
  p.begin_object();
  p.key("m");
  p.bytes(b);
  p.key("e");
  p.bytes({});
  p.end_object();
  EXPECT_EQ(p.take(), "{\n  \"m\": [\n    0,\n    9,\n    10,\n    255\n  ],\n  \"e\": []\n}");
  Writer c;
  c.bytes(b);
  EXPECT_EQ(c.take(), "[0,9,10,255]");
}

namespace {

struct FailingSink : Sink {
  size_t calls = 0;
  std::string got;
  std::expected<void, std::string> write(std::string_view bytes) override {
    if (++calls == 2) return std::unexpected("disk full");
    got += bytes;
    return {};
  }
};

}  // namespace

TEST(Writer, SinkErrorEndsTheWriteAndIsReturned) {
  FailingSink sink;
  Writer w(Layout::Compact, sink);
  w.begin_array();
  std::string big(100000, 'x');
  for (int i = 0; i < 5; ++i) w.string(big);
  w.end_array();
  auto r = w.finish();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "disk full");
  EXPECT_EQ(sink.calls, 2u);  // nothing more is handed to a failed sink

  struct Collect : Sink {
    std::string got;
    std::expected<void, std::string> write(std::string_view b) override {
      got += b;
      return {};
    }
  } ok;
  Writer w2(Layout::Compact, ok);
  w2.begin_array();
  for (int i = 0; i < 3; ++i) w2.string(big);
  w2.end_array();
  ASSERT_TRUE(w2.finish().has_value());
  EXPECT_EQ(ok.got.size(), 3 * (big.size() + 2) + 2 + 2);
}

TEST(Writer, LargeTextIsTheSameInMemoryAndThroughASink) {
  // Large enough to be held in several pieces before it is handed over.
  std::vector<uint8_t> bytes(100000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  const std::string big(70000, 'y');
  auto write = [&](Writer& w) {
    w.begin_object();
    w.key("s");
    w.string(big);
    w.key("b");
    w.bytes(bytes);
    w.key("n");
    w.integer(-1);
    w.end_object();
  };
  for (Layout layout : {Layout::Pretty, Layout::Compact}) {
    Writer mem(layout);
    write(mem);
    const std::string text = mem.take();
    struct Collect : Sink {
      std::string got;
      std::expected<void, std::string> write(std::string_view b) override {
        got += b;
        return {};
      }
    } sink;
    Writer streamed(layout, sink);
    write(streamed);
    ASSERT_TRUE(streamed.finish().has_value());
    EXPECT_EQ(text, sink.got);
    EXPECT_EQ(text.substr(text.size() - 9), layout == Layout::Pretty ? "\"n\": -1\n}" : "],\"n\":-1}");
    EXPECT_TRUE(mem.take().empty());
  }
}
