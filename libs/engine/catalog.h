#pragma once
// The menu-path catalogue: controls written as Tab|Group|Label|id lines,
// measured against the command registry tab by tab, and the generic
// one-line descriptions of commands.
#include <string_view>

#include "engine/registry.h"

namespace folimo::engine::catalog {

// The coverage report of a catalogue text against the registry:
// {"live", "total", "percent", "tabs": [{"tab", "live", "total", "missing"}]}.
Json parity_of(const Registry& registry, std::string_view catalogue);

// The description template of a command, with "{action}" for the control's label.
std::string_view description(std::string_view id);

}  // namespace folimo::engine::catalog
