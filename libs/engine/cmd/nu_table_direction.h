#pragma once
// Table direction follows a paragraph direction command.

#include "engine/registry.h"

namespace folimo::engine::cmd::nu_table_direction {

// Gives the innermost table around the focus the direction; nothing to do
// outside tables. Inside a table it is not available yet.
std::expected<void, CmdError> sync(Session& s, bool rtl);

}  // namespace folimo::engine::cmd::nu_table_direction
