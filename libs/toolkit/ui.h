#pragma once
// A region of the interface: places widgets one after another by its layout
// (left to right, right to left, top down, bottom up, wrapping or not) and
// gives each one its response. Widgets are methods of the region.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/context.h"
#include "toolkit/painter.h"
#include "toolkit/response.h"

namespace folimo::toolkit {

enum class Direction { LeftToRight, RightToLeft, TopDown, BottomUp };

struct Layout {
  Direction main_dir = Direction::TopDown;
  bool main_wrap = false;
  Align cross_align = Align::Min;
  bool cross_justify = false;
  // Mirrored when the interface reads right to left (the usual case); false
  // keeps the direction whatever the language.
  bool mirror_in_rtl = true;
  static Layout left_to_right(Align valign = Align::Center) { return {Direction::LeftToRight, false, valign, false}; }
  static Layout right_to_left(Align valign = Align::Center) { return {Direction::RightToLeft, false, valign, false}; }
  static Layout top_down(Align halign = Align::Min) { return {Direction::TopDown, false, halign, false}; }
  static Layout top_down_justified(Align halign = Align::Min) { return {Direction::TopDown, false, halign, true}; }
  static Layout bottom_up(Align halign = Align::Min) { return {Direction::BottomUp, false, halign, false}; }
  Layout with_main_wrap(bool w) const {
    Layout l = *this;
    l.main_wrap = w;
    return l;
  }
  Layout with_cross_justify(bool j) const {
    Layout l = *this;
    l.cross_justify = j;
    return l;
  }
  Layout absolute() const {
    Layout l = *this;
    l.mirror_in_rtl = false;
    return l;
  }
  bool is_horizontal() const { return main_dir == Direction::LeftToRight || main_dir == Direction::RightToLeft; }
  bool is_vertical() const { return !is_horizontal(); }
};

// The look of a button.
struct ButtonOptions {
  std::string text;
  std::optional<TextureId> image;  // an icon before the text
  Vec2 image_size{16, 16};
  bool selected = false;  // drawn with the selection colours
  bool frame = true;      // false: only hovering shows a frame
  bool small = false;     // no padding, body text
  bool wrap = false;
  std::optional<Color32> fill;
  std::optional<Color32> text_color;
  Vec2 min_size;
  std::string shortcut_text;  // drawn weak at the far end (menus)
  float icon_space = 0;       // room at the start for an icon the caller draws
  Sense sense = Sense::click();
  Role role = Role::Button;
};

struct TextEditOptions {
  std::optional<Id> id;
  std::string hint_text;
  bool multiline = false;
  bool password = false;
  bool interactive = true;
  bool lock_focus = false;   // multi-line: Tab types a tab
  float desired_width = -1;  // < 0: the style's width
  int desired_rows = 4;
  std::optional<FontId> font;
  bool display_order = false;
  size_t char_limit = SIZE_MAX;
};

// The caret and selection of a text field, kept under its id.
struct TextEditState {
  size_t cursor = 0;    // byte offset
  size_t anchor = 0;    // other end of the selection
  std::string preedit;  // being composed by the input method
  float scroll_x = 0;
  float desired_x = -1;  // kept while moving up and down
  bool has_selection() const { return cursor != anchor; }
  size_t sel_start() const { return std::min(cursor, anchor); }
  size_t sel_end() const { return std::max(cursor, anchor); }
};

struct TextEditOutput {
  Response response;
  GalleyRef galley;
  Rect text_rect;
  TextEditState state;
};

class Ui {
 public:
  Ui(Context& ctx, LayerId layer, Id id, Rect max_rect, Rect clip_rect, Layout layout = Layout::top_down());

  Context& ctx() const { return *ctx_; }
  Painter& painter() { return painter_; }
  const Painter& painter() const { return painter_; }
  const Style& style() const { return style_ ? *style_ : ctx_->style(); }
  // A copy of the style for this region and its children.
  Style& style_mut();
  const Visuals& visuals() const { return style().visuals; }
  const Spacing& spacing() const { return style().spacing; }
  InputState& input() const { return ctx_->input_mut(); }

  Id id() const { return id_; }
  Id make_id(std::string_view source) const { return id_.with(source); }
  Id make_id(uint64_t source) const { return id_.with(source); }
  Id next_auto_id() const { return id_.with(auto_id_ + 1); }

  const Layout& layout() const { return layout_; }
  // Whether the interface reads right to left (from the style).
  bool interface_rtl() const { return style().right_to_left; }
  Rect max_rect() const { return max_rect_; }
  Rect min_rect() const { return min_rect_; }
  Rect clip_rect() const { return painter_.clip_rect(); }
  void set_clip_rect(Rect r) { painter_.set_clip_rect(r); }
  Vec2 available_size() const;
  float available_width() const { return available_size().x; }
  float available_height() const { return available_size().y; }
  Rect available_rect() const;
  void set_min_width(float w);
  void set_min_height(float h);
  void set_max_width(float w);
  void set_width(float w) {
    set_min_width(w);
    set_max_width(w);
  }

  bool is_enabled() const { return enabled_; }
  void set_enabled(bool e) {
    enabled_ = enabled_ && e;
    if (!enabled_) painter_.set_opacity(0.5f);
  }
  bool is_visible() const { return painter_.is_visible(); }
  void set_invisible() { painter_.set_invisible(); }
  // The invisible pass that only measures: nothing is drawn or interacts.
  void set_sizing_pass() {
    sizing_pass_ = true;
    painter_.set_invisible();
  }
  bool is_sizing_pass() const { return sizing_pass_; }
  bool is_rect_visible(Rect r) const { return is_visible() && r.intersects(clip_rect()); }

  // Space.
  Rect allocate_space(Vec2 desired);
  Response allocate_response(Vec2 desired, Sense sense);
  std::pair<Rect, Response> allocate_exact_size(Vec2 desired, Sense sense);
  Response allocate_rect(Rect rect, Sense sense);
  Response interact(Rect rect, Id id, Sense sense);
  void add_space(float amount);
  void advance_cursor_after_rect(Rect r);
  void end_row();  // in a grid or a wrapping layout

  // Child regions.
  Ui child_ui(Rect max_rect, Layout layout);
  Response scope(const std::function<void(Ui&)>& add);
  Response horizontal(const std::function<void(Ui&)>& add);
  Response horizontal_wrapped(const std::function<void(Ui&)>& add);
  Response vertical(const std::function<void(Ui&)>& add);
  Response with_layout(Layout layout, const std::function<void(Ui&)>& add);
  Response push_id(std::string_view source, const std::function<void(Ui&)>& add);
  Response indent(std::string_view source, const std::function<void(Ui&)>& add);
  // The size the contents would take, measured in an invisible sizing pass.
  Vec2 measure(const std::function<void(Ui&)>& add);
  // The direction and cross alignment in force, after mirroring for a
  // right-to-left interface.
  Direction direction() const;
  Align cross_align() const;
  // Whether widgets run from the right edge (text starts there, icons go right).
  bool reads_rtl() const;

  // Text.
  Response label(const std::string& text);
  Response label_colored(const std::string& text, Color32 color);
  Response label_job(LayoutJob job, Sense sense = Sense::hover());
  // Text already in display order: set left to right, no reordering.
  Response label_display(const std::string& text);
  Response heading(const std::string& text);
  Response small(const std::string& text);
  Response weak(const std::string& text);
  Response monospace(const std::string& text);
  Response hyperlink(const std::string& text, const std::string& url);
  Response link(const std::string& text);

  // Buttons.
  Response button(const std::string& text);
  Response button_ex(const ButtonOptions& opts);
  Response small_button(const std::string& text);
  Response image_button(TextureId tex, Vec2 size);
  Response selectable_label(bool selected, const std::string& text);
  Response toggle_value(bool& value, const std::string& text);
  Response checkbox(bool& checked, const std::string& text);
  Response radio(bool selected, const std::string& text);
  template <class T>
  Response radio_value(T& current, const T& value, const std::string& text) {
    Response r = radio(current == value, text);
    if (r.clicked() && !(current == value)) {
      current = value;
      r.mark_changed();
    }
    return r;
  }

  // Values.
  Response slider(float& value, float lo, float hi, const std::string& text = {});
  Response drag_value(float& value, float speed, float lo, float hi, const std::string& suffix = {}, int decimals = 1);
  Response progress_bar(float fraction, const std::string& text = {});
  Response separator();
  Response image(TextureId tex, Vec2 size);
  Response spinner(float size = 14);

  // Text fields.
  Response text_edit_singleline(std::string& text);
  Response text_edit_multiline(std::string& text);
  TextEditOutput text_edit(std::string& text, const TextEditOptions& opts);

  // Containers.
  Response collapsing(const std::string& heading, const std::function<void(Ui&)>& add, bool default_open = false);
  // A row of tabs; returns the tabs' response with `selected` changed on click.
  Response tabs(const std::vector<std::string>& labels, size_t& selected);
  // A drop-down: the button shows `selected_text`; the list is what `add` adds.
  Response combo_box(std::string_view id_source, const std::string& selected_text, const std::function<void(Ui&)>& add,
                     float width = -1);
  // A combo box you can type into: a text field and the list of choices.
  Response editable_combo_box(std::string_view id_source, std::string& text, const std::vector<std::string>& choices,
                              float width = -1);
  // A menu button: in a menu bar it opens its menu below, inside a menu it
  // opens a submenu beside.
  Response menu_button(const std::string& title, const std::function<void(Ui&)>& add);
  Response menu_bar(const std::function<void(Ui&)>& add);
  void close_menu();
  bool in_menu() const { return menu_id_.has_value(); }

  // Grid placement (set by Grid).
  struct GridState;
  GridState* grid_state() { return grid_; }

 private:
  friend class ScrollArea;
  friend class Grid;
  friend Response show_popup(Ui&, Id, Rect, bool, const std::function<void(Ui&)>&);
  Rect place(Vec2 desired);
  Response add_child(Ui& child);
  Response button_impl(const ButtonOptions& opts, Id id);

  Context* ctx_;
  Id id_;
  Painter painter_;
  Layout layout_;
  Rect max_rect_;
  Rect min_rect_;
  Rect cursor_;  // where the next widget goes (see place())
  float row_bottom_ = 0;
  std::shared_ptr<Style> style_;
  bool enabled_ = true;
  bool sizing_pass_ = false;
  uint64_t auto_id_ = 0;
  GridState* grid_ = nullptr;
  std::optional<Id> menu_id_;  // set inside a menu: the root popup's id
  bool in_menu_bar_ = false;
};

// Shows `add` in a popup below (or beside) `anchor` while the popup is open;
// a click outside closes it.
Response show_popup(Ui& ui, Id popup_id, Rect anchor, bool beside, const std::function<void(Ui&)>& add);
void popup_below_widget(Ui& ui, Id popup_id, const Response& widget, const std::function<void(Ui&)>& add);

// Panels divide the screen: top and bottom bars, side bars, and the rest.
void top_panel(Context& ctx, std::string_view id, const std::function<void(Ui&)>& add);
void bottom_panel(Context& ctx, std::string_view id, const std::function<void(Ui&)>& add);
void side_panel(Context& ctx, std::string_view id, bool right, float width, const std::function<void(Ui&)>& add);
void central_panel(Context& ctx, const std::function<void(Ui&)>& add);

// A floating area at a position, above the panels.
Response area(Context& ctx, std::string_view id, Pos2 pos, const std::function<void(Ui&)>& add);

// A modal window: a dimmed backdrop over everything, the window centred on
// the screen. The result tells whether the backdrop was clicked (or Escape
// pressed), upon which the caller closes the window.
struct ModalResponse {
  Response response;
  bool should_close = false;
};
ModalResponse modal(Context& ctx, std::string_view id, const std::string& title, const std::function<void(Ui&)>& add);

void show_tooltip_text(Context& ctx, Id id, const std::string& text);

class ScrollArea {
 public:
  static ScrollArea vertical() { return ScrollArea(false, true); }
  static ScrollArea horizontal() { return ScrollArea(true, false); }
  static ScrollArea both() { return ScrollArea(true, true); }
  ScrollArea& id_source(std::string_view s) {
    id_source_ = std::string(s);
    return *this;
  }
  ScrollArea& max_height(float h) {
    max_height_ = h;
    return *this;
  }
  ScrollArea& auto_shrink(bool s) {
    auto_shrink_ = s;
    return *this;
  }
  // Scrolls to this offset, animated unless animated(false) was asked.
  ScrollArea& scroll_offset(Vec2 offset) {
    target_offset_ = offset;
    return *this;
  }
  ScrollArea& animated(bool a) {
    animated_ = a;
    return *this;
  }
  struct Output {
    Id id;
    Rect inner_rect;
    Vec2 content_size;
    Vec2 offset;
  };
  Output show(Ui& ui, const std::function<void(Ui&)>& add);
  // Only the visible rows are added: `add(ui, first, last)` for rows
  // [first, last) of `total` rows, each `row_height` high.
  Output show_rows(Ui& ui, float row_height, size_t total, const std::function<void(Ui&, size_t, size_t)>& add);

  // The state kept under the area's id.
  struct State {
    Vec2 offset;
    Vec2 content_size;
    std::optional<Vec2> anim_from, anim_to;
    double anim_start = 0;
  };

 private:
  ScrollArea(bool h, bool v) : hscroll_(h), vscroll_(v) {}
  Output show_impl(Ui& ui, const std::function<void(Ui&, Rect)>& add, std::optional<Vec2> known_content);
  bool hscroll_, vscroll_;
  std::string id_source_ = "scroll_area";
  float max_height_ = kInfinity;
  bool auto_shrink_ = true;
  std::optional<Vec2> target_offset_;
  bool animated_ = true;
};

// Places widgets in cells: columns as wide as their widest cell last frame.
class Grid {
 public:
  explicit Grid(std::string_view id_source) : id_source_(id_source) {}
  Grid& striped(bool s) {
    striped_ = s;
    return *this;
  }
  Grid& spacing(Vec2 s) {
    spacing_ = s;
    return *this;
  }
  Grid& min_col_width(float w) {
    min_col_width_ = w;
    return *this;
  }
  Response show(Ui& ui, const std::function<void(Ui&)>& add);

 private:
  std::string id_source_;
  bool striped_ = false;
  std::optional<Vec2> spacing_;
  float min_col_width_ = 0;
};

struct Ui::GridState {
  std::vector<float> prev_widths, widths;
  std::vector<float> prev_heights, heights;
  size_t col = 0, row = 0;
  float x = 0, y = 0;
  float row_height = 0;
  Vec2 spacing;
  float min_col_width = 0;
  Rect origin;
  bool rtl = false;
};

}  // namespace folimo::toolkit
