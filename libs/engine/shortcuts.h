#pragma once
// Default shortcuts on Linux. Records write shortcuts with "Mod", the
// platform's command key; on Linux that is Ctrl. Where Ctrl then collides
// with another command or the desktop keeps the key for itself, the Linux
// map gives the command a documented alternative instead.

#include <string>
#include <string_view>
#include <vector>

#include "engine/registry.h"

namespace folimo::engine::shortcuts {

// The shortcut text of a record on Linux ("" when none).
std::string linux_shortcut(const CommandSpec& spec);
// The keys of a shortcut text in one normal form: modifiers in the order
// Ctrl, Alt, Shift, then the key ("Mod+Shift+A / F3" on Linux gives
// "Ctrl+Shift+A" and "F3"); repeated alternatives once.
std::vector<std::string> keys_of(std::string_view shortcut);

}  // namespace folimo::engine::shortcuts
