#pragma once
// Formatting as the user types: list markers and dashes after a space, and
// border and table lines on Enter.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/document.h"
#include "engine/error.h"

namespace folimo::engine {
class Session;
}

namespace folimo::engine::cmd::text {

// Turns "* ", "1. " and the other markers of an empty paragraph into a list item.
std::expected<bool, CmdError> list_autoformat(Session& s);
// Hyphens between words before the caret become an en or em dash.
std::expected<void, CmdError> dash_autoformat(Session& s);
// Draws a bottom border for a paragraph of repeated border characters.
std::expected<void, CmdError> apply_border_line(Session& s, const doc::Pos& at, const doc::Border& border);
// Makes a one-row table of columns proportional to the hyphen counts.
std::expected<void, CmdError> apply_table_line(Session& s, const doc::Pos& at, const std::vector<uint32_t>& columns);

// The recognisers of Enter; none when the caret paragraph is no such line.
std::optional<doc::Border> border_line(const Session& s);
std::optional<std::vector<uint32_t>> table_line(const Session& s);

// An AutoCorrect switch of the preferences; a missing one counts as on.
bool autocorrect_on(const Session& s, std::string_view key);

}  // namespace folimo::engine::cmd::text
