#pragma once
// Helpers shared by the tests of the document's JSON form.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/value.h"

namespace doc_json_test {

template <class T>
std::string compact(const T& v) {
  return folimo::json::to_text(v, folimo::json::Layout::Compact);
}

template <class T>
std::string read_error(std::string_view text) {
  auto r = folimo::json::from_text<T>(text);
  return r ? "" : r.error().message();
}

template <class T>
T read(std::string_view text) {
  auto r = folimo::json::from_text<T>(text);
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error().message());
  return r ? *r : T{};
}

// Pretty and compact text, and the in-memory value form, all read back equal.
template <class T>
void expect_round_trip(const T& v) {
  using folimo::json::Layout;
  EXPECT_EQ(read<T>(folimo::json::to_text(v, Layout::Pretty)), v);
  EXPECT_EQ(read<T>(folimo::json::to_text(v, Layout::Compact)), v);
  auto back = folimo::json::from_value<T>(folimo::json::to_value(v));
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(*back, v);
}

// A JSON text and the error it must give (empty: it reads).
struct Case {
  const char* text;
  const char* error;
};

}  // namespace doc_json_test
