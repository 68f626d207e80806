#include "ui/names.h"

#include <filesystem>

namespace folimo::ui::names {

std::optional<std::string> file_name_of(std::string_view path) {
  std::string name = std::filesystem::path(std::string(path)).filename().string();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

std::optional<size_t> extension_dot(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return dot;
}

std::string stem(std::string_view name) {
  auto dot = extension_dot(name);
  return std::string(dot ? name.substr(0, *dot) : name);
}

std::string ascii_lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

}  // namespace folimo::ui::names
