#pragma once
// Column (block) selections: "select.column", the block builder, the row
// readers and the hook every command passes through on its way to its
// handler, which gives copy, cut, delete and some formatting their row-wise
// meaning while a block is active.

#include <string_view>
#include <utility>
#include <vector>

#include "engine/registry.h"
#include "engine/selection.h"

namespace folimo::engine::cmd::column {

// Runs one command for Session::run.
CmdResult dispatch(Session& s, std::string_view name, const Json& params, bool changes, Handler handler);

}  // namespace folimo::engine::cmd::column
