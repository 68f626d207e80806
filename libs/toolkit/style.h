#pragma once
// The style record: spacing, text styles and the visual colours of every
// widget state. The context holds one for the light and one for the dark
// theme and picks one by its theme preference.

#include <map>
#include <optional>
#include <string>

#include "toolkit/fonts.h"
#include "toolkit/geom.h"

namespace folimo::toolkit {

struct WidgetVisuals {
  Color32 bg_fill;       // background of widgets that have one (check boxes, sliders)
  Color32 weak_bg_fill;  // background of buttons
  Stroke bg_stroke;      // outline
  float rounding = 2;    // corner radius
  Stroke fg_stroke;      // text and icons
  float expansion = 0;   // how far the frame grows beyond the widget
  Color32 text_color() const { return fg_stroke.color; }
};

struct WidgetsVisuals {
  WidgetVisuals noninteractive, inactive, hovered, active, open;
};

struct Selection {
  Color32 bg_fill;
  Stroke stroke;
};

struct Visuals {
  bool dark_mode = false;
  std::optional<Color32> override_text_color;
  WidgetsVisuals widgets;
  Selection selection;
  Color32 hyperlink_color;
  Color32 faint_bg_color;    // alternate rows of striped grids
  Color32 extreme_bg_color;  // text fields, scroll bar tracks
  Color32 code_bg_color;
  Color32 warn_fg_color;
  Color32 error_fg_color;
  Color32 window_fill;
  Color32 panel_fill;
  Stroke window_stroke;
  float window_rounding = 6;
  float menu_rounding = 6;
  Shadow window_shadow;
  Shadow popup_shadow;
  std::optional<Color32> weak_text_color;
  float weak_text_factor = 0.6f;  // how much weaker than the text colour weak text is
  float text_cursor_width = 2;
  bool striped = false;
  static Visuals light();
  static Visuals dark();
  Color32 text_color() const { return override_text_color.value_or(widgets.noninteractive.text_color()); }
  Color32 strong_text_color() const { return widgets.active.text_color(); }
  Color32 weak_text() const;
};

struct Spacing {
  Vec2 item_spacing{8, 3};
  Vec2 window_margin{6, 6};
  Vec2 button_padding{4, 1};
  Vec2 menu_margin{6, 6};
  float indent = 18;
  Vec2 interact_size{40, 18};  // minimum size of interactive widgets
  float slider_width = 100;
  float combo_width = 100;
  float text_edit_width = 280;
  float icon_width = 14;
  float icon_spacing = 4;
  float tooltip_width = 500;
  float scroll_bar_width = 8;
  float menu_width = 150;
};

struct Interaction {
  float tooltip_delay = 0.5f;  // seconds the pointer rests before a tooltip shows
  float resize_grab_radius = 5;
  float max_click_distance = 6;  // a press that moves further is a drag, not a click
  float double_click_time = 0.3f;
};

enum class TextStyle { Small, Body, Monospace, Button, Heading };

struct Style {
  std::map<TextStyle, FontId> text_styles;
  // Set to draw every text in one style, whatever the widget asks.
  std::optional<TextStyle> override_text_style;
  Spacing spacing;
  Interaction interaction;
  Visuals visuals;
  float animation_time = 1.0f / 12.0f;
  // Lay widgets out right to left (the mirror image of left to right).
  bool right_to_left = false;
  // Widget texts are in display order: drawn left to right with no
  // reordering, each run of Arabic letters set right to left by itself. On
  // for an interface language whose catalogue is stored in display order.
  bool text_display_order = false;
  FontId font(TextStyle s) const;
  static Style light();
  static Style dark();
};

enum class Theme { Light, Dark };
enum class ThemePreference { Light, Dark, System };

}  // namespace folimo::toolkit
