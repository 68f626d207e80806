#pragma once
// Readers of command parameters. A value that is not an object, a missing
// key or a value of another kind reads as absent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/error.h"

namespace folimo::engine::p {

// A JSON string.
std::optional<std::string> str(const Json& params, std::string_view key);
// A JSON boolean.
std::optional<bool> boolean(const Json& params, std::string_view key);
// Any JSON number as a 32-bit float; absent when that is not finite.
std::optional<float> f32(const Json& params, std::string_view key);
// An unsigned integer, or a finite non-negative float cut towards zero.
std::optional<uint64_t> u64(const Json& params, std::string_view key);
// As `str`, else BadParams "`key` (string) is required".
std::expected<std::string, CmdError> req_str(const Json& params, std::string_view key);
// As `f32`, else BadParams "`key` (number) is required".
std::expected<float, CmdError> req_f32(const Json& params, std::string_view key);
// A JSON integer that is not negative (parsed text gives unsigned values,
// values built in code signed ones).
std::optional<uint64_t> whole(const Json& v);
// The value under a key of an object, else null.
const Json* get(const Json& params, std::string_view key);
// True exactly when the value under the key is the JSON value true.
bool is_true(const Json& params, std::string_view key);

}  // namespace folimo::engine::p
