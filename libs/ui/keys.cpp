#include "ui/keys.h"

#include <map>
#include <memory>

#include "engine/shortcuts.h"
#include "toolkit/context.h"
#include "ui/app.h"

namespace folimo::ui::keys {

using toolkit::Key;
using toolkit::Modifiers;
using Json = nlohmann::json;

std::optional<std::string_view> key_name(Key key) {
  switch (key) {
    case Key::ArrowDown:
      return "Down";
    case Key::ArrowLeft:
      return "Left";
    case Key::ArrowRight:
      return "Right";
    case Key::ArrowUp:
      return "Up";
    case Key::Escape:
      return "Escape";
    case Key::Tab:
      return "Tab";
    case Key::Backspace:
      return "Backspace";
    case Key::Enter:
      return "Enter";
    case Key::Space:
      return "Space";
    case Key::Insert:
      return "Insert";
    case Key::Delete:
      return "Delete";
    case Key::Home:
      return "Home";
    case Key::End:
      return "End";
    case Key::PageUp:
      return "PageUp";
    case Key::PageDown:
      return "PageDown";
    case Key::Comma:
      return ",";
    case Key::OpenBracket:
      return "[";
    case Key::CloseBracket:
      return "]";
    case Key::Minus:
      return "-";
    case Key::Period:
      return ".";
    // The plus key shares the equals key's name, so both reach "Mod+=".
    case Key::Plus:
    case Key::Equals:
      return "=";
    default:
      break;
  }
  static constexpr const char* kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static constexpr const char* kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                             "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static constexpr const char* kFunctions[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                               "F7", "F8", "F9", "F10", "F11", "F12"};
  auto k = static_cast<int>(key);
  if (k >= static_cast<int>(Key::Num0) && k <= static_cast<int>(Key::Num9)) return kDigits[k - int(Key::Num0)];
  if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z)) return kLetters[k - int(Key::A)];
  if (k >= static_cast<int>(Key::F1) && k <= static_cast<int>(Key::F12)) return kFunctions[k - int(Key::F1)];
  return std::nullopt;
}

std::string combo(const Modifiers& mods, std::string_view name, bool with_shift) {
  std::string out;
  if (mods.command) out += "Mod+";
  // Where Mod is Command, Control is a modifier of its own.
  if (mods.ctrl && (!mods.command || mods.mac_cmd)) out += "Ctrl+";
  if (mods.alt) out += "Alt+";
  if (mods.shift && with_shift) out += "Shift+";
  out += name;
  return out;
}

namespace {

// The built-in shortcuts of a registry, in their normal form, first record wins.
const std::map<std::string, std::string>& builtin(const engine::Registry& registry) {
  struct Cache {
    const engine::Registry* registry = nullptr;
    size_t records = 0;
    std::map<std::string, std::string> map;
  };
  static Cache* cache = new Cache();
  if (cache->registry != &registry || cache->records != registry.records().size()) {
    cache->map.clear();
    for (const auto& spec : registry.records())
      for (std::string& k : engine::shortcuts::keys_of(engine::shortcuts::linux_shortcut(spec)))
        cache->map.emplace(std::move(k), std::string(spec.name));
    cache->registry = &registry;
    cache->records = registry.records().size();
  }
  return cache->map;
}

std::string normal(std::string_view shortcut) {
  auto keys = engine::shortcuts::keys_of(shortcut);
  return keys.empty() ? std::string() : keys.front();
}

bool is_deletion(std::string_view id) {
  return id == "text.delete" || id == "text.backspace" || id == "text.deleteWord" || id == "text.backspaceWord";
}

std::optional<std::string> resolve_in(WordApp& app, std::string_view shortcut) {
  const auto& reg = app.session().registry;
  if (!reg) return std::nullopt;
  return resolve(app.key_map, *reg, shortcut);
}

}  // namespace

std::optional<std::string> resolve(const KeyMap& map, const engine::Registry& registry, std::string_view shortcut) {
  std::string key = normal(shortcut);
  if (key.empty()) return std::nullopt;
  for (const auto& [text, id] : map.assigned)
    if (normal(text) == key) return id;
  for (const auto& removed : map.removed)
    if (normal(removed) == key) return std::nullopt;
  const auto& b = builtin(registry);
  auto it = b.find(key);
  if (it == b.end()) return std::nullopt;
  return it->second;
}

bool dispatch(WordApp& app, Key key, const Modifiers& mods) {
  if (key == Key::R && mods.alt && !mods.ctrl && mods.mac_cmd && !mods.shift) {
    (void)app.run("ui.collapseRibbon", Json::object());
    return true;
  }
  auto name = keys::key_name(key);
  if (!name) return false;
  if (auto id = resolve_in(app, combo(mods, *name, true))) {
    bool keep_typing = is_deletion(*id) && app.spell_typing;
    (void)app.run(*id, Json::object());
    // The typing marker follows the caret after a deletion.
    if (keep_typing) app.spell_typing = true;
    return true;
  }
  if (!mods.shift) return false;
  auto plain = resolve_in(app, combo(mods, *name, false));
  if (!plain) return false;
  if (plain->starts_with("caret.")) {
    (void)app.run(*plain, Json{{"extend", true}});
    return true;
  }
  if (*plain == "text.backspace") {
    (void)app.run(*plain, Json::object());
    return true;
  }
  return false;
}

bool leave_full_screen(WordApp& app, Key key, const Modifiers& mods, const FrameFocus& focus,
                       bool need_collapsed_selection) {
  if (key != Key::Escape || mods.any()) return false;
  if (!app.session().view.fullScreen) return false;
  if (focus.overlay_open || focus.page_drag) return false;
  if (need_collapsed_selection && !app.session().sel.is_collapsed()) return false;
  (void)app.run("view.fullScreen", Json{{"value", false}});
  return true;
}

void global_shortcuts(WordApp& app, const std::vector<toolkit::Event>& events, const FrameFocus& focus) {
  if (focus.canvas_has_focus) return;
  app.direction_gesture.clear();
  if (focus.wants_keyboard_input) return;
  if (app.dialog && app.dialog->name() == "customizeKeyboard") return;
  for (const auto& ev : events) {
    auto* k = std::get_if<toolkit::event::KeyEv>(&ev);
    if (!k || !k->pressed) continue;
    if (leave_full_screen(app, k->key, k->modifiers, focus, false)) continue;
    bool function_key =
        static_cast<int>(k->key) >= static_cast<int>(Key::F1) && static_cast<int>(k->key) <= static_cast<int>(Key::F12);
    if (k->modifiers.alt || k->modifiers.command || function_key) dispatch(app, k->key, k->modifiers);
  }
}

namespace {

namespace ev = toolkit::event;

bool has_control_character(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

bool is_shift(Key k) { return k == Key::ShiftLeft || k == Key::ShiftRight; }
bool is_control(Key k) { return k == Key::ControlLeft || k == Key::ControlRight; }

// Control with the right Shift key makes the paragraph right to left, with
// the left Shift key left to right, when nothing else happens in between.
void track_direction(WordApp& app, const toolkit::Event& e) {
  DirectionGesture& g = app.direction_gesture;
  using S = DirectionGesture::Shift;
  if (std::holds_alternative<ev::Copy>(e) || std::holds_alternative<ev::Cut>(e) ||
      std::holds_alternative<ev::Paste>(e) || std::holds_alternative<ev::Text>(e) ||
      std::holds_alternative<ev::PointerButtonEv>(e) || std::holds_alternative<ev::Ime>(e)) {
    g.spoiled = true;
    return;
  }
  if (std::holds_alternative<ev::WindowFocused>(e)) {
    g.clear();
    return;
  }
  if (auto* m = std::get_if<ev::ModifiersChanged>(&e)) {
    const Modifiers& mods = m->modifiers;
    if (!mods.ctrl && g.pending == S::none) {
      g.control_down = false;
      g.spoiled = false;
      return;
    }
    if ((g.control_down && !mods.ctrl) || mods.alt || mods.mac_cmd) g.spoiled = true;
    if (mods.ctrl) g.control_down = true;
    return;
  }
  auto* k = std::get_if<ev::KeyEv>(&e);
  if (!k) return;
  Key key = k->physical_key.value_or(k->key);
  if (is_control(key)) {
    if (k->pressed && !g.control_down && g.pending == S::none) {
      g.control_down = true;
      g.spoiled = false;
    } else if (k->pressed) {
      g.control_down = true;
    } else {
      g.spoiled = true;
      if (g.pending == S::none) g.clear();
    }
    return;
  }
  if (is_shift(key) && k->pressed && !k->repeat) {
    S before = g.pending;
    g.pending = key == Key::ShiftLeft ? S::left : S::right;
    if (before == S::none && !k->modifiers.alt && (!g.control_down || !g.spoiled))
      g.spoiled = k->modifiers.mac_cmd;
    else
      g.spoiled = true;
    g.control_down = k->modifiers.ctrl;
    return;
  }
  if (is_shift(key) && !k->pressed) {
    S side = key == Key::ShiftLeft ? S::left : S::right;
    bool fire = side == g.pending && !g.spoiled && k->modifiers.ctrl && !k->modifiers.alt;
    g.clear();
    if (fire && !k->modifiers.mac_cmd && !app.equation_editing())
      (void)app.run(side == S::left ? "para.ltr" : "para.rtl", Json::object());
    return;
  }
  if (k->modifiers.ctrl) g.control_down = true;
  g.spoiled = true;
}

void read_mode_events(WordApp& app, const std::vector<toolkit::Event>& events, std::string* copied) {
  app.direction_gesture.pending = DirectionGesture::Shift::none;
  for (const auto& e : events) {
    if (std::holds_alternative<ev::Copy>(e)) {
      std::string text = app.session().selected_text();
      if (!text.empty() && copied) *copied = std::move(text);
      continue;
    }
    auto* k = std::get_if<ev::KeyEv>(&e);
    if (!k || !k->pressed) continue;
    if (k->key == Key::Escape) {
      (void)app.run("view.printLayout", Json::object());
      return;
    }
    if (k->modifiers.any()) continue;
    if (k->key == Key::ArrowLeft || k->key == Key::PageUp) app.pending_page_turn -= 1;
    if (k->key == Key::ArrowRight || k->key == Key::PageDown) app.pending_page_turn += 1;
  }
}

// Equation editing takes these events; false leaves the event to ordinary editing.
bool equation_event(WordApp& app, const toolkit::Event& e, const Modifiers& current) {
  if (auto* p = std::get_if<ev::Paste>(&e)) {
    (void)app.run("equation.type", Json{{"text", p->text}});
    return true;
  }
  if (auto* t = std::get_if<ev::Text>(&e)) {
    if (!current.command && !t->text.empty() && !has_control_character(t->text))
      (void)app.run("equation.type", Json{{"text", t->text}});
    return true;
  }
  if (auto* ime = std::get_if<ev::Ime>(&e); ime && ime->kind == ev::Ime::Kind::Commit) {
    app.composition.clear();
    if (!ime->text.empty()) (void)app.run("equation.type", Json{{"text", ime->text}});
    return true;
  }
  auto* k = std::get_if<ev::KeyEv>(&e);
  if (!k || !k->pressed || k->modifiers.alt || k->modifiers.command) return false;
  auto move = [&](const char* dir) {
    (void)app.run("equation.move", Json{{"dir", dir}});
    return true;
  };
  switch (k->key) {
    case Key::ArrowUp:
      return move("up");
    case Key::ArrowDown:
      return move("down");
    case Key::ArrowLeft:
      return move("left");
    case Key::ArrowRight:
      return move("right");
    case Key::Home:
      return move("home");
    case Key::End:
      return move("end");
    case Key::Tab:
      return move(k->modifiers.shift ? "prev" : "next");
    case Key::Escape:
      (void)app.run("equation.exit", Json::object());
      return true;
    case Key::Backspace:
      (void)app.run("equation.backspace", Json::object());
      return true;
    case Key::Enter:
      (void)app.run("equation.enter", Json::object());
      return true;
    case Key::Delete:
      (void)app.run("equation.delete", Json::object());
      return true;
    default:
      return false;
  }
}

void insert_typed(WordApp& app, const std::string& text) {
  if (app.run("text.insert", Json{{"text", text}})) app.spell_typing = true;
}

void key_press(WordApp& app, const ev::KeyEv& k, const FrameFocus& focus) {
  const Modifiers& m = k.modifiers;
  if (k.key == Key::Insert && m.is_none()) {
    if (app.session().prefs.insertKeyOvertype) (void)app.run("text.overtype", Json::object());
    return;
  }
  if (k.key == Key::F10 && m.shift && !m.alt && !m.command && !m.ctrl) {
    app.context_menu_request = true;
    return;
  }
  if (k.key == Key::Escape) {
    const auto& sel = app.session().sel;
    if (sel.is_collapsed() && !sel.focus.story.is_body()) {
      (void)app.run("insert.closeHeader", Json::object());
      return;
    }
  }
  if (k.key == Key::Delete && m.shift && !m.alt && !m.ctrl && !m.mac_cmd && !m.command) {
    if (!app.session().sel.is_collapsed()) (void)app.run("edit.cut", Json::object());
    return;
  }
  if (leave_full_screen(app, k.key, m, focus, true)) return;
  if (dispatch(app, k.key, m) && m.alt) app.swallow_next_text = true;
}

}  // namespace

void canvas_events(WordApp& app, const std::vector<toolkit::Event>& events, const Modifiers& current,
                   const FrameFocus& focus, std::string* copied) {
  if (app.ui_state.keytip_mode != 0) {
    app.direction_gesture.clear();
    return;
  }
  const std::vector<toolkit::Event> frame = events;
  if (app.session().view.readMode) return read_mode_events(app, frame, copied);

  for (const auto& e : frame) {
    track_direction(app, e);

    auto* k = std::get_if<ev::KeyEv>(&e);
    if (k && k->pressed) app.swallow_next_text = false;
    if (std::holds_alternative<ev::Text>(e) && std::exchange(app.swallow_next_text, false)) continue;

    if (std::holds_alternative<ev::Paste>(e)) app.paste_seen = true;

    if (k && !k->pressed && (k->key == Key::V || k->key == Key::Paste)) {
      bool seen = std::exchange(app.paste_seen, false);
      // No paste came: the clipboard holds no text, perhaps a picture.
      if (!seen && !app.equation_editing() && app.services.clipboard_picture) {
        const Modifiers& m = k->modifiers;
        if (!m.alt && !m.shift && (k->key == Key::Paste || m.command))
          (void)app.run("edit.paste", Json::object());
        else if (k->key == Key::V && m.command && m.alt && !m.shift)
          (void)app.run("edit.pasteSpecial", Json::object());
      }
      continue;
    }

    if (app.equation_editing() && equation_event(app, e, current)) continue;

    if (std::holds_alternative<ev::Copy>(e)) {
      (void)app.run("edit.copy", Json::object());
    } else if (std::holds_alternative<ev::Cut>(e)) {
      (void)app.run("edit.cut", Json::object());
    } else if (auto* p = std::get_if<ev::Paste>(&e)) {
      const char* id = !current.alt ? "edit.paste" : !current.shift ? "edit.pasteSpecial" : "edit.pasteText";
      (void)app.run(id, Json{{"text", p->text}});
    } else if (auto* t = std::get_if<ev::Text>(&e)) {
      if (!current.command && !t->text.empty() && !has_control_character(t->text)) insert_typed(app, t->text);
    } else if (auto* ime = std::get_if<ev::Ime>(&e)) {
      if (ime->kind == ev::Ime::Kind::Preedit) {
        app.composition = ime->text;
      } else if (ime->kind == ev::Ime::Kind::Commit) {
        app.composition.clear();
        if (!ime->text.empty()) insert_typed(app, ime->text);
      }
    } else if (k && k->pressed) {
      key_press(app, *k, focus);
    }
  }
}

void canvas_events(WordApp& app, toolkit::Context& ctx, const FrameFocus& focus) {
  std::string copied;
  canvas_events(app, ctx.input().events, ctx.input().modifiers, focus, &copied);
  if (!copied.empty()) ctx.copy_text(std::move(copied));
}

}  // namespace folimo::ui::keys
