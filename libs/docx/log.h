#pragma once
// Warnings of the package layer. They go to standard error until the
// process-wide logger exists; a sink can be installed (the tests capture them).

#include <functional>
#include <string>
#include <string_view>

namespace folimo::docx::log {

using Sink = std::function<void(std::string_view target, std::string_view message)>;

// Logs `message` at warning level under `target` ("folimo_docx::package").
void warn(std::string_view target, std::string_view message);

// Replaces the sink; an empty sink restores standard error. Returns the old one.
Sink set_sink(Sink sink);

}  // namespace folimo::docx::log
