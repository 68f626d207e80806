#include "engine/cmd/table_hooks.h"

namespace folimo::engine::cmd::table {

std::optional<CmdResult> grow_select_all(Session&) { return std::nullopt; }

}  // namespace folimo::engine::cmd::table
