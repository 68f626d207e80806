#pragma once
// The locale settings of the process environment, for the regional defaults,
// locale-aware numbers and the interface language.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::platform {

// The environment variable `name`; none when unset or not valid UTF-8.
std::optional<std::string> env_var(std::string_view name);

// The user's preferred locale tag: on Linux the first entry of LANGUAGE
// (a colon-separated list of preferences); none when it is unset or empty.
std::optional<std::string> preferred_locale();

// Locale tags in order of preference: the entries of LANGUAGE (a colon list),
// then LC_ALL, LC_MESSAGES and LANG, skipping empty and repeated ones. Empty
// when none is set.
std::vector<std::string> preferred_languages();

}  // namespace folimo::platform
