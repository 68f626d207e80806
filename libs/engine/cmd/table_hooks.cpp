#include "engine/cmd/table_hooks.h"

namespace folimo::engine::cmd::table {

std::optional<CmdResult> grow_select_all(Session&) { return std::nullopt; }

bool select_cell_first(Session&, const std::pair<Pos, Pos>&, const std::optional<CellRange>&) { return false; }

void extend_selection(Session&) {}

}  // namespace folimo::engine::cmd::table
