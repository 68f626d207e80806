#pragma once
// The caret and select families: moving the caret by character (visually
// in right-to-left text), word, line, paragraph, page and story, placing
// it, and selecting whole units of text. None changes the document.

#include <utility>
#include <vector>

#include "doc/document.h"
#include "engine/registry.h"

namespace folimo::engine::cmd::caret {

enum class Unit : uint8_t { word, sentence, line, paragraph, document };

// The caret records followed by the select records.
std::vector<CommandSpec> specs();
// The range of a unit around a position, in its story.
std::pair<doc::Pos, doc::Pos> unit_range(Session& s, const doc::Pos& p, Unit unit);

// Logical steps within a story.
doc::Pos left(const doc::Document& d, const doc::Pos& p);
doc::Pos right(const doc::Document& d, const doc::Pos& p);
doc::Pos word_left(const doc::Document& d, const doc::Pos& p);
doc::Pos word_right(const doc::Document& d, const doc::Pos& p);
doc::Pos para_up(const doc::Document& d, const doc::Pos& p);
doc::Pos para_down(const doc::Document& d, const doc::Pos& p);

}  // namespace folimo::engine::cmd::caret
