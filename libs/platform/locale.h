#pragma once
// The user's preferred languages as the system states them.

#include <string>
#include <vector>

namespace folimo::platform {

// Locale tags in order of preference: the entries of LANGUAGE (a colon list),
// then LC_ALL, LC_MESSAGES and LANG, skipping empty and repeated ones. Empty
// when none is set.
std::vector<std::string> preferred_languages();

}  // namespace folimo::platform
