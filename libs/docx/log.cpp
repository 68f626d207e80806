#include "docx/log.h"

#include <mutex>

namespace folimo::docx::log {

Sink set_sink(Sink sink) {
  static auto* current = new Sink();
  static auto* lock = new std::mutex();
  std::lock_guard g(*lock);
  Sink old = std::move(*current);
  *current = sink;
  if (sink)
    base::log::set_sink([sink](base::log::Level, std::string_view target, std::string_view message) {
      sink(target, message);
    });
  else
    base::log::set_sink({});
  return old;
}

}  // namespace folimo::docx::log
