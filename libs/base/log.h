#pragma once
// The process-wide log: leveled records with a target (a module path such as
// "folimo_fonts::fontdb"). Records go to a sink that the application installs;
// until then warnings and errors go to standard error.

#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace folimo::base::log {

enum class Level { Error = 1, Warn, Info, Debug, Trace };

// Where records go. The default writes warnings and errors to standard error.
using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;
void set_sink(Sink sink);

// Hands one record to the sink.
void write(Level level, std::string_view target, std::string_view message);

template <typename... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Warn, target, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Debug, target, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace folimo::base::log
