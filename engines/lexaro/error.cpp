#include "lexaro/error.h"

#include <fmt/format.h>

namespace lexaro {

std::string Error::message() const {
  switch (kind) {
    case Kind::Database:
      return fmt::format("database: {}", detail);
    case Kind::NotFound:
      return fmt::format("not found: {}", detail);
    case Kind::BadInput:
      return fmt::format("bad input: {}", detail);
    case Kind::Io:
      return fmt::format("I/O: {}", detail);
  }
  return detail;
}

}  // namespace lexaro
