#include "engine/protect.h"

#include <fmt/format.h>

#include "engine/session.h"

namespace folimo::engine::protect {

namespace {
bool always_passes(std::string_view name) {
  return name == "review.restrict" || name.starts_with("file.") || name == "edit.undo" || name == "edit.redo";
}
bool is_comment_command(std::string_view name) {
  return name == "review.newComment" || name == "review.reply" || name == "review.editComment" ||
         name == "review.deleteComment" || name == "review.resolveComment";
}
}  // namespace

std::expected<bool, CmdError> check_before(const Session& s, std::string_view name, const Json&) {
  const auto& kind = s.doc.settings.protection;
  if (!kind || always_passes(name) || *kind == "trackedChanges") return false;
  if (*kind == "comments") {
    if (is_comment_command(name)) return false;
    return std::unexpected(
        CmdError::not_available(fmt::format("{}: only comments are allowed in this document", name)));
  }
  // Editable ranges of read-only and forms protection are the review
  // family's to judge; without it nothing may change.
  return std::unexpected(CmdError::not_available(fmt::format("{}: the document is protected (read only)", name)));
}

bool outside_unchanged(const doc::Document& before, const doc::Document& after, std::string_view) {
  return before == after;
}

}  // namespace folimo::engine::protect
