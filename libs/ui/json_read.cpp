#include "ui/json_read.h"

#include <fmt/format.h>

#include <limits>

namespace folimo::ui::json_read {

std::string invalid_type(const Json& v, std::string_view expected) {
  std::string got;
  switch (v.type()) {
    case Json::value_t::null:
      got = "null";
      break;
    case Json::value_t::boolean:
      got = fmt::format("boolean `{}`", v.get<bool>());
      break;
    case Json::value_t::string:
      got = fmt::format("string {}", v.dump());
      break;
    case Json::value_t::array:
      got = "sequence";
      break;
    case Json::value_t::object:
      got = "map";
      break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      got = fmt::format("integer `{}`", v.dump());
      break;
    case Json::value_t::number_float:
      got = fmt::format("floating point `{}`", v.dump());
      break;
    default:
      got = v.type_name();
      break;
  }
  return fmt::format("invalid type: {}, expected {}", got, expected);
}

Status read(bool& out, const Json& v) {
  if (!v.is_boolean()) return Fail(invalid_type(v, "a boolean"));
  out = v.get<bool>();
  return {};
}

Status read(std::string& out, const Json& v) {
  if (!v.is_string()) return Fail(invalid_type(v, "a string"));
  out = v.get<std::string>();
  return {};
}

Status read(float& out, const Json& v) {
  if (!v.is_number()) return Fail(invalid_type(v, "f32"));
  double d = v.get<double>();
  // Out of the float range becomes the signed infinity, as a widening cast would give back.
  if (d > std::numeric_limits<float>::max())
    out = std::numeric_limits<float>::infinity();
  else if (d < -std::numeric_limits<float>::max())
    out = -std::numeric_limits<float>::infinity();
  else
    out = static_cast<float>(d);
  return {};
}

namespace {
template <class T>
Status read_unsigned(T& out, const Json& v, std::string_view name) {
  if (v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0)) {
    uint64_t u = v.get<uint64_t>();
    if (u > std::numeric_limits<T>::max())
      return Fail(fmt::format("invalid value: integer `{}`, expected {}", u, name));
    out = static_cast<T>(u);
    return {};
  }
  return Fail(invalid_type(v, name));
}
}  // namespace

Status read(uint8_t& out, const Json& v) { return read_unsigned(out, v, "u8"); }
Status read(uint32_t& out, const Json& v) { return read_unsigned(out, v, "u32"); }
Status read(uint64_t& out, const Json& v) { return read_unsigned(out, v, "u64"); }

Status read_array(Json& out, const Json& v) {
  if (!v.is_array()) return Fail(invalid_type(v, "a sequence"));
  out = v;
  return {};
}

Status read_object(Json& out, const Json& v) {
  if (!v.is_object()) return Fail(invalid_type(v, "a map"));
  out = v;
  return {};
}

Status read_code(uint8_t& out, const Json& v, std::span<const char* const> words) {
  if (!v.is_string()) return Fail(invalid_type(v, "a code word"));
  const auto& s = v.get_ref<const std::string&>();
  for (size_t i = 0; i < words.size(); ++i)
    if (s == words[i]) {
      out = static_cast<uint8_t>(i);
      return {};
    }
  return Fail(fmt::format("unknown variant `{}`", s));
}

}  // namespace folimo::ui::json_read
