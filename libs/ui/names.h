#pragma once
// File names as the interface shows them: the last component of a path and
// its extension.

#include <optional>
#include <string>
#include <string_view>

namespace folimo::ui::names {

// The last component of a path when it is a plain name (not empty, "." or "..").
std::optional<std::string> file_name_of(std::string_view path);
// Where the extension's dot sits: the last dot, unless it is the first
// character (".docx" alone is a name without extension).
std::optional<size_t> extension_dot(std::string_view name);
// The name without its extension.
std::string stem(std::string_view name);
// ASCII lower case.
std::string ascii_lower(std::string_view s);

}  // namespace folimo::ui::names
