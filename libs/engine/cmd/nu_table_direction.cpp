#include "engine/cmd/nu_table_direction.h"

#include "engine/session.h"

namespace folimo::engine::cmd::nu_table_direction {

std::expected<void, CmdError> sync(Session& s, bool) {
  if (!s.sel.focus.path.cell()) return {};
  return std::unexpected(CmdError::not_available("table direction is not available yet"));
}

}  // namespace folimo::engine::cmd::nu_table_direction
