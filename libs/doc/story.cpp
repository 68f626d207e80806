#include "doc/story.h"

#include <fmt/format.h>

namespace folimo::doc {

std::string debug_text(StoryRef s) {
  if (s.is_body()) return "Body";
  return fmt::format("Part({})", *s.part_id());
}

}  // namespace folimo::doc
