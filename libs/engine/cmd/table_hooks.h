#pragma once
// What the selection commands ask of the table family. Until the table
// family lands, no table step applies: "select.all" selects the story and
// extending across cells moves like plain text.

#include <optional>

#include "engine/error.h"
#include "engine/selection.h"

namespace folimo::engine {
class Session;
}

namespace folimo::engine::cmd::table {

// Grows a selection inside a table (cell, blocks of cells, the table);
// none when no table step applies.
std::optional<CmdResult> grow_select_all(Session& s);

}  // namespace folimo::engine::cmd::table
