#pragma once
// A Session is the editing state of one open document: the document, its
// selection, undo and redo, the clean baseline, preferences and view state,
// the cached layout and the command registry. Every command reaches the
// document through Session::run. One thread at a time uses a session.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "doc/fragment.h"
#include "engine/error.h"
#include "engine/geometry.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/selection.h"
#include "geom/region.h"
#include "layout/model.h"

namespace folimo::engine {

// One undo or redo step: the state before (undo) or after (redo) the step.
struct Undo {
  std::string label;
  doc::Document doc;
  Selection sel;
  std::optional<doc::CharProps> typing;
  std::optional<ColumnBlock> column;
};
using UndoRef = std::shared_ptr<const Undo>;

// At most this many steps stay on the undo stack.
inline constexpr size_t kUndoLimit = 500;

// The whole editing state, for dialogs that preview a change and may cancel it.
struct EditSnapshot {
  doc::Document doc;
  Selection sel;
  // The oldest undo steps, kept only when the stack is near its limit.
  std::vector<UndoRef> head;
  std::deque<UndoRef> redo;
  size_t undo_len = 0;
  uint64_t undo_dropped = 0;
  bool typing_run = false;
  bool merge_next = false;
  bool changed = false;
  bool direction_chosen = false;
};

// The clean (saved) state; the password bytes are zeroed when dropped.
struct Baseline {
  doc::Document doc;
  std::optional<std::string> password;
  Baseline() = default;
  Baseline(doc::Document d, std::optional<std::string> pw) : doc(std::move(d)), password(std::move(pw)) {}
  Baseline(const Baseline&) = default;
  Baseline& operator=(const Baseline&) = default;
  ~Baseline();
};

// The find commands' state kept across commands.
struct FindState {
  std::string text;
  std::string with;
  bool matchCase = false, wholeWord = false, regex = false, wildcards = false, special = true, matchPrefix = false,
       matchSuffix = false, ignorePunct = false, looseArabic = true, ignoreSpace = false;
  // Whether matches are highlighted, and the cached highlights with the edit count they were found at.
  bool highlight = false;
  std::optional<std::pair<uint64_t, std::vector<std::pair<Pos, Pos>>>> highlights;
};

// A command with its parameters, as repeat and macros keep it.
using StoredCommand = std::pair<std::string, Json>;

// The last finished layout and what it was made for.
struct LayoutEntry {
  std::shared_ptr<const layout::DocLayout> layout;
  uint64_t edit_count = 0;
  layout::LayoutOptions options;
};

namespace session {
// Stores the system locale tag once; later calls change nothing.
void set_system_locale(std::string_view tag);
// The stored system locale tag, if set.
std::optional<std::string_view> system_locale();
}  // namespace session

class Session {
 public:
  explicit Session(doc::Document doc);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ---- Document ----
  doc::Document doc;
  Selection sel;
  ViewState view;
  // Formatting chosen while the caret is collapsed, for the next typed text.
  std::optional<doc::CharProps> typing;
  std::optional<std::string> path;
  std::optional<std::string> display_name;
  std::optional<Baseline> baseline;
  std::optional<std::string> password;

  // ---- Clipboard and find ----
  std::optional<doc::Fragment> clipboard;
  std::string copy_text;
  std::string copy_markup;
  FindState find;

  // ---- Commands ----
  RegistryRef registry;
  std::string author = "Nuvex User";
  // The author written into the current blank document, replaced at the first save.
  std::optional<std::string> blank_author;
  std::string initials;
  // Display text of the last failed command.
  std::string last_error;
  // The status-bar text; a failing command leaves its error text here.
  std::string status_text;
  std::deque<UndoRef> undo_stack;
  std::deque<UndoRef> redo_stack;
  std::optional<StoredCommand> repeat;
  std::optional<std::pair<std::string, std::vector<StoredCommand>>> recording;
  std::map<std::string, std::vector<StoredCommand>> macros;
  // Requests for the interface, such as {"open": "zoom"}, taken after the command.
  std::vector<Json> ui_requests;
  Prefs prefs;
  // Locale defaults of the system; the preference "region" overrides them.
  geom::Region region{"en", "US", std::nullopt, std::nullopt};

  // ---- Layout ----
  layout::LayoutCache layout_cache;
  std::optional<LayoutEntry> layout_entry;

  // ---- Selection state ----
  std::vector<Pos> object_selection;
  std::optional<ColumnBlock> column_block;
  std::optional<Widened> widened;
  // The last edit positions, oldest first, at most 4.
  std::vector<Pos> edit_positions;
  // Goal x of vertical caret moves, points.
  std::optional<float> goal_x;
  // Page hint of the layout's caret queries.
  size_t page_hint = 0;

  // ---- Counters and flags ----
  uint64_t clean_checked_at = 0;
  bool baseline_touched = false;
  bool clean_differs = false;
  uint64_t undo_dropped = 0;
  // Advanced by every change of the document.
  uint64_t edit_count = 1;
  uint64_t doc_generation = 1;
  size_t go_back_index = 0;
  bool changed = false;
  bool typing_run = false;
  // Set by a handler just before a nested run that joins its undo step.
  bool merge_next = false;
  bool autosave = true;
  bool direction_chosen = false;
  bool interface_rtl = false;
  bool column_mode = false;

  // ---- Running commands ----
  // Runs a command by id through availability, protection, the undo step
  // and rollback on failure.
  CmdResult run(std::string_view name, const Json& params);
  // Pushes an undo step of the current state; "Typing" joins a running typing step.
  void checkpoint(std::string_view label);
  // Pushes an undo step made of the given document and selection.
  void push_undo(std::string_view label, doc::Document d, const Selection& s);
  bool undo();
  bool redo();
  // Undoes up to n steps, never across a change of protection; the count undone.
  size_t undo_steps(size_t n);
  void reset_history();
  EditSnapshot edit_snapshot() const;
  void restore(const EditSnapshot& snap);
  // The next remembered edit position to go back to.
  std::optional<Pos> go_back();

  // ---- Replacing the document ----
  void set_document(doc::Document d);

  // ---- Clean state ----
  // Marks the document changed and advances edit_count.
  void touch();
  void take_clean_baseline();
  bool is_modified();
  // Writes zoom, times, author and revision before a save; the new revision number.
  uint32_t stamp_save();

  // ---- Selection ----
  void clamp_selection();
  // The widened selection's original ends while it stands, else the selection's.
  std::pair<Pos, Pos> sel_ends() const;
  bool selects_whole_story() const;
  std::string selected_text() const;
  // Ranges to highlight for the find term, cached per edit.
  std::vector<std::pair<Pos, Pos>> find_highlights();
  // The active block's cell range.
  const CellRange* cell_range() const;
  // The active column block's rows, unless it is a continuous cell range.
  const std::vector<std::pair<Pos, Pos>>* column_segments() const;

  // ---- Layout ----
  // The current layout, laid out again when stale.
  std::shared_ptr<const layout::DocLayout> layout();
  // What the caret commands ask of the layout: the override when set, else
  // the current layout's answers.
  std::shared_ptr<const Geometry> geometry();
  std::shared_ptr<const Geometry> geometry_override;
  // Forgets the cached layout and the paragraph caches.
  void relayout();
  // A fresh, view-independent layout for printing and export.
  std::shared_ptr<const layout::DocLayout> export_layout_with(bool markup) const;
  // (first page, last page) spanned by the selection.
  std::pair<size_t, size_t> current_pages(const layout::DocLayout& dl) const;

  // ---- Small services ----
  std::string user_initials() const;
  // The region in force: the "region" preference, else the system's.
  geom::Region region_in_force() const;
  // The measurement unit in force.
  geom::Unit units() const;
  doc::CharProps typing_props() const;

 private:
  void push_step(UndoRef step);
};

}  // namespace folimo::engine
