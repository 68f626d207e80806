#pragma once
// The edit family: undo and redo, copy, cut and paste, find and replace,
// go to and go back.

#include <vector>

#include "engine/registry.h"

namespace folimo::engine::cmd::edit {

// The 27 records of the family in registry order.
std::vector<CommandSpec> specs();

// Availability: "nothing is selected" while the selection is collapsed.
std::optional<std::string> has_sel(const Session& s);

CmdResult copy(Session& s, const Json& params);
CmdResult cut(Session& s, const Json& params);
CmdResult paste(Session& s, const Json& params);
CmdResult paste_merge(Session& s, const Json& params);
CmdResult paste_text(Session& s, const Json& params);
CmdResult find(Session& s, const Json& params);
CmdResult advanced_find(Session& s, const Json& params);
CmdResult replace(Session& s, const Json& params);
CmdResult replace_all(Session& s, const Json& params);
CmdResult goto_(Session& s, const Json& params);
CmdResult undo_to(Session& s, const Json& params);
// Copies the find parameters present into the session's find state.
void read_opts(Session& s, const Json& params);
// Moves to the next (+1) or previous (-1) match.
CmdResult step(Session& s, int dir);

}  // namespace folimo::engine::cmd::edit
