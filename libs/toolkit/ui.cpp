#include "toolkit/ui.h"

#include <cmath>

namespace folimo::toolkit {

Ui::Ui(Context& ctx, LayerId layer, Id id, Rect max_rect, Rect clip_rect, Layout layout)
    : ctx_(&ctx), id_(id), painter_(ctx, layer, clip_rect), layout_(layout), max_rect_(max_rect) {
  cursor_ = max_rect;
  row_bottom_ = max_rect.min.y;
  min_rect_ = Rect::nothing();
}

Style& Ui::style_mut() {
  if (!style_ || style_.use_count() > 1) style_ = std::make_shared<Style>(style());
  return *style_;
}

Direction Ui::direction() const {
  if (!layout_.mirror_in_rtl || !style().right_to_left) return layout_.main_dir;
  if (layout_.main_dir == Direction::LeftToRight) return Direction::RightToLeft;
  if (layout_.main_dir == Direction::RightToLeft) return Direction::LeftToRight;
  return layout_.main_dir;
}

Align Ui::cross_align() const {
  Align a = layout_.cross_align;
  if (layout_.is_horizontal() || !layout_.mirror_in_rtl || !style().right_to_left) return a;
  return a == Align::Min ? Align::Max : a == Align::Max ? Align::Min : a;
}

bool Ui::reads_rtl() const {
  if (layout_.is_horizontal()) return direction() == Direction::RightToLeft;
  return style().right_to_left;
}

Rect Ui::available_rect() const {
  if (grid_) return Rect::from_min_max({max_rect_.min.x, cursor_.min.y}, max_rect_.max);
  switch (direction()) {
    case Direction::TopDown:
      return Rect::from_min_max({max_rect_.min.x, cursor_.min.y}, max_rect_.max);
    case Direction::BottomUp:
      return Rect::from_min_max(max_rect_.min, {max_rect_.max.x, cursor_.max.y});
    case Direction::LeftToRight:
      return Rect::from_min_max({cursor_.min.x, cursor_.min.y}, max_rect_.max);
    case Direction::RightToLeft:
      return Rect::from_min_max({max_rect_.min.x, cursor_.min.y}, {cursor_.max.x, max_rect_.max.y});
  }
  return max_rect_;
}

Vec2 Ui::available_size() const { return available_rect().size().max({0, 0}); }

void Ui::set_min_width(float w) {
  float x0 = reads_rtl() ? max_rect_.max.x - w : max_rect_.min.x;
  min_rect_ = min_rect_.union_(Rect::from_min_size({x0, max_rect_.min.y}, {w, 0}));
}
void Ui::set_min_height(float h) {
  min_rect_ = min_rect_.union_(
      Rect::from_min_size({min_rect_.is_positive() ? min_rect_.min.x : max_rect_.min.x, max_rect_.min.y}, {0, h}));
}
void Ui::set_max_width(float w) {
  if (reads_rtl())
    max_rect_.min.x = max_rect_.max.x - w;
  else
    max_rect_.max.x = max_rect_.min.x + w;
}

Rect Ui::place(Vec2 desired) {
  const Vec2 sp = spacing().item_spacing;
  desired = desired.max({0, 0});
  Rect r;
  if (grid_) {
    GridState& g = *grid_;
    float w = std::max(desired.x, g.min_col_width);
    if (g.col < g.prev_widths.size()) w = std::max(w, g.prev_widths[g.col]);
    float h = std::max(desired.y, g.row < g.prev_heights.size() ? g.prev_heights[g.row] : 0.0f);
    float x = g.rtl ? g.origin.max.x - g.x - w : g.origin.min.x + g.x;
    Rect cell = Rect::from_min_size({x, g.origin.min.y + g.y}, {w, h});
    Align2 al{g.rtl ? Align::Max : Align::Min, Align::Center};
    r = al.align_size_within_rect(desired, cell);
    if (g.widths.size() <= g.col) g.widths.resize(g.col + 1, 0);
    g.widths[g.col] = std::max(g.widths[g.col], std::max(desired.x, g.min_col_width));
    g.row_height = std::max(g.row_height, desired.y);
    g.x += w + g.spacing.x;
    ++g.col;
    min_rect_ = min_rect_.union_(cell);
    return r;
  }
  switch (direction()) {
    case Direction::TopDown:
    case Direction::BottomUp: {
      float w = layout_.cross_justify ? std::max(desired.x, max_rect_.width()) : desired.x;
      float y = direction() == Direction::TopDown ? cursor_.min.y : cursor_.max.y - desired.y;
      Rect frame = Rect::from_min_max({max_rect_.min.x, y}, {max_rect_.max.x, y + desired.y});
      r = Align2{cross_align(), Align::Min}.align_size_within_rect({w, desired.y}, frame);
      if (direction() == Direction::TopDown)
        cursor_.min.y = r.max.y + sp.y;
      else
        cursor_.max.y = r.min.y - sp.y;
      break;
    }
    case Direction::LeftToRight:
    case Direction::RightToLeft: {
      bool ltr = direction() == Direction::LeftToRight;
      bool row_has_items = ltr ? cursor_.min.x > max_rect_.min.x : cursor_.max.x < max_rect_.max.x;
      bool overflow = ltr ? cursor_.min.x + desired.x > max_rect_.max.x : cursor_.max.x - desired.x < max_rect_.min.x;
      if (layout_.main_wrap && row_has_items && overflow) {
        cursor_.min.y = row_bottom_ + sp.y;
        cursor_.min.x = max_rect_.min.x;
        cursor_.max.x = max_rect_.max.x;
      }
      float cell_h = std::max(desired.y, spacing().interact_size.y);
      float x = ltr ? cursor_.min.x : cursor_.max.x - desired.x;
      Rect frame = Rect::from_min_size({x, cursor_.min.y}, {desired.x, cell_h});
      r = Align2{Align::Min, layout_.cross_align}.align_size_within_rect(desired, frame);
      if (ltr)
        cursor_.min.x = r.max.x + sp.x;
      else
        cursor_.max.x = r.min.x - sp.x;
      row_bottom_ = std::max(row_bottom_, frame.max.y);
      break;
    }
  }
  min_rect_ = min_rect_.union_(r);
  return r;
}

void Ui::advance_cursor_after_rect(Rect r) {
  const Vec2 sp = spacing().item_spacing;
  min_rect_ = min_rect_.union_(r);
  switch (direction()) {
    case Direction::TopDown:
      cursor_.min.y = std::max(cursor_.min.y, r.max.y + sp.y);
      break;
    case Direction::BottomUp:
      cursor_.max.y = std::min(cursor_.max.y, r.min.y - sp.y);
      break;
    case Direction::LeftToRight:
      cursor_.min.x = std::max(cursor_.min.x, r.max.x + sp.x);
      row_bottom_ = std::max(row_bottom_, r.max.y);
      break;
    case Direction::RightToLeft:
      cursor_.max.x = std::min(cursor_.max.x, r.min.x - sp.x);
      row_bottom_ = std::max(row_bottom_, r.max.y);
      break;
  }
}

void Ui::end_row() {
  if (grid_) {
    GridState& g = *grid_;
    if (g.heights.size() <= g.row) g.heights.resize(g.row + 1, 0);
    g.heights[g.row] = g.row_height;
    float h = std::max(g.row_height, g.row < g.prev_heights.size() ? g.prev_heights[g.row] : 0.0f);
    g.y += h + g.spacing.y;
    g.x = 0;
    g.col = 0;
    ++g.row;
    g.row_height = 0;
    return;
  }
  if (layout_.is_horizontal()) {
    cursor_.min.y = row_bottom_ + spacing().item_spacing.y;
    cursor_.min.x = max_rect_.min.x;
    cursor_.max.x = max_rect_.max.x;
  }
}

Rect Ui::allocate_space(Vec2 desired) { return place(desired); }

Response Ui::interact(Rect rect, Id id, Sense sense) {
  if (sizing_pass_) {
    Response r;
    r.ctx = ctx_;
    r.layer = painter_.layer();
    r.id = id;
    r.rect = rect;
    r.sense = sense;
    return r;
  }
  return ctx_->interact(painter_.layer(), clip_rect(), rect, id, sense, enabled_);
}

Response Ui::allocate_response(Vec2 desired, Sense sense) {
  Rect r = place(desired);
  return interact(r, id_.with(++auto_id_), sense);
}

std::pair<Rect, Response> Ui::allocate_exact_size(Vec2 desired, Sense sense) {
  Response r = allocate_response(desired, sense);
  return {r.rect, r};
}

Response Ui::allocate_rect(Rect rect, Sense sense) {
  advance_cursor_after_rect(rect);
  return interact(rect, id_.with(++auto_id_), sense);
}

void Ui::add_space(float amount) {
  switch (direction()) {
    case Direction::TopDown:
      cursor_.min.y += amount;
      break;
    case Direction::BottomUp:
      cursor_.max.y -= amount;
      break;
    case Direction::LeftToRight:
      cursor_.min.x += amount;
      break;
    case Direction::RightToLeft:
      cursor_.max.x -= amount;
      break;
  }
}

Ui Ui::child_ui(Rect max_rect, Layout layout) {
  Ui child(*ctx_, painter_.layer(), id_.with(++auto_id_), max_rect, painter_.clip_rect(), layout);
  child.painter_ = painter_;
  child.style_ = style_;
  child.enabled_ = enabled_;
  child.sizing_pass_ = sizing_pass_;
  child.menu_id_ = menu_id_;
  return child;
}

Response Ui::add_child(Ui& child) {
  Rect used = child.min_rect_;
  if (!(used.min.x <= used.max.x && used.min.y <= used.max.y)) used = Rect::from_min_size(child.max_rect_.min, {0, 0});
  advance_cursor_after_rect(used);
  return interact(used, child.id_, Sense::hover());
}

Response Ui::with_layout(Layout layout, const std::function<void(Ui&)>& add) {
  Rect avail = available_rect();
  Ui child = child_ui(avail, layout);
  add(child);
  return add_child(child);
}

Response Ui::scope(const std::function<void(Ui&)>& add) { return with_layout(layout_, add); }
Response Ui::horizontal(const std::function<void(Ui&)>& add) { return with_layout(Layout::left_to_right(), add); }
Response Ui::horizontal_wrapped(const std::function<void(Ui&)>& add) {
  return with_layout(Layout::left_to_right().with_main_wrap(true), add);
}
Response Ui::vertical(const std::function<void(Ui&)>& add) { return with_layout(Layout::top_down(), add); }

Response Ui::push_id(std::string_view source, const std::function<void(Ui&)>& add) {
  Ui child = child_ui(available_rect(), layout_);
  child.id_ = id_.with(source);
  add(child);
  return add_child(child);
}

Response Ui::indent(std::string_view source, const std::function<void(Ui&)>& add) {
  Rect avail = available_rect();
  float ind = spacing().indent;
  if (reads_rtl())
    avail.max.x -= ind;
  else
    avail.min.x += ind;
  Ui child = child_ui(avail, layout_);
  child.id_ = id_.with(source);
  add(child);
  return add_child(child);
}

Vec2 Ui::measure(const std::function<void(Ui&)>& add) {
  Ui child(*ctx_, painter_.layer(), id_.with(auto_id_ + 1), available_rect(), painter_.clip_rect(), layout_);
  child.style_ = style_;
  child.set_sizing_pass();
  add(child);
  Rect r = child.min_rect_;
  return r.min.x <= r.max.x ? r.size() : Vec2{};
}

}  // namespace folimo::toolkit
