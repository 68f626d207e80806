#include "toolkit/memory.h"

namespace folimo::toolkit {

void IdTypeMap::remove_all(Id id) {
  std::erase_if(map_, [&](const auto& kv) { return kv.first.id == id; });
  std::erase_if(kept_, [&](const Key& k) { return k.id == id; });
}

void IdTypeMap::clear_temp() {
  std::erase_if(map_, [&](const auto& kv) { return !kept_.count(kv.first); });
}

}  // namespace folimo::toolkit
