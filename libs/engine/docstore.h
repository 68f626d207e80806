#pragma once
// The revision store's input/output failures as command errors.
#include <system_error>

#include "engine/error.h"

namespace folimo::engine::docstore {

// The plain-message command error carrying the failure's text.
CmdError failed(const std::error_code& error);
CmdError failed(std::string text);

}  // namespace folimo::engine::docstore
