#pragma once
// Per-id memory: values of any type kept under a widget id from frame to
// frame, plus the interaction state the toolkit itself keeps (focus, open
// popups, the widget being pressed).

#include <any>
#include <functional>
#include <optional>
#include <set>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "toolkit/geom.h"
#include "toolkit/id.h"

namespace folimo::toolkit {

// Values of any copyable type, keyed by id and type: one id can hold a value
// of each type.
class IdTypeMap {
 public:
  template <class T>
  std::optional<T> get_temp(Id id) const {
    auto it = map_.find(Key{id, typeid(T)});
    if (it == map_.end()) return std::nullopt;
    return std::any_cast<T>(it->second);
  }
  template <class T>
  void insert_temp(Id id, T value) {
    map_.insert_or_assign(Key{id, typeid(T)}, std::any(std::move(value)));
    kept_.erase(Key{id, typeid(T)});
  }
  // A value kept when the temporary ones are cleared.
  template <class T>
  void insert_persisted(Id id, T value) {
    map_.insert_or_assign(Key{id, typeid(T)}, std::any(std::move(value)));
    kept_.insert(Key{id, typeid(T)});
  }
  template <class T>
  std::optional<T> get_persisted(Id id) const {
    return get_temp<T>(id);
  }
  // Drops every value that was not inserted as persisted.
  void clear_temp();
  // The value under the id, made with `make` when there is none.
  template <class T, class F>
  T& get_temp_mut_or_insert_with(Id id, F make) {
    auto [it, inserted] = map_.try_emplace(Key{id, typeid(T)});
    if (inserted) it->second = std::any(make());
    return *std::any_cast<T>(&it->second);
  }
  template <class T>
  T& get_temp_mut_or_default(Id id) {
    return get_temp_mut_or_insert_with<T>(id, [] { return T{}; });
  }
  template <class T>
  void remove(Id id) {
    map_.erase(Key{id, typeid(T)});
    kept_.erase(Key{id, typeid(T)});
  }
  // Drops every value of every type under the id.
  void remove_all(Id id);
  void clear() {
    map_.clear();
    kept_.clear();
  }
  size_t len() const { return map_.size(); }

 private:
  struct Key {
    Id id;
    std::type_index type;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const noexcept { return k.id.value() ^ (k.type.hash_code() * 31); }
  };
  std::unordered_map<Key, std::any, KeyHash> map_;
  std::unordered_set<Key, KeyHash> kept_;
};

struct Memory {
  // Values that widgets and the program keep under ids.
  IdTypeMap data;

  // Keyboard focus.
  std::optional<Id> focused() const { return focus_id; }
  bool has_focus(Id id) const { return focus_id == id; }
  void request_focus(Id id) { focus_id = id; }
  void surrender_focus(Id id) {
    if (focus_id == id) focus_id.reset();
  }
  // A text field that keeps Tab and arrows to itself.
  void set_focus_lock_filter(Id id, bool lock) {
    if (focus_id == id) focus_locked = lock;
  }

  // One popup (menu, combo list) at a time, with its submenus.
  bool is_popup_open(Id id) const { return open_popups.count(id) > 0; }
  bool any_popup_open() const { return !open_popups.empty(); }
  void open_popup(Id id) { open_popups.insert(id); }
  void toggle_popup(Id id) {
    if (is_popup_open(id))
      close_popup(id);
    else {
      open_popups.clear();
      open_popup(id);
    }
  }
  void close_popup(Id id) { open_popups.erase(id); }
  void close_all_popups() { open_popups.clear(); }

  // The toolkit's own state.
  std::optional<Id> focus_id;
  bool focus_locked = false;
  std::set<Id> open_popups;
  std::optional<Id> pressed_id;  // the widget the pointer went down on
  std::optional<Id> dragged_id;  // that widget, once the pointer moved far enough
  std::vector<Id> focus_order;   // focusable widgets of the last frame, in order
  std::vector<Id> focus_order_building;
  int focus_move = 0;  // Tab (+1) or Shift+Tab (-1) waiting for the next widget
  std::optional<Id> last_focusable;
  // Areas (windows, popups) from back to front.
  std::vector<Id> area_order;
};

}  // namespace folimo::toolkit
