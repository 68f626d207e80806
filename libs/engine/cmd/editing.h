#pragma once
// The editing primitives that typing and many commands share: inserting
// text at the selection, deleting it (tracked or not), splitting and joining
// paragraphs, revision records and language tags.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"
#include "engine/error.h"

namespace folimo::engine {
class Session;
}

namespace folimo::engine::cmd {

// Puts text at the selection: replaces a range, splits at U+000D and U+2029,
// tracks the insertion when the document tracks changes. Leaves a caret after it.
std::expected<void, CmdError> insert_text(Session& s, std::string_view text, bool list_exit);
// The revision record of a change: reused within the same second by the same author.
uint32_t new_revision(Session& s, doc::RevisionKind kind);
// UTC now as "YYYY-MM-DDTHH:MM:SSZ".
std::string now_iso();
// The same form for a count of seconds since 1970.
std::string iso_of(int64_t secs);
std::optional<std::string> doc_lang(const doc::Document& d);
std::optional<std::string> para_lang(const doc::Document& d, const doc::Paragraph& p);
std::optional<std::string> default_lang(const Session& s);
// Whether the paragraph at `p` has no direction from any source yet.
bool direction_unset(const Session& s, const doc::Pos& p);

// Deletes the selection (tracked when tracking is on); the caret after it.
std::expected<doc::Pos, CmdError> delete_selection(Session& s);
// Marks [a, b) as deleted under `rev`; own insertions go for real.
std::expected<doc::Pos, CmdError> track_delete_as(Session& s, const doc::Pos& a, const doc::Pos& b, uint32_t rev);
// Enter's split; an empty list item with `list_exit` leaves its level instead.
std::expected<doc::Pos, CmdError> split_para_as(Session& s, const doc::Pos& at, bool list_exit);
std::expected<bool, CmdError> join_next_para(Session& s, doc::StoryRef story, const doc::Path& path);
std::expected<bool, CmdError> remove_empty_para(Session& s, doc::StoryRef story, const doc::Path& path);
bool has_next_para(const Session& s, doc::StoryRef story, const doc::Path& path);
std::vector<doc::Path> selected_paths(const Session& s);
void leave_list(doc::Paragraph& p);

// Content-control checks of the editing road. The control commands' own
// family refines these; here they refuse what a lock forbids.
namespace controls {
// Refuses deleting a range that a locked control forbids.
std::expected<void, CmdError> check_deletions(const Session& s, const doc::Pos& a, const doc::Pos& b);
// The same for many ranges of one story, reading its controls once.
std::expected<void, CmdError> check_all_deletions(const Session& s, doc::StoryRef story,
                                                  const std::vector<std::pair<doc::Pos, doc::Pos>>& ranges);
// Refuses typing into a control that cannot take text; a placeholder becomes
// the selection and its formatting is returned.
std::expected<std::optional<doc::CharProps>, CmdError> prepare_edit(Session& s);
// True when the caret's control takes no paragraph breaks.
bool refuses_paragraph(const Session& s);
// Puts the placeholder back into a control at the caret that became empty.
std::expected<void, CmdError> restore_placeholder(Session& s);
}  // namespace controls

}  // namespace folimo::engine::cmd
