#include "engine/cmd/clipboard_hooks.h"

#include "engine/session.h"

namespace folimo::engine::cmd {

namespace edit {
Json copy_result(Session& s) {
  // The HTML form of the clipboard comes with the clipboard family.
  s.copy_markup.clear();
  return Json{{"text", s.copy_text}};
}
}  // namespace edit

std::expected<void, CmdError> track_delete(Session&, const doc::Pos&, const doc::Pos&) {
  return std::unexpected(CmdError::not_available("tracked deletion of column rows is not available yet"));
}

}  // namespace folimo::engine::cmd
