#pragma once
// Process-wide logging: a level, a target naming the module, and a message.
// Messages go to standard error unless the program installs a sink.

#include <functional>
#include <string>
#include <string_view>

namespace folimo::base::log {

enum class Level { Error, Warn, Info, Debug, Trace };

using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;

// Replaces the sink; an empty one restores standard error. Returns the old one.
Sink set_sink(Sink sink);
void write(Level level, std::string_view target, std::string_view message);
inline void warn(std::string_view target, std::string_view message) { write(Level::Warn, target, message); }
inline void debug(std::string_view target, std::string_view message) { write(Level::Debug, target, message); }

}  // namespace folimo::base::log
