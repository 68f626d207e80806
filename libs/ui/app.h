#pragma once
// The application object: the active editing session, the stored interface
// state, the open dialog, the status line and the host's services. Only the
// main thread touches it; every user action reaches a command through run().

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "engine/session.h"
#include "toolkit/event.h"
#include "ui/dialog.h"
#include "ui/ui_state.h"

namespace folimo::ui {

// A command's answer: a JSON value or an error text.
using CommandResult = std::expected<nlohmann::json, std::string>;

// The status bar shows a message this long.
inline constexpr double kStatusShowMs = 6000;

// Host hooks handed over by the shell. Each may be empty; a part of the
// interface that needs one behaves as for an absent facility then.
struct Services {
  std::function<std::string(int64_t)> local_date_time;
  std::function<std::optional<std::string>()> clipboard_text;
  std::function<std::optional<std::string>()> clipboard_html;
  std::function<std::vector<std::string>()> clipboard_formats;
  std::function<void(const std::string& html, const std::string& text)> clipboard_set_html;
  // The picture on the clipboard, when there is one.
  std::function<std::optional<std::vector<uint8_t>>()> clipboard_picture;
  // Whether the desktop allows interface animations.
  std::function<bool()> animations_allowed;
  // Makes this program the desktop's default for its documents; empty here.
  std::function<std::optional<std::string>()> make_default_app;
};

// The document tabs and the closing of several documents. Tabs stay off
// until the workspace that runs them is in place.
struct Workspace {
  bool tabs = false;
  bool closing = false;  // a close of documents is in progress
  uint64_t active_tab = 0;
};

enum class Tri : uint8_t { no, yes, unknown };

// The answer to the Save Changes prompt.
enum class SaveChoice : uint8_t { save, saveAs, later, dontSave, cancel };
// Exactly one of "save", "saveAs", "later", "dontSave", "cancel".
std::optional<SaveChoice> parse_save_choice(std::string_view code);

// A Control+Shift gesture on the page that sets the paragraph direction
// once both keys are released with nothing else typed.
struct DirectionGesture {
  enum class Shift : uint8_t { none, left, right };
  bool control_down = false;
  bool spoiled = false;
  Shift pending = Shift::none;
  void clear() { *this = {}; }
  bool operator==(const DirectionGesture&) const = default;
};

class WordApp {
 public:
  WordApp(std::unique_ptr<engine::Session> session, Services services);

  engine::Session& session() { return *session_; }
  const engine::Session& session() const { return *session_; }

  // ---- Status line and start-up --------------------------------------------
  // Sets the status message, stamped with the time.
  void status(std::string text);
  // The status text while it is still shown at `now` (ms since the epoch).
  std::optional<std::string_view> status_shown(double now) const;
  void report_startup_open_error(std::string message);
  CommandResult open_startup_document(nlohmann::json params);
  // Wall-clock milliseconds since the Unix epoch; 0 before it.
  static double now_ms();

  // ---- The command road ------------------------------------------------------
  // The user's entry: guards, dialogs for missing parameters and prompts.
  CommandResult run(std::string_view id, nlohmann::json params);
  // execute() plus the password prompt of "file.open".
  CommandResult execute_user(std::string_view id, nlohmann::json params);
  // The core: interface commands here, everything else in the session.
  CommandResult execute(std::string_view id, nlohmann::json params);
  // Per frame, before the toolkit reads the input: Control-click becomes a
  // secondary click, and queued synthetic events join the frame.
  void raw_input_hook(toolkit::RawInput& raw);

  // ---- Preferences ---------------------------------------------------------------
  // Hands a stored interface state to the parts that own its members (once, at start).
  void apply_prefs(UiState state);
  // A complete interface state gathered back from its owners, for saving and inspection.
  UiState prefs() const;

  // ---- Saving and closing ----------------------------------------------------
  // Settles the held-back command of the Save Changes prompt.
  CommandResult answer_save_changes(SaveChoice choice);
  // Keeps the unsaved changes in a local recovery copy for a later decision.
  std::expected<void, std::string> preserve_for_later();
  // An equation is being edited on the page. The session keeps no equation
  // editing state yet, so never.
  bool equation_editing() const { return false; }
  // Whether the interface is drawn dark now.
  bool ui_is_dark() const;

  // ---- Document names ----------------------------------------------------------
  // The document's name for window titles and dialogs.
  std::string title_stem() const;
  // The name the Save Changes prompt shows.
  std::string prompt_name() const;
  // The file name offered when saving under a new name.
  std::string default_save_name() const;
  // The blank start document is shown.
  bool shows_placeholder() const;

  // ---- State -----------------------------------------------------------------
  UiState ui_state;
  Services services;
  Workspace workspace;
  std::optional<Dialog> dialog;
  std::optional<std::pair<std::string, double>> status_line;
  std::deque<std::string> startup_errors;
  std::vector<toolkit::Event> synthetic_events;
  std::optional<std::string> change_picture_target;
  bool recipient_pick = false;
  // Set when the local i'rab learning store failed to load.
  std::optional<std::string> irab_notice;
  // Live spelling counts the user as typing a word.
  bool spell_typing = false;
  bool accessibility_pane = false;
  bool window_may_close = false;
  DirectionGesture direction_gesture;
  // Typing on the page: a paste arrived since V went down; the next text
  // event repeats a shortcut's key; the input method's text being composed.
  bool paste_seen = false;
  bool swallow_next_text = false;
  std::string composition;
  // Read mode's page turns asked for by keys, for the canvas to carry out.
  int pending_page_turn = 0;
  std::optional<uint64_t> placeholder_document;
  std::optional<std::string> saved_here;
  std::string backstage_pane;
  // Requests the next frame carries out.
  bool canvas_focus_request = false;
  bool window_focus_request = false;
  std::optional<toolkit::Vec2> window_size_request;
  // Automation asked to quit and the documents agree.
  bool quit_confirmed = false;
  bool context_menu_request = false;
  // The link the next frame opens in the desktop's browser; only web and
  // mail links are taken.
  std::optional<std::string> pending_link;
  bool open_link(std::string_view url);
  // The system theme the window reported, when it reports one.
  std::optional<bool> system_dark;

  uint32_t frames_started = 0;
  float native_ppp = 1;
  uint64_t screenshot_counter = 0;
  double last_draw_ms = 0;
  double last_autosave_ms = 0;
  bool autosave_enabled = true;
  bool recovery_offered = false;
  bool canvas_may_take_keys = false;
  bool fullscreen_requested = false;
  Tri window_fullscreen = Tri::unknown;
  Tri desktop_dark = Tri::unknown;
  Tri system_animations = Tri::unknown;
  std::optional<double> pending_interface_size;

  // Preferences whose owners (revision history, key map and ribbon
  // customisation, ink, the user dictionary, the author identity) are not in
  // this build keep their live value here.
  SaveSettings history;
  KeyMap key_map;
  RibbonLayout ribbon_layout;
  nlohmann::json ink_pens = nlohmann::json::array();
  std::vector<std::string> user_dictionary;
  std::optional<AuthorIdentity> author_identity;

  // An automatic save being written on its worker, and what it saved.
  struct AutoSaveRun {
    base::Channel<std::expected<void, std::string>>::Receiver done;
    uint64_t doc_generation = 0;
    uint64_t edit_count = 0;
    std::jthread worker;
  };
  std::optional<AutoSaveRun> autosave_run;

 private:
  std::optional<CommandResult> ui_command(std::string_view id, const nlohmann::json& params);
  bool ctrl_click_secondary_ = false;
  std::unique_ptr<engine::Session> session_;
};

namespace road {

// The file format named by the path's extension keeps every part of a document.
bool keeps_everything(std::string_view path);
// The command makes sense while no document is open.
bool works_without_document(std::string_view id);
// The dialog a command without its parameters opens instead of running.
std::optional<std::string> dialog_for_missing(std::string_view id, const nlohmann::json& params);
// The command would replace or close the document, so unsaved changes are
// settled first.
bool held_for_unsaved(std::string_view id, const nlohmann::json& params);

}  // namespace road
}  // namespace folimo::ui
