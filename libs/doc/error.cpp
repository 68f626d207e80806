#include "doc/error.h"

#include <fmt/format.h>

namespace folimo::doc {

std::string DocError::message() const {
  struct Msg {
    std::string operator()(const NotBoundary& e) const {
      return fmt::format("offset {} is not a character boundary in the paragraph", e.offset);
    }
    std::string operator()(const NoPara& e) const { return fmt::format("no paragraph at {}", e.path); }
    std::string operator()(const NoStory& e) const { return fmt::format("no story {}", debug_text(e.story)); }
    std::string operator()(const Other& e) const { return e.text; }
  };
  return std::visit(Msg{}, kind_);
}

}  // namespace folimo::doc
