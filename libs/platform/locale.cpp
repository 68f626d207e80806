#include "platform/locale.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace folimo::platform {

std::vector<std::string> preferred_languages() {
  std::vector<std::string> out;
  auto add = [&](std::string_view tag) {
    if (!tag.empty() && std::find(out.begin(), out.end(), tag) == out.end()) out.emplace_back(tag);
  };
  if (const char* l = std::getenv("LANGUAGE")) {
    std::string_view s(l);
    while (!s.empty()) {
      size_t c = s.find(':');
      add(s.substr(0, c));
      if (c == std::string_view::npos) break;
      s.remove_prefix(c + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name)) add(v);
  return out;
}

}  // namespace folimo::platform
