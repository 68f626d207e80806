#pragma once
// Warnings of the Word reader, through the process-wide log. A sink that sees
// only the target and the message (the tests capture warnings with one).

#include <functional>
#include <string_view>

#include "base/log.h"

namespace folimo::docx::log {

using Sink = std::function<void(std::string_view target, std::string_view message)>;

inline void warn(std::string_view target, std::string_view message) { base::log::warn(target, message); }

// Replaces the sink; an empty sink restores the process-wide default. Returns the old one.
Sink set_sink(Sink sink);

}  // namespace folimo::docx::log
