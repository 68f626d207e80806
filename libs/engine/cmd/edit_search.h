#pragma once
// The one search routine of the find commands and the find highlights: the
// find-what text compiled with the session's options, run over a story's
// paragraphs, with matches mapped back to document positions.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "doc/document.h"
#include "engine/error.h"

namespace folimo::engine {
class Session;
}

namespace folimo::engine::cmd::edit {

// A search stops after this many matches.
inline constexpr size_t kMaxMatches = 100000;

struct Found {
  doc::Pos start, end;
  // The expanded replacement, when replacements were asked for.
  std::optional<std::string> replacement;
};

struct Search {
  std::vector<Found> found;
  // The search stopped at kMaxMatches: more matches may follow.
  bool cut = false;
};

// Searches a story with the session's find text and options; tracked
// deletions are skipped and no match spans them.
std::expected<Search, CmdError> search_full(const Session& s, doc::StoryRef story, bool replacements);

}  // namespace folimo::engine::cmd::edit
