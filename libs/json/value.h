#pragma once
// The in-memory value layout: a record as a JSON value tree (keys sorted,
// f32 widened exactly to f64), for command results and inspection, and
// records read back from such values (command parameters).

#include <expected>
#include <nlohmann/json.hpp>
#include <string>

#include "json/codec.h"

namespace folimo::json {

// Parses text of the Value layout into a tree; our own text always parses.
nlohmann::json value_from_text(std::string_view text);
// Compact text of a tree.
std::string text_of_value(const nlohmann::json& v);

template <Writable T>
nlohmann::json to_value(const T& v) {
  return value_from_text(to_text(v, Layout::Value));
}

// Reads a value from a tree; errors carry no line and column.
template <Encodable T>
std::expected<T, Error> from_value(const nlohmann::json& j) {
  std::string text = text_of_value(j);
  Reader r(text);
  r.set_positions(false);
  T v = make_default<T>();
  if (!Codec<T>::read(r, v) || !r.finish()) return std::unexpected(*r.error());
  return v;
}

}  // namespace folimo::json
