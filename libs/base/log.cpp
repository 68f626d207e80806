#include "base/log.h"

#include <cstdio>
#include <mutex>

namespace folimo::base::log {
namespace {

std::mutex& sink_lock() {
  static std::mutex m;
  return m;
}

Sink& current() {
  static Sink* s = new Sink();  // never destroyed: records may come during exit
  return *s;
}

}  // namespace

void set_sink(Sink sink) {
  std::lock_guard g(sink_lock());
  current() = std::move(sink);
}

void write(Level level, std::string_view target, std::string_view message) {
  std::lock_guard g(sink_lock());
  if (current()) {
    current()(level, target, message);
    return;
  }
  if (level > Level::Warn) return;
  std::fprintf(stderr, "%s %.*s: %.*s\n", level == Level::Error ? "ERROR" : "WARN ", int(target.size()), target.data(),
               int(message.size()), message.data());
}

}  // namespace folimo::base::log
