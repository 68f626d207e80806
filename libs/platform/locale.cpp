#include "platform/locale.h"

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

}  // namespace folimo::platform
