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

// Replaces the sink; an empty one restores standard error. Returns the old one.
Sink set_sink(Sink sink);

// Hands one record to the sink.
void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::Warn, target, message); }
inline void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }
inline void debug(std::string_view target, std::string_view message) { write(Level::Debug, target, message); }

template <typename... Args>
requires(sizeof...(Args) > 0) void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Warn, target, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
requires(sizeof...(Args) > 0) void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  write(Level::Debug, target, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace folimo::base::log
