#pragma once
// The command families in registry order. A family built in its own file
// supplies its records through its `specs` function; a family listed here
// without one is filled from the typed-in record table and refuses to run.

#include <span>
#include <string_view>
#include <vector>

#include "engine/registry.h"

namespace folimo::engine::cmd {

struct FamilySource {
  std::string_view name;
  // The family's records in its own order; null while the family is not built.
  std::vector<CommandSpec> (*specs)() = nullptr;
};

// The 50 families in their fixed order.
std::span<const FamilySource> families();

}  // namespace folimo::engine::cmd
