#pragma once
// The context: runs one frame at a time. A frame takes the window's input
// (the frame's events), lets the program build its interface through Ui
// regions, and gives back the shapes to draw and what the window should do
// (cursor, clipboard, input method area, when to paint again, accessibility).

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "toolkit/accessibility.h"
#include "toolkit/event.h"
#include "toolkit/fonts.h"
#include "toolkit/memory.h"
#include "toolkit/shape.h"
#include "toolkit/style.h"

class QImage;

namespace folimo::toolkit {

class Context;

enum class Order { Background, Middle, Foreground, Tooltip };

struct LayerId {
  Order order = Order::Background;
  Id id;
  static LayerId background() { return {Order::Background, Id::from("background")}; }
  bool operator==(const LayerId&) const = default;
  auto operator<=>(const LayerId&) const = default;
};

// What a widget reacts to.
struct Sense {
  bool clicks = false;
  bool drags = false;
  bool focusable = false;
  static constexpr Sense hover() { return {}; }
  static constexpr Sense click() { return {true, false, true}; }
  static constexpr Sense drag() { return {false, true, true}; }
  static constexpr Sense click_and_drag() { return {true, true, true}; }
  static constexpr Sense focusable_noninteractive() { return {false, false, true}; }
  constexpr bool interactive() const { return clicks || drags; }
};

// How long a press must be held still to count as a long touch.
inline constexpr double kLongTouchSeconds = 0.5;

enum class CursorIcon {
  Default,
  PointingHand,
  Text,
  Grab,
  Grabbing,
  ResizeHorizontal,
  ResizeVertical,
  Move,
  NotAllowed,
  Wait
};

struct PointerState {
  std::optional<Pos2> latest_pos;
  std::optional<Pos2> press_origin;
  double press_start_time = 0;
  bool down[kNumPointerButtons] = {};
  bool pressed[kNumPointerButtons] = {};   // went down this frame
  bool released[kNumPointerButtons] = {};  // went up this frame
  Vec2 delta;                              // movement this frame
  std::optional<Pos2> pressed_at;          // where a button went down this frame
  bool moved_beyond_click = false;
  bool any_down() const;
  bool any_pressed() const;
  bool any_released() const;
  bool primary_down() const { return down[0]; }
  std::optional<Pos2> hover_pos() const { return latest_pos; }
};

struct InputState {
  Rect screen_rect{{0, 0}, {1000, 800}};
  float pixels_per_point = 1;
  double time = 0;
  float unstable_dt = 1.0f / 60;
  float stable_dt = 1.0f / 60;
  std::vector<Event> events;
  Modifiers modifiers;
  PointerState pointer;
  Vec2 raw_scroll_delta;     // points this frame
  Vec2 smooth_scroll_delta;  // the part of the scroll given out this frame
  float zoom_delta = 1;
  std::set<Key> keys_down;
  bool focused = true;
  std::vector<DroppedFile> dropped_files;

  bool key_pressed(Key k) const;
  bool key_down(Key k) const { return keys_down.count(k) > 0; }
  // Removes a press of `k` with exactly these modifiers; true when there was one.
  bool consume_key(Modifiers mods, Key k);
  int count_and_consume_key(Modifiers mods, Key k);
};

struct PlatformOutput {
  CursorIcon cursor_icon = CursorIcon::Default;
  std::string copied_text;  // put on the clipboard when not empty
  std::optional<std::string> open_url;
  // Where the text being composed is, for the input method's window.
  struct Ime {
    Rect rect;
    Rect cursor_rect;
  };
  std::optional<Ime> ime;
  bool mutable_text_under_cursor = false;
};

struct FullOutput {
  PlatformOutput platform;
  std::vector<ClippedShape> shapes;
  float pixels_per_point = 1;
  // Seconds until the next frame is wanted: 0 for now, infinity for never.
  double repaint_after = kInfinity;
  std::shared_ptr<const AccessTree> accessibility;
};

struct Response;

// A texture kept while its handle lives.
class TextureHandle {
 public:
  TextureHandle() = default;
  TextureId id() const { return id_; }
  Vec2 size() const { return size_; }
  bool valid() const { return id_.value != 0; }

 private:
  friend class Context;
  TextureId id_;
  Vec2 size_;
  std::shared_ptr<void> keep_;
};

class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // One frame: begin_frame, the program's interface, end_frame.
  FullOutput run(RawInput input, const std::function<void(Context&)>& build);
  void begin_frame(RawInput input);
  FullOutput end_frame();
  uint64_t frame_nr() const { return frame_nr_; }

  const InputState& input() const { return input_; }
  InputState& input_mut() { return input_; }
  Memory& memory() { return memory_; }
  IdTypeMap& data() { return memory_.data; }
  const IdTypeMap& data() const { return memory_.data; }
  Fonts& fonts() { return *fonts_; }
  void set_fonts(FontDefinitions defs) { fonts_->set_definitions(std::move(defs)); }

  // The style in force: the light or dark one by the theme preference.
  const Style& style() const;
  Style& style_mut();
  Style& style_of(Theme t) { return t == Theme::Dark ? dark_ : light_; }
  void set_style_of(Theme t, Style s) { style_of(t) = std::move(s); }
  void set_theme_preference(ThemePreference p) { theme_pref_ = p; }
  ThemePreference theme_preference() const { return theme_pref_; }
  void set_system_theme(std::optional<Theme> t) { system_theme_ = t; }
  std::optional<Theme> system_theme() const { return system_theme_; }
  void set_fallback_theme(Theme t) { fallback_theme_ = t; }
  Theme theme() const;
  // Applies `f` to both styles.
  void all_styles_mut(const std::function<void(Style&)>& f) {
    f(light_);
    f(dark_);
  }
  // Widgets are laid out right to left (set by the interface language).
  void set_right_to_left(bool rtl) {
    light_.right_to_left = rtl;
    dark_.right_to_left = rtl;
  }
  void set_text_display_order(bool on) {
    light_.text_display_order = on;
    dark_.text_display_order = on;
  }
  // Lays out a widget's text as the style says (display order or not).
  GalleyRef layout_interface_text(std::string text, const FontId& font, std::optional<Color32> color = std::nullopt,
                                  float wrap_width = kInfinity);

  // Repaint requests; safe from any thread.
  void request_repaint();
  void request_repaint_after(double seconds);
  // Called (from any thread) when a repaint is requested, with the delay.
  void set_request_repaint_callback(std::function<void(double)> cb);

  // Animation: a value that moves towards `target` over the style's
  // animation time (or `seconds`), asking for frames while it moves.
  float animate_bool(Id id, bool value, std::optional<float> seconds = std::nullopt);
  float animate_value(Id id, float target, std::optional<float> seconds = std::nullopt);

  void set_cursor_icon(CursorIcon icon) { output_.cursor_icon = icon; }
  void copy_text(std::string text) { output_.copied_text = std::move(text); }
  void open_url(std::string url) { output_.open_url = std::move(url); }
  PlatformOutput& output_mut() { return output_; }

  // Textures from RGBA pixels, drawn by Ui::image and Painter::image.
  TextureHandle load_texture(const std::string& name, const ColorImage& image);
  // Replaces the pixels of a texture in place (same id); false for bad pixels.
  bool replace_texture(TextureHandle& handle, const ColorImage& image);
  // The largest width or height of a texture.
  int max_texture_side() const { return kMaxTextureSide; }
  static constexpr int kMaxTextureSide = 16384;
  // The texture's pixels (a shared copy, safe while handles drop on other
  // threads); a null image when the texture is gone.
  QImage texture(TextureId id) const;

  // Drawing.
  void add_shape(LayerId layer, Rect clip, Shape shape);
  // A place for a shape known only later (a frame behind its contents).
  size_t reserve_shape(LayerId layer, Rect clip);
  void set_shape(LayerId layer, size_t index, Shape shape);
  Rect screen_rect() const { return input_.screen_rect; }
  // Area bookkeeping: floating areas register their rectangle so that the
  // pointer knows which layer it is over.
  void register_area(LayerId layer, Rect rect);
  void move_to_top(LayerId layer);
  std::optional<LayerId> layer_at(Pos2 pos) const;
  Rect area_rect_last_frame(Id area) const;
  bool is_pointer_over_area() const;

  // Interaction: the response of a widget with `id` covering `rect`.
  Response interact(LayerId layer, Rect clip, Rect rect, Id id, Sense sense, bool enabled);
  bool is_being_pressed_or_dragged(Id id) const;
  bool dragging_something() const { return memory_.dragged_id.has_value(); }
  // When the pointer last moved, for tooltips.
  double last_pointer_move_time() const { return last_move_time_; }

  // Accessibility.
  void accessibility_node(AccessNode node);
  void push_access_parent(Id id) { access_parents_.push_back(id); }
  void pop_access_parent() {
    if (!access_parents_.empty()) access_parents_.pop_back();
  }
  // The tree of the last finished frame.
  std::shared_ptr<const AccessTree> accessibility_tree() const { return last_tree_; }

  // Scroll areas take their share of the smoothed wheel delta.
  Vec2 take_scroll_delta(Rect area_rect);

 private:
  struct WidgetRec {
    Id id;
    LayerId layer;
    Rect rect;
    Sense sense;
  };
  std::optional<Id> hit_at(Pos2 pos) const;
  void process_events(RawInput& input);
  int layer_rank(const LayerId& l) const;

  InputState input_;
  Memory memory_;
  std::unique_ptr<Fonts> fonts_;
  Style light_, dark_;
  ThemePreference theme_pref_ = ThemePreference::Light;
  std::optional<Theme> system_theme_;
  Theme fallback_theme_ = Theme::Light;
  PlatformOutput output_;
  uint64_t frame_nr_ = 0;
  double start_clock_ = 0;
  double last_move_time_ = 0;
  bool in_frame_ = false;

  std::map<LayerId, std::vector<ClippedShape>> layers_;
  std::vector<WidgetRec> widgets_, prev_widgets_;
  std::map<LayerId, Rect> area_rects_, prev_area_rects_;
  std::vector<Id> clicked_[kNumPointerButtons];
  std::vector<Id> double_clicked_;
  std::optional<Id> drag_stopped_;
  std::optional<Id> last_click_id_;
  std::optional<Id> long_touch_fired_;
  double last_click_time_ = -1;
  std::optional<Id> hovered_hit_;
  std::optional<Id> focus_before_frame_;
  Vec2 pending_scroll_;
  bool scroll_taken_ = false;

  std::vector<AccessNode> access_nodes_;
  std::vector<Id> access_parents_;
  std::shared_ptr<const AccessTree> last_tree_;

  struct Textures;
  std::shared_ptr<Textures> textures_;

  std::mutex repaint_mutex_;
  std::function<void(double)> repaint_cb_;
  std::atomic<bool> repaint_now_{false};
  double repaint_deadline_ = kInfinity;  // absolute clock time
};

// Seconds on a steady clock.
double now_seconds();

}  // namespace folimo::toolkit
