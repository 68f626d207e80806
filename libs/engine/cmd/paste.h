#pragma once
// Paste services: the fragment to paste from the parameters or the session's
// clipboard, formatting merged into the destination, and the insertion.

#include "doc/fragment.h"
#include "engine/error.h"

namespace folimo::engine {
class Session;
}

namespace folimo::engine::cmd::paste {

// The fragment of "text" (the clipboard's own when the texts agree), "html",
// "rtf", or with no parameters the clipboard; "the clipboard is empty" else.
std::expected<doc::Fragment, CmdError> paste_fragment(const Session& s, const Json& params);
// Replaces the selection with the fragment; a caret after it.
std::expected<void, CmdError> insert(Session& s, const doc::Fragment& f);
// Gives the fragment the destination's paragraph and typing formatting.
void merge_formatting(const Session& s, doc::Fragment& f);

}  // namespace folimo::engine::cmd::paste
