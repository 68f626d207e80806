#include <map>
#include <string>

#include "target.h"

namespace folimo::fuzz {

namespace {
std::map<std::string, Entry, std::less<>>& table() {
  static std::map<std::string, Entry, std::less<>> t;
  return t;
}
}  // namespace

bool add(std::string_view name, Entry entry) {
  table().emplace(std::string(name), entry);
  return true;
}

Entry find(std::string_view name) {
  auto it = table().find(name);
  return it == table().end() ? nullptr : it->second;
}

}  // namespace folimo::fuzz
