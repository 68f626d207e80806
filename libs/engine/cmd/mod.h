#pragma once
// The command road's shared pieces: the registry of every family, the JSON
// form of positions and the standard selection result.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/document.h"
#include "engine/registry.h"

namespace folimo::engine {
class Session;
}

namespace folimo::engine::cmd {

// The records of all 50 families joined in their fixed order.
RegistryRef registry();

// A record as typed in for the registry, before its family binds a handler.
struct RecordText {
  std::string_view family;
  std::string_view name;
  std::string_view title;
  std::string_view location;
  std::string_view shortcut;
  bool changes = false;
};
// Every command id in registry order, with its family and default shortcut.
std::span<const RecordText> record_texts();

// Availability test and handler of records whose family is not built yet:
// they refuse as not available, never pretending to run.
std::optional<std::string> not_built(const Session&);
CmdResult refuse_not_built(Session&, const Json&);

// {"story", "path", "off"}.
Json pos_json(const doc::Pos& p);
// The position form, or {"block": n, "off"?: n} for a top-level body paragraph.
std::optional<doc::Pos> parse_pos(const Json& v);
// "body" or {"part": n}.
std::optional<doc::StoryRef> parse_story(const Json& v);
// {"anchor": …, "focus": …} of the session's selection.
Json sel_result(const Session& s);
// The "story" parameter, else the focus's story.
doc::StoryRef story_param(const Session& s, const Json& params);

}  // namespace folimo::engine::cmd
