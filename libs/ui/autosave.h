#pragma once
// Automatic saving: why it is refused for the current document, and the
// save itself, written on a worker so the interface never waits for a file.

#include <optional>
#include <string>
#include <variant>

namespace folimo::ui {
class WordApp;

// Why AutoSave does not rewrite the current document.
struct AutoSaveBlock {
  struct NoPath {};
  struct LosesFormatting {
    std::string name;
  };
  struct NotSavedHere {};
  std::variant<NoPath, LosesFormatting, NotSavedHere> kind;

  // The translated text shown beside the AutoSave switch.
  std::string reason() const;
};

// Editing pauses this long before an automatic save.
inline constexpr double kAutoSaveQuietMs = 1500;

namespace autosave {

// No block when the document's own file, written by this run in a format that
// keeps everything, may be rewritten.
std::optional<AutoSaveBlock> block(const WordApp& app);
// The frame's automatic-save step: takes a finished save's outcome, then
// starts another one when it is due. `now` and `last_edit` are in ms since
// the epoch. True while another frame is wanted within a second.
bool step(WordApp& app, double now, double last_edit);

}  // namespace autosave
}  // namespace folimo::ui
