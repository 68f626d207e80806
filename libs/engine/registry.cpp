#include "engine/registry.h"

namespace folimo::engine {

std::optional<std::string> always(const Session&) { return std::nullopt; }

Registry::Registry(std::vector<CommandSpec> records) : records_(std::move(records)) {
  index_.reserve(records_.size());
  for (uint32_t i = 0; i < records_.size(); ++i) index_.insert_or_assign(records_[i].name, i);
}

const CommandSpec* Registry::get(std::string_view name) const {
  if (index_.empty()) return nullptr;
  auto it = index_.find(name);
  if (it == index_.end() || it->second >= records_.size()) return nullptr;
  return &records_[it->second];
}

}  // namespace folimo::engine
