#include "toolkit/memory.h"

#include <iterator>

namespace folimo::toolkit {

void IdTypeMap::remove_all(Id id) {
  std::erase_if(map_, [&](const auto& kv) { return kv.first.id == id; });
}

}  // namespace folimo::toolkit
