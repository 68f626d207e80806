#pragma once
// The view family: display and pane switches, zoom and its shortcuts and
// steps, window requests, the view-state query and the numeral mode. None
// changes the document.

#include <vector>

#include "engine/registry.h"

namespace folimo::engine::cmd::view {

std::vector<CommandSpec> specs();
// Handler of "view.zoom": a percentage from 10 to 500 or a fit mode.
CmdResult zoom(Session& s, const Json& params);

}  // namespace folimo::engine::cmd::view
