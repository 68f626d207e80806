#include "toolkit/context.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "toolkit/painter.h"
#include "toolkit/response.h"

namespace folimo::toolkit {

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool PointerState::any_down() const {
  return std::any_of(std::begin(down), std::end(down), [](bool b) { return b; });
}
bool PointerState::any_pressed() const {
  return std::any_of(std::begin(pressed), std::end(pressed), [](bool b) { return b; });
}
bool PointerState::any_released() const {
  return std::any_of(std::begin(released), std::end(released), [](bool b) { return b; });
}

bool InputState::key_pressed(Key k) const {
  for (const auto& e : events)
    if (auto* ke = std::get_if<event::KeyEv>(&e); ke && ke->pressed && ke->key == k) return true;
  return false;
}

int InputState::count_and_consume_key(Modifiers mods, Key k) {
  int n = 0;
  std::erase_if(events, [&](const Event& e) {
    auto* ke = std::get_if<event::KeyEv>(&e);
    bool match = ke && ke->pressed && ke->key == k && ke->modifiers.ctrl == mods.ctrl &&
                 ke->modifiers.shift == mods.shift && ke->modifiers.alt == mods.alt;
    n += match;
    return match;
  });
  return n;
}

bool InputState::consume_key(Modifiers mods, Key k) { return count_and_consume_key(mods, k) > 0; }

const AccessNode* AccessTree::find(Id id) const {
  for (const auto& n : nodes)
    if (n.id == id) return &n;
  return nullptr;
}

std::vector<const AccessNode*> AccessTree::children_of(Id parent) const {
  std::vector<const AccessNode*> out;
  for (const auto& n : nodes)
    if (n.parent == parent) out.push_back(&n);
  return out;
}

struct Context::Textures {
  std::mutex mutex;
  uint64_t next = 1;
  std::map<uint64_t, QImage> images;
};

Context::Context()
    : fonts_(std::make_unique<Fonts>()),
      light_(Style::light()),
      dark_(Style::dark()),
      textures_(std::make_shared<Textures>()) {
  start_clock_ = now_seconds();
}

Context::~Context() = default;

Theme Context::theme() const {
  switch (theme_pref_) {
    case ThemePreference::Light:
      return Theme::Light;
    case ThemePreference::Dark:
      return Theme::Dark;
    case ThemePreference::System:
      return system_theme_.value_or(fallback_theme_);
  }
  return Theme::Light;
}

const Style& Context::style() const { return theme() == Theme::Dark ? dark_ : light_; }
Style& Context::style_mut() { return theme() == Theme::Dark ? dark_ : light_; }

FullOutput Context::run(RawInput input, const std::function<void(Context&)>& build) {
  begin_frame(std::move(input));
  build(*this);
  return end_frame();
}

void Context::process_events(RawInput& raw) {
  PointerState& p = input_.pointer;
  for (int b = 0; b < kNumPointerButtons; ++b) p.pressed[b] = p.released[b] = false;
  p.delta = {};
  p.pressed_at.reset();
  Vec2 scroll;
  input_.zoom_delta = 1;
  std::vector<Event> kept;
  kept.reserve(raw.events.size());
  for (auto& e : raw.events) {
    if (auto* m = std::get_if<event::PointerMoved>(&e)) {
      if (p.latest_pos) p.delta += m->pos - *p.latest_pos;
      p.latest_pos = m->pos;
      last_move_time_ = input_.time;
      if (p.press_origin && (m->pos - *p.press_origin).length() > style().interaction.max_click_distance)
        p.moved_beyond_click = true;
    } else if (auto* b = std::get_if<event::PointerButtonEv>(&e)) {
      int bi = static_cast<int>(b->button);
      p.latest_pos = b->pos;
      if (b->pressed) {
        p.down[bi] = true;
        p.pressed[bi] = true;
        p.press_origin = b->pos;
        p.pressed_at = b->pos;
        p.press_start_time = input_.time;
        p.moved_beyond_click = false;
        auto hit = hit_at(b->pos);
        if (bi == 0 || !memory_.pressed_id) memory_.pressed_id = hit;
        long_touch_fired_.reset();
        if (bi == 0) {
          bool focusable = false;
          if (hit)
            for (const auto& w : prev_widgets_)
              if (w.id == *hit) focusable = w.sense.focusable;
          if (hit && focusable)
            memory_.focus_id = hit;
          else
            memory_.focus_id.reset();
        }
      } else {
        p.down[bi] = false;
        p.released[bi] = true;
        if (memory_.pressed_id && !p.moved_beyond_click) {
          Id id = *memory_.pressed_id;
          if (hit_at(b->pos) == id) {
            clicked_[bi].push_back(id);
            if (bi == 0) {
              if (last_click_id_ == id && input_.time - last_click_time_ < style().interaction.double_click_time)
                double_clicked_.push_back(id);
              last_click_id_ = id;
              last_click_time_ = input_.time;
            }
          }
        }
        if (memory_.dragged_id) drag_stopped_ = memory_.dragged_id;
        if (!p.any_down()) {
          memory_.pressed_id.reset();
          memory_.dragged_id.reset();
          p.press_origin.reset();
        }
      }
    } else if (std::holds_alternative<event::PointerGone>(e)) {
      p.latest_pos.reset();
    } else if (auto* w = std::get_if<event::MouseWheel>(&e)) {
      float unit = w->unit == WheelUnit::Point  ? 1.0f
                   : w->unit == WheelUnit::Line ? 50.0f
                                                : input_.screen_rect.height();
      if (w->modifiers.ctrl || w->modifiers.command) {
        input_.zoom_delta *= std::exp(w->delta.y * unit / 200.0f);
      } else {
        Vec2 d = w->delta * unit;
        if (w->modifiers.shift && d.x == 0) d = {d.y, 0};
        scroll += d;
      }
      kept.push_back(e);
      continue;
    } else if (auto* z = std::get_if<event::Zoom>(&e)) {
      input_.zoom_delta *= z->factor;
    } else if (auto* k = std::get_if<event::KeyEv>(&e)) {
      if (k->pressed)
        input_.keys_down.insert(k->key);
      else
        input_.keys_down.erase(k->key);
      input_.modifiers = k->modifiers;
      if (k->pressed && k->key == Key::Tab && !memory_.focus_locked && !k->modifiers.ctrl && !k->modifiers.alt) {
        memory_.focus_move = k->modifiers.shift ? -1 : 1;
        continue;  // Tab moves focus and reaches no widget
      }
    } else if (auto* a = std::get_if<event::AccessRequest>(&e)) {
      if (a->action == AccessAction::Click) {
        clicked_[0].push_back(a->target);
        continue;
      }
      if (a->action == AccessAction::Focus) {
        memory_.focus_id = a->target;
        continue;
      }
      // Other requests stay in the list for the widget they name.
    } else if (auto* f = std::get_if<event::WindowFocused>(&e)) {
      input_.focused = f->focused;
      if (!f->focused) input_.keys_down.clear();
    }
    kept.push_back(std::move(e));
  }
  if (memory_.pressed_id && p.moved_beyond_click && p.primary_down() && !memory_.dragged_id) {
    for (const auto& w : prev_widgets_)
      if (w.id == *memory_.pressed_id && w.sense.drags) memory_.dragged_id = w.id;
  }
  input_.events = std::move(kept);
  input_.raw_scroll_delta = scroll;
  // Smooth scrolling: wheel clicks become a delta given out over a few frames.
  pending_scroll_ += scroll;
  float dt = input_.stable_dt;
  float t = std::clamp(dt * 12.0f, 0.0f, 1.0f);
  Vec2 give = pending_scroll_ * t;
  if (std::abs(pending_scroll_.x) < 1) give.x = pending_scroll_.x;
  if (std::abs(pending_scroll_.y) < 1) give.y = pending_scroll_.y;
  pending_scroll_ -= give;
  input_.smooth_scroll_delta = give;
  if (pending_scroll_.length() > 0) request_repaint();
}

void Context::begin_frame(RawInput raw) {
  in_frame_ = true;
  ++frame_nr_;
  double t = raw.time.value_or(now_seconds() - start_clock_);
  float dt = frame_nr_ == 1 ? 1.0f / 60 : static_cast<float>(t - input_.time);
  input_.unstable_dt = dt;
  input_.stable_dt = std::clamp(dt, 1.0f / 240, 0.1f);
  input_.time = t;
  if (raw.screen_rect) input_.screen_rect = *raw.screen_rect;
  input_.pixels_per_point = raw.pixels_per_point;
  input_.modifiers = raw.modifiers;
  input_.dropped_files = std::move(raw.dropped_files);
  for (auto& c : clicked_) c.clear();
  double_clicked_.clear();
  drag_stopped_.reset();
  focus_before_frame_ = memory_.focus_id;
  prev_widgets_.swap(widgets_);
  widgets_.clear();
  prev_area_rects_.swap(area_rects_);
  area_rects_.clear();
  process_events(raw);
  if (!memory_.pressed_id && !memory_.dragged_id) memory_.pressed_id.reset();
  hovered_hit_ = input_.pointer.latest_pos ? hit_at(*input_.pointer.latest_pos) : std::nullopt;
  output_ = PlatformOutput{};
  layers_.clear();
  memory_.focus_order_building.clear();
  access_nodes_.clear();
  access_parents_.clear();
  scroll_taken_ = false;
  {
    std::lock_guard lock(repaint_mutex_);
    repaint_now_ = false;
    repaint_deadline_ = kInfinity;
  }
}

FullOutput Context::end_frame() {
  in_frame_ = false;
  // Keyboard navigation: Tab and Shift+Tab move through the focusable
  // widgets in the order they were made this frame.
  auto& order = memory_.focus_order_building;
  if (memory_.focus_move != 0 && !order.empty()) {
    auto it = memory_.focus_id ? std::find(order.begin(), order.end(), *memory_.focus_id) : order.end();
    long n = static_cast<long>(order.size());
    long i;
    if (it == order.end())
      i = memory_.focus_move > 0 ? 0 : n - 1;
    else
      i = ((it - order.begin()) + memory_.focus_move + n) % n;
    memory_.focus_id = order[static_cast<size_t>(i)];
    request_repaint();
  }
  memory_.focus_move = 0;
  if (memory_.focus_id && std::find(order.begin(), order.end(), *memory_.focus_id) == order.end() &&
      std::none_of(widgets_.begin(), widgets_.end(), [&](const WidgetRec& w) { return w.id == *memory_.focus_id; }))
    memory_.focus_id.reset();  // the focused widget is gone
  memory_.focus_order = order;
  if (memory_.focus_id != focus_before_frame_) memory_.focus_locked = false;

  FullOutput out;
  out.platform = std::move(output_);
  out.pixels_per_point = input_.pixels_per_point;
  std::vector<std::pair<int, const LayerId*>> ranked;
  for (const auto& [layer, shapes] : layers_) ranked.push_back({layer_rank(layer), &layer});
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t total = 0;
  for (const auto& [layer, shapes] : layers_) total += shapes.size();
  out.shapes.reserve(total);
  for (const auto& [rank, layer] : ranked)
    for (auto& s : layers_[*layer]) out.shapes.push_back(std::move(s));

  auto tree = std::make_shared<AccessTree>();
  tree->nodes = std::move(access_nodes_);
  tree->focus = memory_.focus_id;
  last_tree_ = tree;
  out.accessibility = tree;

  fonts_->end_frame();
  {
    std::lock_guard lock(repaint_mutex_);
    if (repaint_now_)
      out.repaint_after = 0;
    else if (std::isfinite(repaint_deadline_))
      out.repaint_after = std::max(0.0, repaint_deadline_ - (now_seconds() - start_clock_));
  }
  return out;
}

int Context::layer_rank(const LayerId& l) const {
  int base = static_cast<int>(l.order) * 100000;
  auto it = std::find(memory_.area_order.begin(), memory_.area_order.end(), l.id);
  return base + (it == memory_.area_order.end() ? 0 : static_cast<int>(it - memory_.area_order.begin()) + 1);
}

void Context::request_repaint() {
  repaint_now_ = true;
  std::function<void(double)> cb;
  {
    std::lock_guard lock(repaint_mutex_);
    cb = repaint_cb_;
  }
  if (cb) cb(0);
}

void Context::request_repaint_after(double seconds) {
  if (!(seconds >= 0)) seconds = 0;
  std::function<void(double)> cb;
  {
    std::lock_guard lock(repaint_mutex_);
    repaint_deadline_ = std::min(repaint_deadline_, now_seconds() - start_clock_ + seconds);
    cb = repaint_cb_;
  }
  if (cb) cb(seconds);
}

void Context::set_request_repaint_callback(std::function<void(double)> cb) {
  std::lock_guard lock(repaint_mutex_);
  repaint_cb_ = std::move(cb);
}

namespace {
struct Anim {
  float from = 0, to = 0;
  double start = 0;
  float duration = 0;
  float value_at(double t) const {
    if (duration <= 0 || t >= start + duration) return to;
    return lerp(from, to, static_cast<float>((t - start) / duration));
  }
};
}  // namespace

float Context::animate_value(Id id, float target, std::optional<float> seconds) {
  float dur = seconds.value_or(style().animation_time);
  double t = input_.time;
  auto& a = memory_.data.get_temp_mut_or_insert_with<Anim>(id, [&] { return Anim{target, target, t, 0}; });
  if (a.to != target) {
    float current = a.value_at(t);
    a = Anim{current, target, t, dur};
  }
  float v = a.value_at(t);
  if (v != target) request_repaint();
  return v;
}

float Context::animate_bool(Id id, bool value, std::optional<float> seconds) {
  return animate_value(id.with("animate_bool"), value ? 1.0f : 0.0f, seconds);
}

namespace {
std::optional<QImage> to_qimage(const ColorImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.width > Context::kMaxTextureSide ||
      image.height > Context::kMaxTextureSide ||
      image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    return std::nullopt;
  QImage img(image.rgba.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888);
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
}  // namespace

bool Context::replace_texture(TextureHandle& handle, const ColorImage& image) {
  auto img = to_qimage(image);
  if (!img || !handle.valid()) return false;
  std::lock_guard lock(textures_->mutex);
  auto it = textures_->images.find(handle.id().value);
  if (it == textures_->images.end()) return false;
  it->second = std::move(*img);
  handle.size_ = {static_cast<float>(image.width), static_cast<float>(image.height)};
  return true;
}

TextureHandle Context::load_texture(const std::string&, const ColorImage& image) {
  TextureHandle h;
  auto converted = to_qimage(image);
  if (!converted) return h;
  QImage copy = std::move(*converted);
  std::shared_ptr<Textures> store = textures_;
  uint64_t id;
  {
    std::lock_guard lock(store->mutex);
    id = store->next++;
    store->images.emplace(id, std::move(copy));
  }
  h.id_ = TextureId{id};
  h.size_ = {static_cast<float>(image.width), static_cast<float>(image.height)};
  std::weak_ptr<Textures> weak = store;
  h.keep_ = std::shared_ptr<void>(nullptr, [weak, id](void*) {
    if (auto s = weak.lock()) {
      std::lock_guard lock(s->mutex);
      s->images.erase(id);
    }
  });
  return h;
}

QImage Context::texture(TextureId id) const {
  std::lock_guard lock(textures_->mutex);
  auto it = textures_->images.find(id.value);
  return it == textures_->images.end() ? QImage() : it->second;
}

void Context::add_shape(LayerId layer, Rect clip, Shape shape) { layers_[layer].push_back({clip, std::move(shape)}); }

size_t Context::reserve_shape(LayerId layer, Rect clip) {
  auto& v = layers_[layer];
  v.push_back({clip, shape::Path{}});
  return v.size() - 1;
}

void Context::set_shape(LayerId layer, size_t index, Shape shape) {
  auto& v = layers_[layer];
  if (index < v.size()) v[index].shape = std::move(shape);
}

void Context::register_area(LayerId layer, Rect rect) {
  auto [it, inserted] = area_rects_.try_emplace(layer, rect);
  if (!inserted) it->second = it->second.union_(rect);
  if (layer.order != Order::Background &&
      std::find(memory_.area_order.begin(), memory_.area_order.end(), layer.id) == memory_.area_order.end())
    memory_.area_order.push_back(layer.id);
}

void Context::move_to_top(LayerId layer) {
  std::erase(memory_.area_order, layer.id);
  memory_.area_order.push_back(layer.id);
}

std::optional<LayerId> Context::layer_at(Pos2 pos) const {
  std::optional<LayerId> best;
  int best_rank = -1;
  for (const auto& [layer, rect] : prev_area_rects_) {
    if (!rect.contains(pos)) continue;
    int r = layer_rank(layer);
    if (r > best_rank) {
      best_rank = r;
      best = layer;
    }
  }
  return best;
}

Rect Context::area_rect_last_frame(Id area) const {
  for (const auto& [layer, rect] : prev_area_rects_)
    if (layer.id == area) return rect;
  return Rect::nothing();
}

bool Context::is_pointer_over_area() const {
  auto p = input_.pointer.latest_pos;
  if (!p) return false;
  auto l = layer_at(*p);
  return l && l->order != Order::Background;
}

std::optional<Id> Context::hit_at(Pos2 pos) const {
  auto top = layer_at(pos);
  std::optional<Id> hit;
  for (const auto& w : prev_widgets_) {
    if (!w.sense.interactive() || !w.rect.contains(pos)) continue;
    if (top && !(w.layer == *top)) continue;
    hit = w.id;  // the last one made is on top
  }
  return hit;
}

bool Context::is_being_pressed_or_dragged(Id id) const { return memory_.pressed_id == id || memory_.dragged_id == id; }

Response Context::interact(LayerId layer, Rect clip, Rect rect, Id id, Sense sense, bool enabled) {
  Response r;
  r.ctx = this;
  r.layer = layer;
  r.id = id;
  r.rect = rect;
  r.sense = sense;
  r.enabled = enabled;
  Rect interact_rect = rect.intersect(clip);
  if (enabled && (sense.interactive() || sense.focusable)) {
    widgets_.push_back({id, layer, interact_rect, sense});
    if (sense.focusable) memory_.focus_order_building.push_back(id);
  } else if (!enabled) {
    widgets_.push_back({id, layer, interact_rect, Sense::hover()});
  }
  auto pos = input_.pointer.latest_pos;
  bool over_layer = true;
  if (pos) {
    auto top = layer_at(*pos);
    over_layer = !top || *top == layer;
  }
  r.contains_pointer_ = pos && interact_rect.contains(*pos) && over_layer;
  bool someone_else_busy = memory_.dragged_id && *memory_.dragged_id != id;
  if (r.contains_pointer_ && !someone_else_busy) {
    if (!sense.interactive())
      r.hovered_ = true;
    else
      r.hovered_ = !hovered_hit_ || *hovered_hit_ == id ||
                   std::none_of(prev_widgets_.begin(), prev_widgets_.end(),
                                [&](const WidgetRec& w) { return w.id == *hovered_hit_; });
  }
  if (!enabled) {
    r.is_pressed_ = false;
    return r;
  }
  r.is_pressed_ = memory_.pressed_id == id && input_.pointer.any_down();
  if (r.is_pressed_ && !input_.pointer.moved_beyond_click && long_touch_fired_ != id) {
    double held = input_.time - input_.pointer.press_start_time;
    if (held >= kLongTouchSeconds) {
      r.long_touched_ = true;
      long_touch_fired_ = id;
    } else {
      request_repaint_after(kLongTouchSeconds - held);
    }
  }
  for (int b = 0; b < kNumPointerButtons; ++b)
    r.clicked_[b] = sense.clicks && std::find(clicked_[b].begin(), clicked_[b].end(), id) != clicked_[b].end();
  r.double_clicked_ =
      sense.clicks && std::find(double_clicked_.begin(), double_clicked_.end(), id) != double_clicked_.end();
  r.dragged_ = sense.drags && memory_.dragged_id == id;
  r.drag_started_ = r.dragged_ && input_.pointer.moved_beyond_click &&
                    memory_.data.get_temp<bool>(id.with("drag_was")).value_or(false) == false;
  if (sense.drags) memory_.data.insert_temp(id.with("drag_was"), r.dragged_);
  r.drag_stopped_ = drag_stopped_ == id;
  bool focused = memory_.focus_id == id;
  r.gained_focus_ = focused && focus_before_frame_ != id;
  r.lost_focus_ = !focused && focus_before_frame_ == id;
  if (focused && sense.clicks && !sense.drags) {
    // Keyboard activation of buttons and toggles.
    if (input_.consume_key({}, Key::Space) || input_.consume_key({}, Key::Enter)) r.keyboard_activated_ = true;
  }
  return r;
}

Vec2 Context::take_scroll_delta(Rect area_rect) {
  auto pos = input_.pointer.latest_pos;
  if (scroll_taken_ || !pos || !area_rect.contains(*pos)) return {};
  Vec2 d = input_.smooth_scroll_delta;
  if (d.x == 0 && d.y == 0) return {};
  scroll_taken_ = true;
  return d;
}

void Context::accessibility_node(AccessNode node) {
  if (node.parent.is_null() && !access_parents_.empty() && access_parents_.back() != node.id)
    node.parent = access_parents_.back();
  node.focused = memory_.focus_id == node.id;
  access_nodes_.push_back(std::move(node));
}

// ----- Response

bool Response::clicked_elsewhere() const {
  const auto& p = ctx->input().pointer;
  return p.any_released() && p.latest_pos && !rect.contains(*p.latest_pos);
}
Vec2 Response::drag_delta() const { return dragged_ ? ctx->input().pointer.delta : Vec2{}; }
std::optional<Pos2> Response::interact_pointer_pos() const {
  return (is_pressed_ || dragged_ || clicked()) ? ctx->input().pointer.latest_pos : std::nullopt;
}
std::optional<Pos2> Response::hover_pos() const { return hovered_ ? ctx->input().pointer.latest_pos : std::nullopt; }
bool Response::has_focus() const { return ctx->memory().has_focus(id); }
void Response::request_focus() const { ctx->memory().request_focus(id); }
void Response::surrender_focus() const { ctx->memory().surrender_focus(id); }

Response& Response::on_hover_cursor(CursorIcon icon) {
  if (hovered_) ctx->set_cursor_icon(icon);
  return *this;
}

void Response::widget_info(AccessNode node) const {
  node.id = id;
  if (enabled && sense.clicks &&
      std::find(node.actions.begin(), node.actions.end(), AccessAction::Click) == node.actions.end())
    node.actions.push_back(AccessAction::Click);
  if (enabled && sense.focusable &&
      std::find(node.actions.begin(), node.actions.end(), AccessAction::Focus) == node.actions.end())
    node.actions.push_back(AccessAction::Focus);
  node.bounds = rect;
  node.disabled = !enabled;
  ctx->accessibility_node(std::move(node));
}

Response Response::union_(const Response& o) const {
  Response r = *this;
  r.rect = rect.union_(o.rect);
  r.contains_pointer_ |= o.contains_pointer_;
  r.hovered_ |= o.hovered_;
  r.is_pressed_ |= o.is_pressed_;
  for (int b = 0; b < kNumPointerButtons; ++b) r.clicked_[b] |= o.clicked_[b];
  r.double_clicked_ |= o.double_clicked_;
  r.dragged_ |= o.dragged_;
  r.drag_started_ |= o.drag_started_;
  r.drag_stopped_ |= o.drag_stopped_;
  r.changed_ |= o.changed_;
  r.keyboard_activated_ |= o.keyboard_activated_;
  return r;
}

// ----- Painter

void Painter::add(Shape shape) const {
  if (invisible_) return;
  if (opacity_ < 1) {
    std::visit(
        [&](auto& s) {
          using T = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<T, shape::Text>) {
            s.opacity *= opacity_;
          } else if constexpr (std::is_same_v<T, shape::Image>) {
            s.tint = s.tint.gamma_multiply(opacity_);
          } else if constexpr (std::is_same_v<T, shape::LineSegment>) {
            s.stroke.color = s.stroke.color.gamma_multiply(opacity_);
          } else {
            s.fill = s.fill.gamma_multiply(opacity_);
            s.stroke.color = s.stroke.color.gamma_multiply(opacity_);
          }
        },
        shape);
  }
  ctx_->add_shape(layer_, clip_, std::move(shape));
}

void Painter::rect_filled(Rect r, float rounding, Color32 fill) const {
  add(shape::RectShape{r, rounding, fill, {}, {}});
}
void Painter::rect_stroke(Rect r, float rounding, Stroke stroke) const {
  add(shape::RectShape{r, rounding, {}, stroke, {}});
}
void Painter::rect(Rect r, float rounding, Color32 fill, Stroke stroke) const {
  add(shape::RectShape{r, rounding, fill, stroke, {}});
}
void Painter::line_segment(Pos2 a, Pos2 b, Stroke stroke) const { add(shape::LineSegment{a, b, stroke}); }
void Painter::circle(Pos2 c, float radius, Color32 fill, Stroke stroke) const {
  add(shape::Circle{c, radius, fill, stroke});
}
void Painter::polygon(std::vector<Pos2> pts, Color32 fill, Stroke stroke) const {
  add(shape::Path{std::move(pts), true, fill, stroke});
}
void Painter::image(TextureId tex, Rect r, Rect uv, Color32 tint) const { add(shape::Image{r, tex, uv, tint}); }

GalleyRef Context::layout_interface_text(std::string text, const FontId& font, std::optional<Color32> color,
                                         float wrap_width) {
  LayoutJob j = LayoutJob::simple(std::move(text), font, color, wrap_width);
  j.display_order = style().text_display_order;
  return fonts_->layout_job(std::move(j));
}

GalleyRef Painter::layout(std::string text, const FontId& font, Color32 color, float wrap_width) const {
  return ctx_->layout_interface_text(std::move(text), font, color, wrap_width);
}
GalleyRef Painter::layout_no_wrap(std::string text, const FontId& font) const {
  return ctx_->layout_interface_text(std::move(text), font);
}

Rect Painter::text(Pos2 pos, Align2 anchor, const std::string& text, const FontId& font, Color32 color) const {
  GalleyRef g = ctx_->layout_interface_text(text, font);
  Rect r = anchor.anchor_size(pos, g->size());
  galley(r.min, g, color);
  return r;
}

void Painter::galley(Pos2 pos, const GalleyRef& g, Color32 color) const {
  if (!g || g->is_empty()) return;
  add(shape::Text{pos, g, color, std::nullopt, {}, 1});
}

}  // namespace folimo::toolkit
