#pragma once
// What happened to a widget this frame.

#include <string>

#include "toolkit/accessibility.h"
#include "toolkit/context.h"

namespace folimo::toolkit {

struct Response {
  Context* ctx = nullptr;
  LayerId layer;
  Id id;
  Rect rect;
  Sense sense;
  bool enabled = true;
  bool contains_pointer_ = false;
  bool hovered_ = false;
  bool is_pressed_ = false;
  bool clicked_[kNumPointerButtons] = {};
  bool double_clicked_ = false;
  bool drag_started_ = false;
  bool dragged_ = false;
  bool drag_stopped_ = false;
  bool changed_ = false;
  bool gained_focus_ = false;
  bool lost_focus_ = false;
  bool keyboard_activated_ = false;
  bool long_touched_ = false;

  bool clicked() const { return clicked_[0] || keyboard_activated_; }
  bool secondary_clicked() const { return clicked_[1]; }
  bool middle_clicked() const { return clicked_[2]; }
  bool double_clicked() const { return double_clicked_; }
  // The pointer was held still on the widget for kLongTouchSeconds.
  bool long_touched() const { return long_touched_; }
  bool clicked_elsewhere() const;
  bool hovered() const { return hovered_; }
  bool contains_pointer() const { return contains_pointer_; }
  bool is_pointer_button_down_on() const { return is_pressed_; }
  bool drag_started() const { return drag_started_; }
  bool dragged() const { return dragged_; }
  bool drag_stopped() const { return drag_stopped_; }
  Vec2 drag_delta() const;
  std::optional<Pos2> interact_pointer_pos() const;
  std::optional<Pos2> hover_pos() const;
  bool changed() const { return changed_; }
  void mark_changed() { changed_ = true; }
  bool has_focus() const;
  bool gained_focus() const { return gained_focus_; }
  bool lost_focus() const { return lost_focus_; }
  void request_focus() const;
  void surrender_focus() const;

  // A tooltip shown after the style's delay while the pointer rests here.
  Response& on_hover_text(const std::string& text);
  Response& on_disabled_hover_text(const std::string& text);
  Response& on_hover_cursor(CursorIcon icon);
  // Publishes the widget to accessibility; the id and bounds are filled in.
  void widget_info(AccessNode node) const;
  // The union of two responses (a label and its field, say).
  Response union_(const Response& other) const;
};

}  // namespace folimo::toolkit
