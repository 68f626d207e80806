#include "toolkit/event.h"

#include <array>
#include <string_view>

namespace folimo::toolkit {

namespace {
constexpr std::array<const char*, static_cast<size_t>(Key::SuperRight) + 1> kKeyNames = {"Down",        "Left",
                                                                                         "Right",       "Up",
                                                                                         "Escape",      "Tab",
                                                                                         "Backspace",   "Enter",
                                                                                         "Space",       "Insert",
                                                                                         "Delete",      "Home",
                                                                                         "End",         "PageUp",
                                                                                         "PageDown",    ",",
                                                                                         ".",           "-",
                                                                                         "+",           "=",
                                                                                         ";",           "/",
                                                                                         "\\",          "[",
                                                                                         "]",           "`",
                                                                                         "'",           "0",
                                                                                         "1",           "2",
                                                                                         "3",           "4",
                                                                                         "5",           "6",
                                                                                         "7",           "8",
                                                                                         "9",           "A",
                                                                                         "B",           "C",
                                                                                         "D",           "E",
                                                                                         "F",           "G",
                                                                                         "H",           "I",
                                                                                         "J",           "K",
                                                                                         "L",           "M",
                                                                                         "N",           "O",
                                                                                         "P",           "Q",
                                                                                         "R",           "S",
                                                                                         "T",           "U",
                                                                                         "V",           "W",
                                                                                         "X",           "Y",
                                                                                         "Z",           "F1",
                                                                                         "F2",          "F3",
                                                                                         "F4",          "F5",
                                                                                         "F6",          "F7",
                                                                                         "F8",          "F9",
                                                                                         "F10",         "F11",
                                                                                         "F12",         "Copy",
                                                                                         "Cut",         "Paste",
                                                                                         "ShiftLeft",   "ShiftRight",
                                                                                         "ControlLeft", "ControlRight",
                                                                                         "AltLeft",     "AltRight",
                                                                                         "SuperLeft",   "SuperRight"};
}  // namespace

const char* key_name(Key key) { return kKeyNames[static_cast<size_t>(key)]; }

std::optional<Key> key_from_name(std::string_view name) {
  for (size_t i = 0; i < kKeyNames.size(); ++i)
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  return std::nullopt;
}

}  // namespace folimo::toolkit
