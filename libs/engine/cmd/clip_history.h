#pragma once
// The clipboard history: the latest copies, newest first, bounded by count,
// by the size of one entry and by the size of all entries.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/fragment.h"
#include "engine/error.h"

namespace folimo::engine {
class Session;
}

namespace folimo::engine::cmd::edit {

inline constexpr size_t kClipItems = 24;
inline constexpr uint64_t kClipItemLimit = 4194304;
inline constexpr uint64_t kClipTotalLimit = 25165824;

struct ClipItem {
  doc::Fragment fragment;
  std::string text;
  uint64_t size = 0;
  // The words of the text joined by single spaces, at most 120 characters.
  std::string preview() const;
};

struct ClipHistory {
  std::vector<ClipItem> items;

  // Records a copy, unless it is empty, too large or equal to the newest entry.
  void add(const doc::Fragment& f, const std::string& text);
  // The pane's list: {"index", "preview", "chars", "objects"} per entry.
  Json describe() const;
};

// The cost estimate of a copy, saturating.
uint64_t clip_estimate(const doc::Fragment& f, std::string_view text);
// The "index" parameter checked against the history.
std::expected<size_t, CmdError> clip_index(const ClipHistory& h, const Json& params);

// The session's history.
ClipHistory* clip_history(Session& s);
const ClipHistory* clip_history(const Session& s);

}  // namespace folimo::engine::cmd::edit
