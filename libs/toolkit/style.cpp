#include "toolkit/style.h"

#include <cmath>

namespace folimo::toolkit {

namespace {
Color32 gray(uint8_t v) { return Color32::rgb(v, v, v); }

std::map<TextStyle, FontId> default_text_styles() {
  return {{TextStyle::Small, {9, FontFamily::proportional()}},
          {TextStyle::Body, {12.5f, FontFamily::proportional()}},
          {TextStyle::Button, {12.5f, FontFamily::proportional()}},
          {TextStyle::Heading, {18, FontFamily::proportional()}},
          {TextStyle::Monospace, {12, FontFamily::monospace()}}};
}
}  // namespace

Visuals Visuals::dark() {
  Visuals v;
  v.dark_mode = true;
  v.widgets.noninteractive = {gray(27), gray(27), {1, gray(60)}, 2, {1, gray(140)}, 0};
  v.widgets.inactive = {gray(60), gray(60), {0, {}}, 2, {1, gray(180)}, 0};
  v.widgets.hovered = {gray(70), gray(70), {1, gray(150)}, 3, {1.5f, gray(240)}, 1};
  v.widgets.active = {gray(55), gray(55), {1, Color32::white()}, 2, {2, Color32::white()}, 1};
  v.widgets.open = {gray(27), gray(45), {1, gray(60)}, 2, {1, gray(210)}, 0};
  v.selection = {Color32::rgb(0, 92, 128), {1, Color32::rgb(192, 222, 255)}};
  v.hyperlink_color = Color32::rgb(90, 170, 255);
  v.faint_bg_color = Color32::premultiplied(5, 5, 5, 0);
  v.extreme_bg_color = gray(10);
  v.code_bg_color = gray(64);
  v.warn_fg_color = Color32::rgb(255, 143, 0);
  v.error_fg_color = Color32::rgb(255, 0, 0);
  v.window_fill = gray(27);
  v.panel_fill = gray(27);
  v.window_stroke = {1, gray(60)};
  v.window_shadow = {{10, 20}, 15, 0, Color32::premultiplied(0, 0, 0, 96)};
  v.popup_shadow = {{6, 10}, 8, 0, Color32::premultiplied(0, 0, 0, 96)};
  return v;
}

Visuals Visuals::light() {
  Visuals v;
  v.dark_mode = false;
  v.widgets.noninteractive = {gray(248), gray(248), {1, gray(190)}, 2, {1, gray(80)}, 0};
  v.widgets.inactive = {gray(230), gray(230), {0, {}}, 2, {1, gray(60)}, 0};
  v.widgets.hovered = {gray(220), gray(220), {1, gray(105)}, 3, {1.5f, Color32::black()}, 1};
  v.widgets.active = {gray(165), gray(165), {1, Color32::black()}, 2, {2, Color32::black()}, 1};
  v.widgets.open = {gray(220), gray(220), {1, gray(160)}, 2, {1, Color32::black()}, 0};
  v.selection = {Color32::rgb(144, 209, 255), {1, Color32::rgb(0, 83, 125)}};
  v.hyperlink_color = Color32::rgb(0, 155, 255);
  v.faint_bg_color = Color32::premultiplied(5, 5, 5, 0);
  v.extreme_bg_color = gray(255);
  v.code_bg_color = gray(230);
  v.warn_fg_color = Color32::rgb(255, 100, 0);
  v.error_fg_color = Color32::rgb(255, 0, 0);
  v.window_fill = gray(248);
  v.panel_fill = gray(248);
  v.window_stroke = {1, gray(190)};
  v.window_shadow = {{10, 20}, 15, 0, Color32::premultiplied(0, 0, 0, 25)};
  v.popup_shadow = {{6, 10}, 8, 0, Color32::premultiplied(0, 0, 0, 25)};
  return v;
}

Color32 Visuals::weak_text() const {
  if (weak_text_color) return *weak_text_color;
  return text_color().gamma_multiply(weak_text_factor);
}

FontId Style::font(TextStyle s) const {
  auto it = text_styles.find(override_text_style.value_or(s));
  if (it != text_styles.end()) return it->second;
  return {12.5f, FontFamily::proportional()};
}

Style Style::light() {
  Style s;
  s.text_styles = default_text_styles();
  s.visuals = Visuals::light();
  return s;
}

Style Style::dark() {
  Style s;
  s.text_styles = default_text_styles();
  s.visuals = Visuals::dark();
  return s;
}

}  // namespace folimo::toolkit
