#include "docx/log.h"

#include <fmt/core.h>

#include <cstdio>
#include <mutex>

namespace folimo::docx::log {
namespace {
std::mutex& lock() {
  static std::mutex m;
  return m;
}
Sink& sink() {
  static Sink s;
  return s;
}
}  // namespace

void warn(std::string_view target, std::string_view message) {
  std::lock_guard g(lock());
  if (sink()) {
    sink()(target, message);
    return;
  }
  fmt::print(stderr, "WARN  {}: {}\n", target, message);
}

Sink set_sink(Sink s) {
  std::lock_guard g(lock());
  Sink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace folimo::docx::log
