#pragma once
// Column (block) selections: "select.column", the block builder, the row
// readers and the hook every command passes through on its way to its
// handler, which gives copy, cut, delete and some formatting their row-wise
// meaning while a block is active.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/registry.h"
#include "engine/selection.h"

namespace folimo::engine::cmd::column {

// A block has at most this many rows.
inline constexpr size_t kMaxRows = 100000;

using Rows = std::vector<std::pair<Pos, Pos>>;

// The record of "select.column".
CommandSpec spec();
std::vector<CommandSpec> specs();
// Handler of "select.column".
CmdResult select_column(Session& s, const Json& params);
// Builds a block between two corners and makes it the selection.
void make(Session& s, const Pos& anchor, const Pos& focus, float x_anchor, float x_focus);
// {"anchor", "columnMode", "focus", "rows"}; "cut" is added when the block stopped at kMaxRows.
Json result(const Session& s);
// The text of one row ("" when its ends are not in one paragraph).
std::string row_text(const Session& s, const Pos& a, const Pos& b);
// Copies the rows to the clipboard, one paragraph per row.
CmdResult copy(Session& s, const Rows& rows);
// Deletes the rows, last first; the caret goes to the first row's start.
std::expected<void, CmdError> delete_rows(Session& s, const Rows& rows);
// Runs one command for Session::run.
CmdResult dispatch(Session& s, std::string_view name, const Json& params, bool changes, Handler handler);

}  // namespace folimo::engine::cmd::column
