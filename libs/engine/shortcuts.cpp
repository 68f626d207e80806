#include "engine/shortcuts.h"

#include <algorithm>
#include <utility>

namespace folimo::engine::shortcuts {

namespace {

// Commands whose Linux shortcut differs from the Mod form, and why.
constexpr std::pair<std::string_view, std::string_view> kLinux[] = {
    // Ctrl+Left/Right move by word on Linux desktops; Home and End stay for line moves.
    {"caret.wordLeft", "Ctrl+Left"},
    {"caret.wordRight", "Ctrl+Right"},
    {"caret.home", "Home"},
    {"caret.end", "End"},
    // Ctrl+Shift+Up/Down extend the paragraph moves, so moving paragraphs takes Alt+Shift.
    {"caret.paraUp", "Ctrl+Up"},
    {"caret.paraDown", "Ctrl+Down"},
    {"para.moveUp", "Alt+Shift+Up"},
    {"para.moveDown", "Alt+Shift+Down"},
    // Ctrl+Shift+Left/Right extend the word moves.
    {"para.promote", "Alt+Shift+Left"},
    {"para.demote", "Alt+Shift+Right"},
    // Ctrl+Shift+D/T/P are double underline, hanging indent removal and font size.
    {"insert.dateField", "Alt+Shift+D"},
    {"insert.timeField", "Alt+Shift+T"},
    {"insert.pageField", "Alt+Shift+P"},
    // Mod+Ctrl+F would be Ctrl+F, the find command.
    {"view.fullScreen", "F11"},
    // Ctrl+Alt+F2 switches virtual terminals.
    {"file.open", "Ctrl+O / Ctrl+F12"},
    // Ctrl+Alt+L locks the screen; Alt+F7 moves the window.
    {"review.spelling", "F7"},
    // Alt+F1 opens the desktop menu.
    {"fields.next", "Ctrl+Shift+F1"},
    // Alt+F8 resizes the window.
    {"tools.macros", "Alt+Shift+F8"},
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// "Mod+Alt+Shift+S" → "Ctrl+Alt+Shift+S".
std::string normal_key(std::string_view alt) {
  bool ctrl = false, a = false, shift = false;
  std::string_view key;
  while (true) {
    size_t plus = alt.find('+', 1);  // a lone "+" cannot be a key here
    std::string_view part = alt.substr(0, plus);
    if (plus == std::string_view::npos) {
      key = part;
      break;
    }
    if (part == "Mod" || part == "Ctrl")
      ctrl = true;
    else if (part == "Alt")
      a = true;
    else if (part == "Shift")
      shift = true;
    else {
      key = alt;
      break;
    }
    alt.remove_prefix(plus + 1);
  }
  std::string out;
  if (ctrl) out += "Ctrl+";
  if (a) out += "Alt+";
  if (shift) out += "Shift+";
  out += key;
  return out;
}

}  // namespace

std::vector<std::string> keys_of(std::string_view shortcut) {
  std::vector<std::string> out;
  while (!shortcut.empty()) {
    size_t sep = shortcut.find(" / ");
    std::string_view alt = trim(shortcut.substr(0, sep));
    if (!alt.empty()) {
      std::string k = normal_key(alt);
      if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(std::move(k));
    }
    if (sep == std::string_view::npos) break;
    shortcut.remove_prefix(sep + 3);
  }
  return out;
}

std::string linux_shortcut(const CommandSpec& spec) {
  for (const auto& [id, keys] : kLinux)
    if (id == spec.name) return std::string(keys);
  std::string out;
  for (const std::string& k : keys_of(spec.shortcut)) {
    if (!out.empty()) out += " / ";
    out += k;
  }
  return out;
}

}  // namespace folimo::engine::shortcuts
