#include "base/log.h"

#include <cstdio>
#include <mutex>

namespace folimo::base::log {

namespace {
std::mutex& mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
Sink& sink() {
  static Sink* s = new Sink;
  return *s;
}
const char* name(Level l) {
  switch (l) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  return "";
}
}  // namespace

Sink set_sink(Sink s) {
  std::lock_guard lock(mutex());
  Sink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

void write(Level level, std::string_view target, std::string_view message) {
  Sink s;
  {
    std::lock_guard lock(mutex());
    s = sink();
  }
  if (s) return s(level, target, message);
  if (level > Level::Info) return;
  std::fprintf(stderr, "%s %.*s: %.*s\n", name(level), static_cast<int>(target.size()), target.data(),
               static_cast<int>(message.size()), message.data());
}

}  // namespace folimo::base::log
