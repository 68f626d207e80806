#include "engine/docstore.h"

namespace folimo::engine::docstore {

CmdError failed(const std::error_code& error) { return CmdError::failed(error.message()); }
CmdError failed(std::string text) { return CmdError::failed(std::move(text)); }

}  // namespace folimo::engine::docstore
