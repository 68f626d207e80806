#include "engine/cmd/column.h"

#include "engine/session.h"

namespace folimo::engine::cmd::column {

CmdResult dispatch(Session& s, std::string_view, const Json& params, bool, Handler handler) {
  return handler(s, params);
}

}  // namespace folimo::engine::cmd::column
