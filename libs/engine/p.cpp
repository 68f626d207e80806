#include "engine/p.h"

#include <fmt/format.h>
#include <cmath>

#include "base/num.h"

namespace folimo::engine::p {

const Json* get(const Json& params, std::string_view key) {
  if (!params.is_object()) return nullptr;
  auto it = params.find(key);
  return it == params.end() ? nullptr : &*it;
}

bool is_true(const Json& params, std::string_view key) {
  const Json* v = get(params, key);
  return v && v->is_boolean() && v->get<bool>();
}

std::optional<std::string> str(const Json& params, std::string_view key) {
  const Json* v = get(params, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<bool> boolean(const Json& params, std::string_view key) {
  const Json* v = get(params, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<float> f32(const Json& params, std::string_view key) {
  const Json* v = get(params, key);
  if (!v || !v->is_number()) return std::nullopt;
  float f = static_cast<float>(v->get<double>());
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

std::optional<uint64_t> whole(const Json& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer() && v.get<int64_t>() >= 0) return static_cast<uint64_t>(v.get<int64_t>());
  return std::nullopt;
}

std::optional<uint64_t> u64(const Json& params, std::string_view key) {
  const Json* v = get(params, key);
  if (!v) return std::nullopt;
  if (auto n = whole(*v)) return n;
  if (v->is_number_float()) {
    double d = v->get<double>();
    if (!std::isfinite(d) || d < 0 || std::signbit(d)) return std::nullopt;
    return base::sat_cast<uint64_t>(d);
  }
  return std::nullopt;
}

std::expected<std::string, CmdError> req_str(const Json& params, std::string_view key) {
  if (auto s = str(params, key)) return std::move(*s);
  return std::unexpected(CmdError::bad_params(fmt::format("`{}` (string) is required", key)));
}

std::expected<float, CmdError> req_f32(const Json& params, std::string_view key) {
  if (auto f = f32(params, key)) return *f;
  return std::unexpected(CmdError::bad_params(fmt::format("`{}` (number) is required", key)));
}

}  // namespace folimo::engine::p
