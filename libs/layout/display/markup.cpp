#include "layout/display/markup.h"

#include <string>
#include <vector>

namespace folimo::layout::display {

namespace insert_mark {
std::optional<InsertMark> parse(std::string_view word) { return doc::enum_parse<InsertMark>(word); }
}  // namespace insert_mark

namespace delete_mark {
std::optional<DeleteMark> parse(std::string_view word) { return doc::enum_parse<DeleteMark>(word); }
}  // namespace delete_mark

size_t author_index(std::span<const doc::Revision> revisions, std::string_view author) {
  std::vector<std::string_view> seen;
  for (const doc::Revision& r : revisions) {
    bool known = false;
    for (std::string_view s : seen)
      if (s == r.author) {
        known = true;
        break;
      }
    if (known) continue;
    if (r.author == author) return seen.size();
    seen.push_back(r.author);
  }
  return 0;
}

doc::Rgb author_color(size_t index) { return kAuthorColors[index % kAuthorColors.size()]; }

doc::Rgb revision_color(const MarkupOptions& options, std::span<const doc::Revision> revisions, uint32_t rev,
                        ChangeSide side) {
  const std::optional<doc::Rgb>& set = side == ChangeSide::insertion ? options.insertColor : options.deleteColor;
  if (rev >= revisions.size()) return set.value_or(author_color(0));
  const doc::Revision& r = revisions[rev];
  if (r.move_name) return kMoveColor;
  if (set) return *set;
  return author_color(author_index(revisions, r.author));
}

}  // namespace folimo::layout::display
