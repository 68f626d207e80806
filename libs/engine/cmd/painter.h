#pragma once
// The format painter: formatting picked at the selection's start and laid on
// other text. The painter's state lives with the session.

#include <optional>

#include "doc/props.h"
#include "engine/error.h"

namespace folimo::engine {
class Session;
}

namespace folimo::engine::cmd::edit {

struct Painter {
  doc::CharProps chr;
  doc::ParaProps para;
  bool sticky = false;
};

// The formatting at the start of the selection; revision marks are never picked.
Painter painter_pick(const Session& s);
// Lays the picked formatting on the selection, or on the word at the caret.
std::expected<void, CmdError> paint(Session& s, const Painter& picked);

// The session's painter slot, which keeps a pick between commands.
std::optional<Painter>* painter_slot(Session& s);

}  // namespace folimo::engine::cmd::edit
