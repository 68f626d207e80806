#pragma once
// The character formatting family: on/off attributes, fonts, sizes,
// colours, spacing, character styles, clearing and the formatting state at
// the selection. Every character command reaches the text through `apply`.

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/resolve.h"
#include "engine/registry.h"

namespace folimo::engine::cmd::format {

// Changes one formatting record in place.
using CharEdit = std::function<void(doc::CharProps&)>;

// The family's records in table order.
std::vector<CommandSpec> specs();

// Applies the edit to the block selection's rows, the target range, or the
// pending typing formatting; the selection result.
CmdResult apply(Session& s, const CharEdit& edit);
// The range a character command changes: the selection, or the word around
// a caret between two word characters.
std::optional<std::pair<doc::Pos, doc::Pos>> target(const Session& s);
// The rows of a block selection, each inside one paragraph, ordered.
std::vector<std::pair<doc::Pos, doc::Pos>> column_rows(const Session& s,
                                                       const std::vector<std::pair<doc::Pos, doc::Pos>>& segments,
                                                       bool cell_range);
// One resolved record per run in scope; never empty.
std::vector<doc::ResolvedChar> resolved(const Session& s);
// The formatting state at the selection (20 keys).
Json state(const Session& s);
// The size ladder: 1 grows, below 1 shrinks.
CmdResult step_size(Session& s, int32_t direction);
// Adds points to the current size, bounded.
CmdResult nudge_size(Session& s, float delta);
// Characters of [from, to) that are not tracked deletions, with their offsets.
std::vector<std::pair<size_t, char32_t>> live_chars(const doc::Paragraph& p, size_t from, size_t to);
// Letters, digits, the apostrophe and the low line.
bool is_word_char(char32_t c);

}  // namespace folimo::engine::cmd::format
