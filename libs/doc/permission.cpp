// Gathering permission marks into ranges.
#include "doc/permission.h"

#include "base/text.h"
#include "doc/anchors.h"

namespace folimo::doc {

namespace {
constexpr std::string_view kEveryone = "everyone";
}

bool PermRange::everyone() const { return base::eq_ignore_ascii_case(group, kEveryone); }

std::vector<PermRange> Document::perm_ranges() const {
  std::vector<PermRange> out;
  auto gather = [&](StoryRef s) {
    std::vector<size_t> open;
    for (const auto& path : para_paths(s)) {
      const Paragraph* p = para(s, path);
      if (!p) continue;
      each_anchor(*p, [&](size_t off, const InlineObject& o) {
        if (auto* m = o.as<obj::PermStart>()) {
          Pos at{s, path, off + kAnchorLen};
          open.push_back(out.size());
          out.push_back(PermRange{m->group, m->editor, at, at, m->id});
        } else if (auto* e = o.as<obj::PermEnd>()) {
          for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (out[*it].id == e->id) {
              out[*it].end = Pos{s, path, off};
              open.erase(std::next(it).base());
              break;
            }
        }
      });
    }
    if (open.empty()) return;
    Pos end = end_of(s);
    for (size_t i : open) out[i].end = end;
  };
  gather(StoryRef::body());
  for (const auto& [n, part] : parts) gather(StoryRef::part(n));
  return out;
}

}  // namespace folimo::doc
