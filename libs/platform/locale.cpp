#include "platform/locale.h"

#include <algorithm>
#include <cstdlib>

#include "base/utf8.h"

namespace folimo::platform {

std::optional<std::string> env_var(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v || !base::utf8::is_valid(v)) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> preferred_locale() {
  auto v = env_var("LANGUAGE");
  if (!v) return std::nullopt;
  std::string first = v->substr(0, v->find(':'));
  if (first.empty()) return std::nullopt;
  return first;
}

std::vector<std::string> preferred_languages() {
  std::vector<std::string> out;
  auto add = [&](std::string_view tag) {
    if (!tag.empty() && std::find(out.begin(), out.end(), tag) == out.end()) out.emplace_back(tag);
  };
  if (auto l = env_var("LANGUAGE")) {
    std::string_view s(*l);
    while (!s.empty()) {
      size_t c = s.find(':');
      add(s.substr(0, c));
      if (c == std::string_view::npos) break;
      s.remove_prefix(c + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (auto v = env_var(name)) add(*v);
  return out;
}

}  // namespace folimo::platform
