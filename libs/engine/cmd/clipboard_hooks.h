#pragma once
// What the column commands ask of the clipboard, tracked changes and table
// families. Until those land: a copy answers its plain text without an HTML
// form, tracked deletion of rows is refused, and no table step applies.

#include "doc/document.h"
#include "engine/error.h"

namespace folimo::engine {
class Session;
}

namespace folimo::engine::cmd::edit {
// {"text": the clipboard's plain text} plus "html" when an HTML form exists.
Json copy_result(Session& s);
}  // namespace folimo::engine::cmd::edit

namespace folimo::engine::cmd {
// Marks a range as a tracked deletion.
std::expected<void, CmdError> track_delete(Session& s, const doc::Pos& a, const doc::Pos& b);
}  // namespace folimo::engine::cmd
