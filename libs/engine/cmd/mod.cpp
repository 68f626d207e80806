#include "engine/cmd/mod.h"

#include <fmt/format.h>

#include "engine/cmd/families.h"
#include "engine/p.h"
#include "engine/session.h"

namespace folimo::engine::cmd {

std::optional<std::string> not_built(const Session&) { return std::string("this command is not available yet"); }

CmdResult refuse_not_built(Session&, const Json&) {
  return std::unexpected(CmdError::not_available("this command is not available yet"));
}

RegistryRef registry() {
  auto texts = record_texts();
  std::vector<CommandSpec> all;
  all.reserve(texts.size());
  for (const FamilySource& fam : families()) {
    if (fam.specs) {
      auto own = fam.specs();
      all.insert(all.end(), own.begin(), own.end());
      continue;
    }
    for (const RecordText& r : texts) {
      if (r.family != fam.name) continue;
      all.push_back(CommandSpec{r.name, r.title, r.location, r.shortcut, "", &not_built, &refuse_not_built, r.changes});
    }
  }
  return std::make_shared<const Registry>(std::move(all));
}

namespace {

Json story_json(doc::StoryRef s) {
  if (s.is_body()) return "body";
  return Json{{"part", *s.part_id()}};
}

}  // namespace

Json pos_json(const doc::Pos& p) {
  Json path = Json::array();
  for (uint32_t i : p.path.ix) path.push_back(i);
  return Json{{"story", story_json(p.story)}, {"path", std::move(path)}, {"off", p.off}};
}

std::optional<doc::StoryRef> parse_story(const Json& v) {
  if (v.is_string()) {
    if (v.get_ref<const std::string&>() == "body") return doc::StoryRef::body();
    return std::nullopt;
  }
  if (!v.is_object()) return std::nullopt;
  auto it = v.find("part");
  auto n = it == v.end() ? std::nullopt : p::whole(*it);
  if (!n || *n > UINT32_MAX) return std::nullopt;
  return doc::StoryRef::part(static_cast<uint32_t>(*n));
}

std::optional<doc::Pos> parse_pos(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  auto st = v.find("story");
  auto pa = v.find("path");
  auto of = v.find("off");
  if (st != v.end() && pa != v.end() && of != v.end()) {
    auto story = parse_story(*st);
    auto off = p::whole(*of);
    bool ok = story && pa->is_array() && off;
    doc::Pos pos;
    if (ok) {
      pos.story = *story;
      pos.off = *off;
      for (const Json& e : *pa) {
        auto n = p::whole(e);
        if (!n || *n > UINT32_MAX) {
          ok = false;
          break;
        }
        pos.path.ix.push_back(static_cast<uint32_t>(*n));
      }
    }
    // An empty path names no paragraph: edits there would land out of order.
    if (ok && !pos.path.ix.empty()) return pos;
    if (ok) return std::nullopt;
  }
  auto bl = v.find("block");
  auto block = bl == v.end() ? std::nullopt : p::whole(*bl);
  if (!block || *block > UINT32_MAX) return std::nullopt;
  uint64_t off = 0;
  if (of != v.end()) off = p::whole(*of).value_or(0);
  return doc::Pos::body(static_cast<uint32_t>(*block), off);
}

Json sel_result(const Session& s) { return Json{{"anchor", pos_json(s.sel.anchor)}, {"focus", pos_json(s.sel.focus)}}; }

doc::StoryRef story_param(const Session& s, const Json& params) {
  if (params.is_object()) {
    auto it = params.find("story");
    if (it != params.end())
      if (auto st = parse_story(*it)) return *st;
  }
  return s.sel.focus.story;
}

}  // namespace folimo::engine::cmd
