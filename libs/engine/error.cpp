#include "engine/error.h"

#include <fmt/format.h>

namespace folimo::engine {

std::string CmdError::message() const {
  switch (kind_) {
    case Kind::Unknown:
      return fmt::format("unknown command `{}`", text_);
    case Kind::BadParams:
      return fmt::format("bad parameters: {}", text_);
    case Kind::NotAvailable:
      return fmt::format("not available: {}", text_);
    case Kind::Failed:
      break;
  }
  return text_;
}

}  // namespace folimo::engine
