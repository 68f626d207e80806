#pragma once
// Keyboard shortcuts: the text form of a key combination ("Mod+Alt+V"), its
// resolution through the key map, and running what it names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "toolkit/event.h"
#include "ui/ui_state.h"

namespace folimo::toolkit {
class Context;
}
namespace folimo::ui {
class WordApp;
}

namespace folimo::ui::keys {

// The name a key has in shortcut texts; keys without one never form a shortcut.
std::optional<std::string_view> key_name(toolkit::Key key);
// "Mod+", "Ctrl+", "Alt+", "Shift+" as held (Shift only when allowed), then the name.
std::string combo(const toolkit::Modifiers& mods, std::string_view name, bool with_shift);

// The command bound to a shortcut text: the user's assignment, else the
// built-in shortcut of a command record unless the user removed it.
std::optional<std::string> resolve(const KeyMap& map, const engine::Registry& registry, std::string_view shortcut);

// Runs the command bound to the combination; true when one ran.
bool dispatch(WordApp& app, toolkit::Key key, const toolkit::Modifiers& mods);

// What the frame knows when it routes keys outside the canvas.
struct FrameFocus {
  bool canvas_has_focus = false;
  bool wants_keyboard_input = false;  // a text field or other input has focus
  bool overlay_open = false;          // a popup, menu, key tips or the File view
  bool page_drag = false;             // an on-page drag or a pending text-box link
};

// Leaves full-screen view on a plain Escape; true when the key was used.
bool leave_full_screen(WordApp& app, toolkit::Key key, const toolkit::Modifiers& mods, const FrameFocus& focus,
                       bool need_collapsed_selection);
// The shortcuts that work while the canvas does not hold keyboard focus.
void global_shortcuts(WordApp& app, const std::vector<toolkit::Event>& events, const FrameFocus& focus);

// The keys and text typed on the page while it holds keyboard focus, turned
// into commands: typing, input-method text, the clipboard, equation keys,
// read-mode page turns, the Control+Shift direction gesture and the key map.
// `current` is the frame's modifier state; text to put on the clipboard
// (read mode's copy) is left in `copied`.
void canvas_events(WordApp& app, const std::vector<toolkit::Event>& events, const toolkit::Modifiers& current,
                   const FrameFocus& focus, std::string* copied);
void canvas_events(WordApp& app, toolkit::Context& ctx, const FrameFocus& focus);

}  // namespace folimo::ui::keys
