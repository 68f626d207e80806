#include "platform/files.h"

#include <unistd.h>

#include <cerrno>

namespace folimo::platform {

std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A hard link fails when the target exists; the source name is dropped
  // after (the file is in place even if that fails).
  if (::link(from.c_str(), to.c_str()) != 0) return {errno, std::generic_category()};
  ::unlink(from.c_str());
  return {};
}

}  // namespace folimo::platform
