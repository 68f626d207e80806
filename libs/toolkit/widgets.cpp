// The simple widgets: text, buttons, toggles, values, images.
#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "toolkit/ui.h"

namespace folimo::toolkit {

namespace {
const WidgetVisuals& visuals_for(const Ui& ui, const Response& r) {
  const auto& w = ui.visuals().widgets;
  if (!r.enabled || !r.sense.interactive()) return w.noninteractive;
  if (r.is_pointer_button_down_on() || r.has_focus() || r.dragged()) return w.active;
  if (r.hovered()) return w.hovered;
  return w.inactive;
}

float text_wrap_width(const Ui& ui) {
  // In a row, text does not wrap; in a wrapping row it wraps only at the
  // row's full width (it moves to a new row first).
  if (ui.layout().is_horizontal()) return ui.layout().main_wrap ? std::max(10.0f, ui.max_rect().width()) : kInfinity;
  return std::max(10.0f, ui.available_width());
}

Role role_for_label(const Ui&) { return Role::Label; }
std::string base_text(float v) { return fmt::format("{}", v); }
}  // namespace

Response Ui::label_job(LayoutJob job, Sense sense) {
  if (!job.halign && layout_.is_vertical() && cross_align() == Align::Max) job.halign = Align::Max;
  if (style().text_display_order) job.display_order = true;
  GalleyRef g = ctx_->fonts().layout_job(std::move(job));
  Response r = allocate_response(g->size(), sense);
  if (is_rect_visible(r.rect)) painter_.galley(r.rect.min, g, visuals().text_color());
  AccessNode n;
  n.role = role_for_label(*this);
  n.name = g->job().text;
  r.widget_info(std::move(n));
  return r;
}

Response Ui::label(const std::string& text) {
  return label_job(LayoutJob::simple(text, style().font(TextStyle::Body), std::nullopt, text_wrap_width(*this)));
}

Response Ui::label_colored(const std::string& text, Color32 color) {
  return label_job(LayoutJob::simple(text, style().font(TextStyle::Body), color, text_wrap_width(*this)));
}

Response Ui::label_display(const std::string& text) {
  LayoutJob j = LayoutJob::simple(text, style().font(TextStyle::Body), std::nullopt, kInfinity);
  j.display_order = true;
  return label_job(std::move(j));
}

Response Ui::heading(const std::string& text) {
  Response r = label_job(
      LayoutJob::simple(text, style().font(TextStyle::Heading), visuals().strong_text_color(), text_wrap_width(*this)));
  return r;
}
Response Ui::small(const std::string& text) {
  return label_job(LayoutJob::simple(text, style().font(TextStyle::Small), std::nullopt, text_wrap_width(*this)));
}
Response Ui::weak(const std::string& text) {
  return label_job(
      LayoutJob::simple(text, style().font(TextStyle::Body), visuals().weak_text(), text_wrap_width(*this)));
}
Response Ui::monospace(const std::string& text) {
  return label_job(LayoutJob::simple(text, style().font(TextStyle::Monospace), std::nullopt, text_wrap_width(*this)));
}

Response Ui::link(const std::string& text) {
  GalleyRef g = ctx_->layout_interface_text(text, style().font(TextStyle::Body));
  Response r = allocate_response(g->size(), Sense::click());
  if (is_rect_visible(r.rect)) {
    painter_.galley(r.rect.min, g, visuals().hyperlink_color);
    if (r.hovered()) painter_.line_segment({r.rect.min.x, r.rect.max.y}, r.rect.max, {1, visuals().hyperlink_color});
  }
  r.on_hover_cursor(CursorIcon::PointingHand);
  AccessNode n;
  n.role = Role::Link;
  n.name = text;
  r.widget_info(std::move(n));
  return r;
}

Response Ui::hyperlink(const std::string& text, const std::string& url) {
  Response r = link(text);
  if (r.clicked()) ctx_->open_url(url);
  return r;
}

Response Ui::button_impl(const ButtonOptions& o, Id id) {
  const Style& st = style();
  FontId font = st.font(o.small ? TextStyle::Body : TextStyle::Button);
  Vec2 pad = o.small ? Vec2{0, 0} : st.spacing.button_padding;
  float wrap = o.wrap ? std::max(10.0f, available_width() - 2 * pad.x) : kInfinity;
  GalleyRef g = o.text.empty() ? nullptr : ctx_->layout_interface_text(o.text, font, std::nullopt, wrap);
  GalleyRef sc = o.shortcut_text.empty() ? nullptr : ctx_->layout_interface_text(o.shortcut_text, font);
  Vec2 text_size = g ? g->size() : Vec2{};
  float icon_w = o.image ? o.image_size.x + (g ? st.spacing.icon_spacing : 0) : 0;
  icon_w += o.icon_space;
  Vec2 size{text_size.x + icon_w + 2 * pad.x, std::max(text_size.y, o.image ? o.image_size.y : 0.0f) + 2 * pad.y};
  if (sc) size.x += st.spacing.item_spacing.x * 2 + sc->size().x;
  if (!o.small) size.y = std::max(size.y, st.spacing.interact_size.y);
  size = size.max(o.min_size);
  bool justify = layout_.is_vertical() && layout_.cross_justify;
  if (justify || (in_menu() && layout_.is_vertical())) size.x = std::max(size.x, available_width());
  Rect rect = place(size);
  Response r = interact(rect, id, o.sense);
  if (is_rect_visible(rect)) {
    const WidgetVisuals& v = visuals_for(*this, r);
    Color32 text_color = o.text_color.value_or(v.text_color());
    bool show_frame = o.frame || r.hovered() || r.is_pointer_button_down_on() || r.has_focus();
    if (o.selected) {
      painter_.rect(rect.expand(v.expansion), v.rounding, visuals().selection.bg_fill, v.bg_stroke);
      text_color = o.text_color.value_or(visuals().selection.stroke.color);
    } else if (show_frame) {
      painter_.rect(rect.expand(v.expansion), v.rounding, o.fill.value_or(v.weak_bg_fill), v.bg_stroke);
    }
    bool rtl = reads_rtl();
    float content_w = text_size.x + icon_w;
    float x = sc ? (rtl ? rect.max.x - pad.x - content_w : rect.min.x + pad.x) : rect.center().x - content_w * 0.5f;
    if (justify || in_menu()) x = rtl ? rect.max.x - pad.x - content_w : rect.min.x + pad.x;
    if (o.image) {
      float ix = rtl ? x + content_w - o.image_size.x : x;
      painter_.image(*o.image, Rect::from_center_size({ix + o.image_size.x * 0.5f, rect.center().y}, o.image_size));
    }
    if (g) {
      float tx = rtl ? x : x + icon_w;
      painter_.galley({tx, rect.center().y - text_size.y * 0.5f}, g, text_color);
    }
    if (sc) {
      float sx = rtl ? rect.min.x + pad.x : rect.max.x - pad.x - sc->size().x;
      painter_.galley({sx, rect.center().y - sc->size().y * 0.5f}, sc, visuals().weak_text());
    }
  }
  AccessNode n;
  n.role = o.role;
  n.name = o.text;
  if (o.role == Role::Button && o.selected) n.selected = true;
  if (o.role == Role::Tab || o.role == Role::MenuItem) n.selected = o.selected;
  r.widget_info(std::move(n));
  return r;
}

Response Ui::button_ex(const ButtonOptions& opts) { return button_impl(opts, id_.with(++auto_id_)); }

Response Ui::button(const std::string& text) {
  ButtonOptions o;
  o.text = text;
  return button_ex(o);
}

Response Ui::small_button(const std::string& text) {
  ButtonOptions o;
  o.text = text;
  o.small = true;
  return button_ex(o);
}

Response Ui::image_button(TextureId tex, Vec2 size) {
  ButtonOptions o;
  o.image = tex;
  o.image_size = size;
  return button_ex(o);
}

Response Ui::selectable_label(bool selected, const std::string& text) {
  ButtonOptions o;
  o.text = text;
  o.selected = selected;
  o.frame = false;
  return button_ex(o);
}

Response Ui::toggle_value(bool& value, const std::string& text) {
  ButtonOptions o;
  o.text = text;
  o.selected = value;
  o.frame = false;
  Response r = button_ex(o);
  if (r.clicked()) {
    value = !value;
    r.mark_changed();
  }
  AccessNode n;
  n.role = Role::Button;
  n.name = text;
  n.toggled = value;
  r.widget_info(std::move(n));
  return r;
}

namespace {
// The shared frame of check boxes and radio buttons: an icon and a text.
Response toggle_widget(Ui& ui, bool on, const std::string& text, bool radio) {
  const Style& st = ui.style();
  float icon = st.spacing.icon_width;
  GalleyRef g = text.empty() ? nullptr : ui.ctx().layout_interface_text(text, st.font(TextStyle::Button));
  Vec2 ts = g ? g->size() : Vec2{};
  Vec2 size{icon + (g ? st.spacing.icon_spacing + ts.x : 0), std::max({icon, ts.y, st.spacing.interact_size.y})};
  auto [rect, r] = ui.allocate_exact_size(size, Sense::click());
  if (ui.is_rect_visible(rect)) {
    const WidgetVisuals& v = visuals_for(ui, r);
    bool rtl = ui.reads_rtl();
    float ix = rtl ? rect.max.x - icon : rect.min.x;
    Rect box = Rect::from_min_size({ix, rect.center().y - icon * 0.5f}, {icon, icon});
    Painter& p = ui.painter();
    if (radio) {
      p.circle(box.center(), icon * 0.5f + v.expansion, v.bg_fill, v.bg_stroke);
      if (on) p.circle(box.center(), icon * 0.22f, v.text_color(), {});
    } else {
      p.rect(box.expand(v.expansion), v.rounding, v.bg_fill, v.bg_stroke);
      if (on) {
        Rect s = box.shrink(3);
        p.polygon({{s.min.x, s.center().y}, {s.min.x + s.width() * 0.4f, s.max.y}, {s.max.x, s.min.y}}, {},
                  {2, v.text_color()});
      }
    }
    if (g) {
      float tx = rtl ? box.min.x - st.spacing.icon_spacing - ts.x : box.max.x + st.spacing.icon_spacing;
      p.galley({tx, rect.center().y - ts.y * 0.5f}, g, v.text_color());
    }
  }
  AccessNode n;
  n.role = radio ? Role::RadioButton : Role::CheckBox;
  n.name = text;
  n.toggled = on;
  r.widget_info(std::move(n));
  return r;
}
}  // namespace

Response Ui::checkbox(bool& checked, const std::string& text) {
  Response r = toggle_widget(*this, checked, text, false);
  if (r.clicked()) {
    checked = !checked;
    r.mark_changed();
  }
  return r;
}

Response Ui::radio(bool selected, const std::string& text) { return toggle_widget(*this, selected, text, true); }

Response Ui::slider(float& value, float lo, float hi, const std::string& text) {
  const Style& st = style();
  float h = st.spacing.interact_size.y;
  Response r = allocate_response({st.spacing.slider_width, h}, Sense::click_and_drag());
  bool rtl = reads_rtl();
  float radius = h * 0.4f;
  Rect rail = Rect::from_min_max({r.rect.min.x + radius, r.rect.center().y - 2},
                                 {r.rect.max.x - radius, r.rect.center().y + 2});
  float old = value;
  if (auto p = r.interact_pointer_pos(); p && (r.dragged() || r.is_pointer_button_down_on())) {
    float t = remap_clamp(p->x, rail.min.x, rail.max.x, 0, 1);
    if (rtl) t = 1 - t;
    value = lo + (hi - lo) * t;
  }
  if (r.has_focus()) {
    float step = (hi - lo) / 100.0f;
    int more = input().count_and_consume_key({}, rtl ? Key::ArrowLeft : Key::ArrowRight) +
               input().count_and_consume_key({}, Key::ArrowUp);
    int less = input().count_and_consume_key({}, rtl ? Key::ArrowRight : Key::ArrowLeft) +
               input().count_and_consume_key({}, Key::ArrowDown);
    value += step * static_cast<float>(more - less);
  }
  for (const auto& e : input().events) {
    auto* a = std::get_if<event::AccessRequest>(&e);
    if (!a || a->target != r.id) continue;
    if (a->action == AccessAction::Increment) value += (hi - lo) / 100.0f;
    if (a->action == AccessAction::Decrement) value -= (hi - lo) / 100.0f;
    if (a->action == AccessAction::SetValue) {
      float v = 0;
      auto [p, ec] = std::from_chars(a->value.data(), a->value.data() + a->value.size(), v);
      if (ec == std::errc() && p == a->value.data() + a->value.size()) value = v;
    }
  }
  if (!std::isfinite(value)) value = lo;
  value = std::clamp(value, std::min(lo, hi), std::max(lo, hi));
  if (value != old) r.mark_changed();
  if (is_rect_visible(r.rect)) {
    const WidgetVisuals& v = visuals_for(*this, r);
    painter_.rect(rail, 2, visuals().extreme_bg_color, visuals().widgets.inactive.bg_stroke);
    float t = hi == lo ? 0 : (value - lo) / (hi - lo);
    if (rtl) t = 1 - t;
    float x = lerp(rail.min.x, rail.max.x, t);
    painter_.circle({x, rail.center().y}, radius + v.expansion, v.bg_fill, v.fg_stroke);
  }
  AccessNode n;
  n.role = Role::Slider;
  n.name = text;
  n.actions = {AccessAction::Increment, AccessAction::Decrement, AccessAction::SetValue};
  n.numeric_value = value;
  n.min_value = lo;
  n.max_value = hi;
  n.value = base_text(value);
  r.widget_info(std::move(n));
  if (!text.empty()) {
    Response l = label(text);
    r = r.union_(l);
  }
  return r;
}

Response Ui::drag_value(float& value, float speed, float lo, float hi, const std::string& suffix, int decimals) {
  ButtonOptions o;
  o.text = fmt::format("{:.{}f}{}", value, std::max(0, decimals), suffix);
  o.sense = Sense::click_and_drag();
  o.min_size = {style().spacing.interact_size.x, 0};
  Id id = id_.with(++auto_id_);
  Response r = button_impl(o, id);
  float old = value;
  if (r.dragged()) value += r.drag_delta().x * speed * (reads_rtl() ? -1.0f : 1.0f);
  if (r.has_focus()) {
    value += speed * static_cast<float>(input().count_and_consume_key({}, Key::ArrowUp) -
                                        input().count_and_consume_key({}, Key::ArrowDown));
  }
  if (!std::isfinite(value)) value = old;
  value = std::clamp(value, std::min(lo, hi), std::max(lo, hi));
  if (value != old) r.mark_changed();
  r.on_hover_cursor(CursorIcon::ResizeHorizontal);
  AccessNode n;
  n.role = Role::SpinBox;
  n.numeric_value = value;
  n.min_value = lo;
  n.max_value = hi;
  n.value = o.text;
  r.widget_info(std::move(n));
  return r;
}

Response Ui::progress_bar(float fraction, const std::string& text) {
  fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
  float h = style().spacing.interact_size.y;
  Response r = allocate_response({std::max(available_width(), 24.0f), h}, Sense::hover());
  if (is_rect_visible(r.rect)) {
    const Visuals& v = visuals();
    painter_.rect(r.rect, h * 0.5f, v.extreme_bg_color, v.widgets.noninteractive.bg_stroke);
    float w = r.rect.width() * fraction;
    Rect fill = reads_rtl() ? Rect::from_min_max({r.rect.max.x - w, r.rect.min.y}, r.rect.max)
                            : Rect::from_min_size(r.rect.min, {w, h});
    if (w > 0) painter_.rect_filled(fill, h * 0.5f, v.selection.bg_fill);
    if (!text.empty())
      painter_.text(r.rect.center(), kCenterCenter, text, style().font(TextStyle::Body), v.text_color());
  }
  AccessNode n;
  n.role = Role::ProgressBar;
  n.name = text;
  n.numeric_value = fraction;
  n.min_value = 0;
  n.max_value = 1;
  r.widget_info(std::move(n));
  return r;
}

Response Ui::separator() {
  float sp = spacing().item_spacing.y;
  bool vertical_line = layout_.is_horizontal();
  Vec2 size = vertical_line ? Vec2{sp, std::max(spacing().interact_size.y, 0.0f)} : Vec2{available_width(), sp};
  Response r = allocate_response(size, Sense::hover());
  if (is_rect_visible(r.rect)) {
    Stroke s = visuals().widgets.noninteractive.bg_stroke;
    if (vertical_line)
      painter_.line_segment({r.rect.center().x, r.rect.min.y}, {r.rect.center().x, r.rect.max.y}, s);
    else
      painter_.line_segment({r.rect.min.x, r.rect.center().y}, {r.rect.max.x, r.rect.center().y}, s);
  }
  return r;
}

Response Ui::image(TextureId tex, Vec2 size) {
  Response r = allocate_response(size, Sense::hover());
  if (is_rect_visible(r.rect)) painter_.image(tex, r.rect);
  AccessNode n;
  n.role = Role::Image;
  r.widget_info(std::move(n));
  return r;
}

Response Ui::spinner(float size) {
  Response r = allocate_response({size, size}, Sense::hover());
  if (is_rect_visible(r.rect)) {
    ctx_->request_repaint();
    double t = ctx_->input().time;
    float start = static_cast<float>(std::fmod(t * 3.0, 2 * M_PI));
    std::vector<Pos2> pts;
    float rad = size * 0.4f;
    for (int i = 0; i <= 12; ++i) {
      float a = start + static_cast<float>(i) / 12.0f * static_cast<float>(M_PI) * 1.5f;
      pts.push_back(r.rect.center() + Vec2{std::cos(a), std::sin(a)} * rad);
    }
    painter_.add(shape::Path{std::move(pts), false, {}, {2, visuals().strong_text_color()}});
  }
  return r;
}

}  // namespace folimo::toolkit
