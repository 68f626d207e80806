#pragma once
// The locale settings of the process environment, for the regional defaults
// and locale-aware numbers.

#include <optional>
#include <string>
#include <string_view>

namespace folimo::platform {

// The environment variable `name`; none when unset or not valid UTF-8.
std::optional<std::string> env_var(std::string_view name);

// The user's preferred locale tag: on Linux the first entry of LANGUAGE
// (a colon-separated list of preferences); none when it is unset or empty.
std::optional<std::string> preferred_locale();

}  // namespace folimo::platform
