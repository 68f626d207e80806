// Containers: panels, areas, popups and menus, modal windows, tooltips,
// scroll areas, grids, collapsing headers, tabs and combo boxes.
#include <cmath>

#include "toolkit/ui.h"

namespace folimo::toolkit {

namespace {

struct PanelState {
  uint64_t frame = 0;
  Rect available;
};

Rect& available_for_panels(Context& ctx) {
  auto& st = ctx.data().get_temp_mut_or_default<PanelState>(Id::from("toolkit.panels"));
  if (st.frame != ctx.frame_nr()) {
    st.frame = ctx.frame_nr();
    st.available = ctx.screen_rect();
  }
  return st.available;
}

enum class PanelSide { Top, Bottom, Left, Right, Central };

void panel(Context& ctx, Id id, PanelSide side, float width, const std::function<void(Ui&)>& add) {
  Rect& avail = available_for_panels(ctx);
  LayerId layer = LayerId::background();
  const Style& st = ctx.style();
  Vec2 m = st.spacing.window_margin;
  Rect max = avail;
  if (side == PanelSide::Left) max.max.x = max.min.x + width;
  if (side == PanelSide::Right) max.min.x = max.max.x - width;
  size_t bg = ctx.reserve_shape(layer, max);
  Rect inner = max.expand2(-m);
  Layout layout = Layout::top_down();
  if (side == PanelSide::Top || side == PanelSide::Bottom) layout = Layout::top_down();
  if (side == PanelSide::Bottom) inner.min.y = std::max(inner.min.y, inner.max.y - 1e4f);
  Ui ui(ctx, layer, id, inner, max, layout);
  add(ui);
  Rect used = ui.min_rect();
  Rect frame = max;
  float h = (used.min.y <= used.max.y ? used.height() : 0) + 2 * m.y;
  if (side == PanelSide::Top) {
    frame.max.y = frame.min.y + h;
    avail.min.y = frame.max.y;
  } else if (side == PanelSide::Bottom) {
    // Laid out from the top of the free area, then moved to the bottom.
    frame.min.y = frame.max.y - h;
    avail.max.y = frame.min.y;
  } else if (side == PanelSide::Left) {
    avail.min.x = frame.max.x;
  } else if (side == PanelSide::Right) {
    avail.max.x = frame.min.x;
  }
  ctx.set_shape(layer, bg, shape::RectShape{frame, 0, st.visuals.panel_fill, {}, {}});
  ctx.register_area(layer, ctx.screen_rect());
}

}  // namespace

void top_panel(Context& ctx, std::string_view id, const std::function<void(Ui&)>& add) {
  panel(ctx, Id::from(id), PanelSide::Top, 0, add);
}

void bottom_panel(Context& ctx, std::string_view id, const std::function<void(Ui&)>& add) {
  // Measure first so the panel sits at the bottom in the same frame.
  Rect& avail = available_for_panels(ctx);
  Vec2 m = ctx.style().spacing.window_margin;
  Ui probe(ctx, LayerId::background(), Id::from(id), avail.expand2(-m), avail);
  probe.set_sizing_pass();
  add(probe);
  float h = (probe.min_rect().min.y <= probe.min_rect().max.y ? probe.min_rect().height() : 0) + 2 * m.y;
  Rect saved = avail;
  avail.min.y = std::max(avail.min.y, avail.max.y - h);
  panel(ctx, Id::from(id), PanelSide::Bottom, 0, add);
  avail.min.y = saved.min.y;
}

void side_panel(Context& ctx, std::string_view id, bool right, float width, const std::function<void(Ui&)>& add) {
  bool mirrored = ctx.style().right_to_left;
  panel(ctx, Id::from(id), (right != mirrored) ? PanelSide::Right : PanelSide::Left, width, add);
}

void central_panel(Context& ctx, const std::function<void(Ui&)>& add) {
  panel(ctx, Id::from("central_panel"), PanelSide::Central, 0, add);
}

Response area(Context& ctx, std::string_view name, Pos2 pos, const std::function<void(Ui&)>& add) {
  Id id = Id::from(name);
  LayerId layer{Order::Foreground, id};
  Rect max = Rect::from_min_max(pos, ctx.screen_rect().max);
  Ui ui(ctx, layer, id, max, ctx.screen_rect());
  add(ui);
  Rect used = ui.min_rect();
  if (!(used.min.x <= used.max.x)) used = Rect::from_min_size(pos, {0, 0});
  ctx.register_area(layer, used);
  return ctx.interact(layer, ctx.screen_rect(), used, id, Sense::hover(), true);
}

// ----- popups and menus

Response show_popup(Ui& parent, Id popup_id, Rect anchor, bool beside, const std::function<void(Ui&)>& add) {
  Context& ctx = parent.ctx();
  Memory& mem = ctx.memory();
  if (!mem.is_popup_open(popup_id)) return {};
  LayerId layer{Order::Foreground, popup_id};
  const Style& st = parent.style();
  bool rtl = st.right_to_left;
  Rect last = ctx.area_rect_last_frame(popup_id);
  Vec2 size = last.min.x <= last.max.x ? last.size() : Vec2{st.spacing.menu_width, 10};
  size.x = std::max(size.x, beside ? st.spacing.menu_width : std::max(anchor.width(), st.spacing.menu_width * 0.5f));
  Pos2 pos = beside ? Pos2{rtl ? anchor.min.x - size.x : anchor.max.x, anchor.min.y}
                    : Pos2{rtl ? anchor.max.x - size.x : anchor.min.x, anchor.max.y + 2};
  Rect screen = ctx.screen_rect();
  pos.x = std::clamp(pos.x, screen.min.x, std::max(screen.min.x, screen.max.x - size.x));
  pos.y = std::clamp(pos.y, screen.min.y, std::max(screen.min.y, screen.max.y - size.y));
  Vec2 m = st.spacing.menu_margin;
  size_t bg = ctx.reserve_shape(layer, screen);
  Rect inner = Rect::from_min_size(pos + m, {size.x - 2 * m.x, screen.max.y - pos.y - 2 * m.y});
  Ui ui(ctx, layer, popup_id, inner, screen, Layout::top_down_justified());
  ui.menu_id_ = parent.menu_id_ ? parent.menu_id_ : std::optional<Id>(popup_id);
  ui.style_ = parent.style_;
  ctx.push_access_parent(popup_id);
  AccessNode node;
  node.id = popup_id;
  node.role = Role::PopupMenu;
  node.bounds = last;
  ctx.accessibility_node(node);
  add(ui);
  ctx.pop_access_parent();
  Rect used = ui.min_rect();
  if (!(used.min.x <= used.max.x)) used = Rect::from_min_size(inner.min, {0, 0});
  Rect frame = Rect::from_min_max(pos, {std::max(pos.x + size.x, used.max.x + m.x), used.max.y + m.y});
  const Visuals& v = st.visuals;
  ctx.set_shape(layer, bg, shape::RectShape{frame, v.menu_rounding, v.window_fill, v.window_stroke, v.popup_shadow});
  ctx.register_area(layer, frame);
  // A press outside every open popup and outside the anchor closes them all;
  // so does Escape.
  const auto& p = ctx.input().pointer;
  if (p.pressed_at) {
    Pos2 at = *p.pressed_at;
    auto top = ctx.layer_at(at);
    bool in_popup = top && top->order == Order::Foreground && mem.is_popup_open(top->id);
    if (!in_popup && !anchor.contains(at) && !frame.contains(at)) mem.close_all_popups();
  }
  if (ctx.input_mut().consume_key({}, Key::Escape)) mem.close_all_popups();
  return ctx.interact(layer, screen, frame, popup_id, Sense::hover(), true);
}

void popup_below_widget(Ui& ui, Id popup_id, const Response& widget, const std::function<void(Ui&)>& add) {
  show_popup(ui, popup_id, widget.rect, false, add);
}

void Ui::close_menu() { ctx_->memory().close_all_popups(); }

Response Ui::menu_button(const std::string& title, const std::function<void(Ui&)>& add) {
  Id id = id_.with(++auto_id_);
  Id popup = id.with("menu");
  Memory& mem = ctx_->memory();
  bool open = mem.is_popup_open(popup);
  bool submenu = in_menu() && !in_menu_bar_;
  ButtonOptions o;
  o.text = title;
  o.frame = !submenu && !in_menu_bar_;
  o.selected = open;
  o.role = Role::MenuItem;
  if (submenu) o.shortcut_text = reads_rtl() ? "\u25C2" : "\u25B8";
  Response r = button_impl(o, id);
  if (submenu) {
    Id sub_key = menu_id_->with("open_submenu").with(id_.value());
    auto current = ctx_->data().get_temp<Id>(sub_key);
    if (r.hovered() || r.clicked()) {
      if (current && *current != popup) mem.close_popup(*current);
      mem.open_popup(popup);
      ctx_->data().insert_temp(sub_key, popup);
    }
  } else if (r.clicked()) {
    mem.toggle_popup(popup);
  } else if (in_menu_bar_ && r.hovered() && mem.any_popup_open() && !open) {
    // Sliding along an open menu bar moves the menu.
    mem.close_all_popups();
    mem.open_popup(popup);
  }
  if (mem.is_popup_open(popup)) {
    Ui* self = this;
    bool saved = in_menu_bar_;
    in_menu_bar_ = false;
    if (!menu_id_) menu_id_ = popup;
    show_popup(*self, popup, r.rect, submenu, add);
    if (!submenu && !saved) menu_id_.reset();
    in_menu_bar_ = saved;
    if (saved) menu_id_.reset();
  }
  AccessNode n;
  n.role = Role::MenuItem;
  n.name = title;
  n.expanded = mem.is_popup_open(popup);
  r.widget_info(std::move(n));
  return r;
}

Response Ui::menu_bar(const std::function<void(Ui&)>& add) {
  return with_layout(Layout::left_to_right(), [&](Ui& bar) {
    bar.in_menu_bar_ = true;
    bar.menu_id_ = bar.id().with("menu_bar");
    AccessNode n;
    n.id = bar.id();
    n.role = Role::MenuBar;
    ctx_->accessibility_node(n);
    add(bar);
  });
}

// ----- tooltips

void show_tooltip_text(Context& ctx, Id id, const std::string& text) {
  auto pos = ctx.input().pointer.latest_pos;
  if (!pos) return;
  LayerId layer{Order::Tooltip, id.with("tooltip")};
  const Style& st = ctx.style();
  GalleyRef g = ctx.layout_interface_text(text, st.font(TextStyle::Body), std::nullopt, st.spacing.tooltip_width);
  Vec2 m = st.spacing.window_margin;
  Vec2 size = g->size() + m * 2;
  Rect screen = ctx.screen_rect();
  Pos2 at = *pos + Vec2{st.right_to_left ? -size.x - 4 : 12, 18};
  at.x = std::clamp(at.x, screen.min.x, std::max(screen.min.x, screen.max.x - size.x));
  if (at.y + size.y > screen.max.y) at.y = pos->y - size.y - 4;
  Rect frame = Rect::from_min_size(at, size);
  Painter p(ctx, layer, screen);
  const Visuals& v = st.visuals;
  p.add(shape::RectShape{frame, v.menu_rounding, v.window_fill, v.window_stroke, v.popup_shadow});
  p.galley(frame.min + m, g, v.text_color());
  AccessNode n;
  n.id = layer.id;
  n.role = Role::Tooltip;
  n.name = text;
  n.bounds = frame;
  ctx.accessibility_node(n);
}

Response& Response::on_hover_text(const std::string& text) {
  if (!hovered_ || !enabled || ctx->input().pointer.any_down() || ctx->memory().any_popup_open()) return *this;
  double delay = ctx->style().interaction.tooltip_delay;
  double rested = ctx->input().time - ctx->last_pointer_move_time();
  if (rested >= delay)
    show_tooltip_text(*ctx, id, text);
  else
    ctx->request_repaint_after(delay - rested);
  return *this;
}

Response& Response::on_disabled_hover_text(const std::string& text) {
  if (enabled) return *this;
  bool saved = enabled;
  enabled = true;
  on_hover_text(text);
  enabled = saved;
  return *this;
}

// ----- modal windows

ModalResponse modal(Context& ctx, std::string_view name, const std::string& title,
                    const std::function<void(Ui&)>& add) {
  Id id = Id::from(name);
  LayerId back{Order::Foreground, id.with("backdrop")};
  LayerId win{Order::Foreground, id};
  Rect screen = ctx.screen_rect();
  ctx.register_area(back, screen);
  ctx.move_to_top(back);
  ctx.move_to_top(win);
  const Style& st = ctx.style();
  const Visuals& v = st.visuals;
  Painter(ctx, back, screen).rect_filled(screen, 0, Color32::premultiplied(0, 0, 0, v.dark_mode ? 140 : 90));
  Response backdrop = ctx.interact(back, screen, screen, id.with("backdrop"), Sense::click(), true);
  Rect last = ctx.area_rect_last_frame(id);
  Vec2 size = last.min.x <= last.max.x && last.width() > 0 ? last.size() : Vec2{320, 160};
  Rect frame = Rect::from_center_size(screen.center(), size);
  Vec2 m = st.spacing.window_margin * 2;
  size_t bg = ctx.reserve_shape(win, screen);
  Rect inner = Rect::from_min_size(frame.min + m, {std::max(size.x - 2 * m.x, 200.0f), screen.height()});
  Ui ui(ctx, win, id, inner, screen);
  ctx.push_access_parent(id);
  AccessNode n;
  n.id = id;
  n.role = Role::Dialog;
  n.name = title;
  n.bounds = frame;
  ctx.accessibility_node(n);
  if (!title.empty()) ui.heading(title);
  add(ui);
  ctx.pop_access_parent();
  Rect used = ui.min_rect();
  if (!(used.min.x <= used.max.x)) used = Rect::from_min_size(inner.min, {0, 0});
  Rect real = Rect::from_min_max(frame.min, used.max + m);
  ctx.set_shape(win, bg, shape::RectShape{real, v.window_rounding, v.window_fill, v.window_stroke, v.window_shadow});
  ctx.register_area(win, real);
  if (real.size() != size) ctx.request_repaint();  // centre on the measured size
  ModalResponse out;
  out.response = ctx.interact(win, screen, real, id.with("window"), Sense::hover(), true);
  out.should_close = backdrop.clicked() || ctx.input_mut().consume_key({}, Key::Escape);
  return out;
}

// ----- collapsing headers and tabs

Response Ui::collapsing(const std::string& heading, const std::function<void(Ui&)>& add, bool default_open) {
  Id id = id_.with(heading).with("collapsing");
  bool& open = ctx_->data().get_temp_mut_or_insert_with<bool>(id, [&] { return default_open; });
  ButtonOptions o;
  o.text = heading;
  o.frame = false;
  o.icon_space = spacing().icon_width + spacing().icon_spacing;
  bool rtl = reads_rtl();
  float openness = ctx_->animate_bool(id, open);
  Response r = button_impl(o, id.with("header"));
  if (r.clicked()) {
    open = !open;
    r.mark_changed();
  }
  if (is_rect_visible(r.rect)) {
    // The triangle turns from pointing along the text to pointing down.
    float s = 4;
    float pad = spacing().button_padding.x + o.icon_space * 0.5f;
    Pos2 c{rtl ? r.rect.max.x - pad : r.rect.min.x + pad, r.rect.center().y};
    float a = (rtl ? static_cast<float>(M_PI) : 0.0f) + openness * static_cast<float>(M_PI_2) * (rtl ? -1.0f : 1.0f);
    auto rot = [&](Vec2 v) {
      return c + Vec2{v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
    };
    painter_.polygon({rot({s, 0}), rot({-s, -s}), rot({-s, s})}, visuals().text_color(), {});
  }
  AccessNode n;
  n.role = Role::Button;
  n.name = heading;
  n.expanded = open;
  r.widget_info(std::move(n));
  if (open) indent(heading, add);
  return r;
}

Response Ui::tabs(const std::vector<std::string>& labels, size_t& selected) {
  return with_layout(Layout::left_to_right(), [&](Ui& row) {
    AccessNode n;
    n.id = row.id();
    n.role = Role::TabList;
    ctx_->accessibility_node(n);
    ctx_->push_access_parent(row.id());
    for (size_t i = 0; i < labels.size(); ++i) {
      ButtonOptions o;
      o.text = labels[i];
      o.selected = i == selected;
      o.frame = false;
      o.role = Role::Tab;
      if (row.button_ex(o).clicked()) selected = i;
    }
    ctx_->pop_access_parent();
  });
}

// ----- combo boxes

Response Ui::combo_box(std::string_view id_source, const std::string& selected_text,
                       const std::function<void(Ui&)>& add, float width) {
  Id id = id_.with(id_source);
  Id popup = id.with("popup");
  ButtonOptions o;
  o.text = selected_text;
  o.shortcut_text = "\u25BE";
  o.min_size = {width < 0 ? spacing().combo_width : width, 0};
  o.role = Role::ComboBox;
  o.selected = false;
  Response r = button_impl(o, id);
  if (r.clicked()) ctx_->memory().toggle_popup(popup);
  if (ctx_->memory().is_popup_open(popup)) {
    Rect before = ctx_->area_rect_last_frame(popup);
    show_popup(*this, popup, r.rect, false, [&](Ui& list) {
      list.set_min_width(r.rect.width() - 2 * spacing().menu_margin.x);
      add(list);
    });
    const auto& p = ctx_->input().pointer;
    if (p.released[0] && p.latest_pos && before.contains(*p.latest_pos)) ctx_->memory().close_popup(popup);
  }
  AccessNode n;
  n.role = Role::ComboBox;
  n.value = selected_text;
  n.expanded = ctx_->memory().is_popup_open(popup);
  r.widget_info(std::move(n));
  return r;
}

Response Ui::editable_combo_box(std::string_view id_source, std::string& text, const std::vector<std::string>& choices,
                                float width) {
  Id id = id_.with(id_source);
  Id popup = id.with("popup");
  Response out;
  horizontal([&](Ui& row) {
    TextEditOptions o;
    o.id = id.with("field");
    o.desired_width = (width < 0 ? spacing().combo_width : width);
    TextEditOutput field = row.text_edit(text, o);
    ButtonOptions b;
    b.text = "\u25BE";
    b.small = true;
    b.min_size = {spacing().interact_size.y * 0.8f, spacing().interact_size.y};
    Response arrow = row.button_impl(b, id.with("arrow"));
    if (arrow.clicked()) ctx_->memory().toggle_popup(popup);
    Rect anchor = field.response.rect.union_(arrow.rect);
    if (ctx_->memory().is_popup_open(popup)) {
      show_popup(row, popup, anchor, false, [&](Ui& list) {
        list.set_min_width(anchor.width() - 2 * spacing().menu_margin.x);
        for (const auto& c : choices) {
          if (list.selectable_label(c == text, c).clicked()) {
            text = c;
            field.response.mark_changed();
            ctx_->memory().close_popup(popup);
          }
        }
      });
    }
    out = field.response;
    AccessNode n;
    n.role = Role::ComboBox;
    n.value = text;
    n.expanded = ctx_->memory().is_popup_open(popup);
    out.widget_info(std::move(n));
  });
  return out;
}

// ----- scroll areas

ScrollArea::Output ScrollArea::show(Ui& ui, const std::function<void(Ui&)>& add) {
  return show_impl(
      ui, [&](Ui& content, Rect) { add(content); }, std::nullopt);
}

ScrollArea::Output ScrollArea::show_rows(Ui& ui, float row_height, size_t total,
                                         const std::function<void(Ui&, size_t, size_t)>& add) {
  float step = row_height + ui.spacing().item_spacing.y;
  Vec2 content{0, total == 0 ? 0 : step * static_cast<float>(total) - ui.spacing().item_spacing.y};
  return show_impl(
      ui,
      [&](Ui& c, Rect view) {
        size_t first = static_cast<size_t>(std::max(0.0f, std::floor(view.min.y / step)));
        size_t last = std::min(total, static_cast<size_t>(std::max(0.0f, std::ceil(view.max.y / step))) + 1);
        first = std::min(first, last);
        c.add_space(step * static_cast<float>(first));
        add(c, first, last);
        c.set_min_height(content.y);
      },
      content);
}

ScrollArea::Output ScrollArea::show_impl(Ui& ui, const std::function<void(Ui&, Rect)>& add,
                                         std::optional<Vec2> known_content) {
  Context& ctx = ui.ctx();
  Id id = ui.make_id(id_source_);
  State& st = ctx.data().get_temp_mut_or_default<State>(id);
  const Style& style = ui.style();
  float bar = style.spacing.scroll_bar_width;
  bool rtl = ui.reads_rtl();
  Rect avail = ui.available_rect();
  Vec2 content = known_content.value_or(st.content_size);
  float h = std::min(avail.height(), max_height_);
  if (auto_shrink_ && vscroll_) h = std::min(h, std::max(content.y, 0.0f));
  if (!std::isfinite(h)) h = std::min(content.y, 400.0f);
  float w = avail.width();
  Rect outer = Rect::from_min_size(avail.min, {w, h});
  Rect view = outer;
  if (vscroll_) (rtl ? view.min.x : view.max.x) += rtl ? bar : -bar;
  if (hscroll_) view.max.y -= bar;

  // Input: the wheel over the area, then animation towards a requested offset.
  Vec2 d = ctx.take_scroll_delta(view);
  if (d.x != 0 || d.y != 0) {
    st.anim_to.reset();
    if (vscroll_) st.offset.y -= d.y;
    if (hscroll_) st.offset.x -= rtl ? -d.x : d.x;
  }
  double now = ctx.input().time;
  if (target_offset_ && animated_) {
    st.anim_from = st.offset;
    st.anim_to = *target_offset_;
    st.anim_start = now;
  } else if (target_offset_) {
    st.offset = *target_offset_;
    st.anim_to.reset();
  }
  if (st.anim_to) {
    float t = static_cast<float>(std::clamp((now - st.anim_start) / 0.25, 0.0, 1.0));
    float e = 1 - (1 - t) * (1 - t) * (1 - t);  // ease out
    st.offset = *st.anim_from + (*st.anim_to - *st.anim_from) * e;
    if (t >= 1)
      st.anim_to.reset();
    else
      ctx.request_repaint();
  }
  auto clamp_offset = [&](Vec2 c) {
    st.offset.x = std::clamp(st.offset.x, 0.0f, std::max(0.0f, c.x - view.width()));
    st.offset.y = std::clamp(st.offset.y, 0.0f, std::max(0.0f, c.y - view.height()));
  };
  clamp_offset(content);

  Rect content_max = Rect::from_min_size({view.min.x - (rtl ? -st.offset.x : st.offset.x), view.min.y - st.offset.y},
                                         {hscroll_ ? kInfinity : view.width(), kInfinity});
  if (hscroll_ && rtl)
    content_max = Rect::from_min_max({-kInfinity, content_max.min.y}, {view.max.x + st.offset.x, kInfinity});
  Ui inner = ui.child_ui(content_max, ui.layout_);
  inner.id_ = id;
  inner.set_clip_rect(view.intersect(ui.clip_rect()));
  Rect view_in_content = Rect::from_min_size(st.offset, view.size());
  add(inner, view_in_content);
  Rect used = inner.min_rect();
  Vec2 measured = used.min.x <= used.max.x ? Vec2{used.width(), used.max.y - content_max.min.y} : Vec2{};
  st.content_size = known_content ? known_content->max({measured.x, known_content->y}) : measured;
  clamp_offset(st.content_size);

  // Scroll bars, dragged by their handles.
  if (vscroll_ && st.content_size.y > view.height()) {
    Rect track = rtl ? Rect::from_min_max({outer.min.x, view.min.y}, {view.min.x, view.max.y})
                     : Rect::from_min_max({view.max.x, view.min.y}, {outer.max.x, view.max.y});
    float frac = view.height() / st.content_size.y;
    float handle_h = std::max(track.height() * frac, 16.0f);
    float range = st.content_size.y - view.height();
    float t = range > 0 ? st.offset.y / range : 0;
    Rect handle = Rect::from_min_size({track.min.x + 1, track.min.y + (track.height() - handle_h) * t},
                                      {track.width() - 2, handle_h});
    Response r = ctx.interact(ui.painter().layer(), ui.clip_rect(), track, id.with("vbar"), Sense::click_and_drag(),
                              ui.is_enabled());
    if (r.dragged() && track.height() > handle_h) {
      st.offset.y += r.drag_delta().y * range / (track.height() - handle_h);
      st.anim_to.reset();
      clamp_offset(st.content_size);
    }
    if (ui.is_visible()) {
      const WidgetVisuals& v = r.dragged()   ? style.visuals.widgets.active
                               : r.hovered() ? style.visuals.widgets.hovered
                                             : style.visuals.widgets.inactive;
      ui.painter().rect_filled(handle, handle.width() * 0.5f, v.bg_fill);
    }
  }
  ui.allocate_rect(outer, Sense::hover());
  AccessNode n;
  n.id = id;
  n.role = Role::ScrollArea;
  n.bounds = outer;
  ctx.accessibility_node(n);
  return {id, view, st.content_size, st.offset};
}

// ----- grids

Response Grid::show(Ui& ui, const std::function<void(Ui&)>& add) {
  Context& ctx = ui.ctx();
  Id id = ui.make_id(id_source_);
  auto& saved = ctx.data().get_temp_mut_or_default<Ui::GridState>(id);
  Ui::GridState g;
  g.prev_widths = saved.widths;
  g.prev_heights = saved.heights;
  g.spacing = spacing_.value_or(ui.spacing().item_spacing);
  g.min_col_width = min_col_width_;
  g.origin = ui.available_rect();
  g.rtl = ui.reads_rtl();
  if (striped_ && ui.is_visible()) {
    float y = g.origin.min.y;
    float total_w = 0;
    for (float w : g.prev_widths) total_w += w + g.spacing.x;
    for (size_t r = 0; r < g.prev_heights.size(); ++r) {
      float h = g.prev_heights[r];
      if (r % 2 == 1) {
        float x0 = g.rtl ? g.origin.max.x - total_w : g.origin.min.x;
        ui.painter().rect_filled(Rect::from_min_size({x0, y - g.spacing.y * 0.5f}, {total_w, h + g.spacing.y}), 2,
                                 ui.visuals().faint_bg_color);
      }
      y += h + g.spacing.y;
    }
  }
  Ui inner = ui.child_ui(g.origin, Layout::top_down());
  inner.id_ = id;
  inner.grid_ = &g;
  add(inner);
  if (g.col > 0) inner.end_row();
  saved.widths = g.widths;
  saved.heights = g.heights;
  if (saved.widths != g.prev_widths || saved.heights != g.prev_heights) ctx.request_repaint();
  inner.grid_ = nullptr;
  Rect used = inner.min_rect();
  if (!(used.min.x <= used.max.x)) used = Rect::from_min_size(g.origin.min, {0, 0});
  ui.advance_cursor_after_rect(used);
  AccessNode n;
  n.id = id;
  n.role = Role::Grid;
  n.bounds = used;
  ctx.accessibility_node(n);
  return ctx.interact(ui.painter().layer(), ui.clip_rect(), used, id, Sense::hover(), true);
}

}  // namespace folimo::toolkit
