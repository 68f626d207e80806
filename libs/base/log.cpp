#include "base/log.h"

#include <cstdio>
#include <mutex>

namespace folimo::base::log {
namespace {

std::mutex& sink_lock() {
  static auto* m = new std::mutex();  // never destroyed: records may come during exit
  return *m;
}

Sink& current() {
  static Sink* s = new Sink();
  return *s;
}

}  // namespace

Sink set_sink(Sink sink) {
  std::lock_guard g(sink_lock());
  Sink old = std::move(current());
  current() = std::move(sink);
  return old;
}

void write(Level level, std::string_view target, std::string_view message) {
  Sink s;
  {
    std::lock_guard g(sink_lock());
    s = current();
  }
  // Called outside the lock, so a sink may log itself.
  if (s) return s(level, target, message);
  if (level > Level::Warn) return;
  std::fprintf(stderr, "%s %.*s: %.*s\n", level == Level::Error ? "ERROR" : "WARN ", int(target.size()), target.data(),
               int(message.size()), message.data());
}

}  // namespace folimo::base::log
