#include "json/error.h"

#include <fmt/format.h>

namespace folimo::json {

std::string Error::message() const {
  if (line == 0) return msg;
  return fmt::format("{} at line {} column {}", msg, line, column);
}

namespace msg {

std::string invalid_type(std::string_view unexpected, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", unexpected, expected);
}

std::string invalid_value(std::string_view unexpected, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", unexpected, expected);
}

std::string invalid_length(size_t len, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", len, expected);
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string too_deep(size_t depth_limit) {
  return fmt::format("content nested more than {} levels deep cannot be written", depth_limit - 1);
}

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string out = fmt::format("unknown variant `{}`, expected ", name);
  if (names.empty()) {
    out += "nothing";
  } else if (names.size() == 1) {
    out += fmt::format("`{}`", names[0]);
  } else if (names.size() == 2) {
    out += fmt::format("`{}` or `{}`", names[0], names[1]);
  } else {
    out += "one of ";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) out += ", ";
      out += fmt::format("`{}`", names[i]);
    }
  }
  return out;
}

}  // namespace msg
}  // namespace folimo::json
