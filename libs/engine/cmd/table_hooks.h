#pragma once
// What the selection commands ask of the table family. Until the table
// family lands, no table step applies: "select.all" selects the story and
// extending across cells moves like plain text.

#include <optional>
#include <utility>

#include "engine/error.h"
#include "engine/selection.h"

namespace folimo::engine {
class Session;
}

namespace folimo::engine::cmd::table {

// Grows a selection inside a table (cell, blocks of cells, the table);
// none when no table step applies.
std::optional<CmdResult> grow_select_all(Session& s);

// After a caret move that extends the selection: whether the table family
// selected whole cells from the ends it was made from.
bool select_cell_first(Session& s, const std::pair<Pos, Pos>& ends, const std::optional<CellRange>& cells);
// Widens an extended selection to whole cells where it crosses them.
void extend_selection(Session& s);

}  // namespace folimo::engine::cmd::table
