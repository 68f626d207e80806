#pragma once
// What the window hands to a frame: the frame's events in the order they
// happened, plus the screen and time.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/accessibility.h"
#include "toolkit/geom.h"
#include "toolkit/id.h"

namespace folimo::toolkit {

enum class Key {
  // Navigation and editing
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  Escape,
  Tab,
  Backspace,
  Enter,
  Space,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  // Punctuation keys by their unshifted character
  Comma,
  Period,
  Minus,
  Plus,
  Equals,
  Semicolon,
  Slash,
  Backslash,
  OpenBracket,
  CloseBracket,
  Backtick,
  Quote,
  // Digits and letters
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  // The keyboard's own clipboard keys
  Copy,
  Cut,
  Paste,
  // Modifier keys on their own, left and right apart
  ShiftLeft,
  ShiftRight,
  ControlLeft,
  ControlRight,
  AltLeft,
  AltRight,
  SuperLeft,
  SuperRight,
};

// The key's name ("A", "Enter", "F5"), as shortcuts are written.
const char* key_name(Key key);
// The key of a name written by key_name.
std::optional<Key> key_from_name(std::string_view name);

struct Modifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool mac_cmd = false;
  // The platform's command key: Ctrl here, Cmd on a Mac.
  bool command = false;
  constexpr bool any() const { return alt || ctrl || shift || mac_cmd || command; }
  constexpr bool is_none() const { return !any(); }
  constexpr bool operator==(const Modifiers&) const = default;
};

enum class PointerButton { Primary, Secondary, Middle, Extra1, Extra2 };
inline constexpr int kNumPointerButtons = 5;

// How a wheel delta is counted: in points, in lines or in pages.
enum class WheelUnit { Point, Line, Page };
// Where a touch-pad gesture stands; a plain wheel click has no gesture.
enum class TouchPhase { Start, Move, End, Cancel, None };

namespace event {
// A key went down or up. `key` is the logical key of the keyboard layout,
// `physical_key` the key at that position on a US layout.
struct KeyEv {
  Key key;
  std::optional<Key> physical_key;
  bool pressed = true;
  bool repeat = false;
  Modifiers modifiers;
};
// Text typed (after the layout and dead keys), never control characters.
struct Text {
  std::string text;
};
// The input method's composition.
struct Ime {
  enum class Kind { Enabled, Preedit, Commit, Disabled } kind;
  std::string text;
};
struct PointerMoved {
  Pos2 pos;
};
struct PointerButtonEv {
  Pos2 pos;
  PointerButton button = PointerButton::Primary;
  bool pressed = true;
  Modifiers modifiers;
};
// The pointer left the window.
struct PointerGone {};
struct MouseWheel {
  WheelUnit unit = WheelUnit::Point;
  Vec2 delta;
  Modifiers modifiers;
  TouchPhase phase = TouchPhase::None;
};
struct Copy {};
struct Cut {};
struct Paste {
  std::string text;
};
// A pinch or the zoom shortcut: the factor by which to zoom.
struct Zoom {
  float factor = 1;
};
// Assistive technology asks a widget to act (press, focus, step a value).
struct AccessRequest {
  Id target;
  AccessAction action = AccessAction::Click;
  std::string value;  // for SetValue
};
// The held modifiers changed (a modifier key went down or up).
struct ModifiersChanged {
  Modifiers modifiers;
};
// The window gained or lost keyboard focus.
struct WindowFocused {
  bool focused = true;
};
}  // namespace event

using Event = std::variant<event::KeyEv, event::Text, event::Ime, event::PointerMoved, event::PointerButtonEv,
                           event::PointerGone, event::MouseWheel, event::Copy, event::Cut, event::Paste, event::Zoom,
                           event::WindowFocused, event::AccessRequest, event::ModifiersChanged>;

// A file dropped onto the window.
struct DroppedFile {
  std::string path;
};

struct RawInput {
  // The area of the window in points; none keeps the last one.
  std::optional<Rect> screen_rect;
  float pixels_per_point = 1;
  // Seconds since some fixed moment; none lets the context use its clock.
  std::optional<double> time;
  std::vector<Event> events;
  Modifiers modifiers;
  std::vector<DroppedFile> dropped_files;
  bool focused = true;
};

}  // namespace folimo::toolkit
