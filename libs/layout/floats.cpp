#include "layout/floats.h"

#include <algorithm>
#include <cmath>

#include "layout/builder.h"
#include "layout/model.h"
#include "layout/wrap.h"

namespace folimo::layout {

namespace {

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }
constexpr float kMaxOffset = 31680;
constexpr float kMinSize = 1, kMaxSize = 4000;

float offset(float v) { return std::isfinite(v) ? std::clamp(v, -kMaxOffset, kMaxOffset) : 0.0f; }
float size_of(float v) { return std::isfinite(v) ? std::clamp(v, kMinSize, kMaxSize) : kMinSize; }

}  // namespace

void Placed::translate(float dx, float dy) {
  std::visit(
      [&](auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, Lines>) {
          item.x += dx;
          item.y += dy;
        } else if constexpr (std::is_same_v<T, Rule>) {
          item.x0 += dx;
          item.x1 += dx;
          item.y0 += dy;
          item.y1 += dy;
        } else {
          item.rect.x += dx;
          item.rect.y += dy;
          if constexpr (std::is_same_v<T, Clip>) {
            for (auto& child : item.items) child.translate(dx, dy);
          } else if constexpr (std::is_same_v<T, Object>) {
            item.origin.x += dx;
            item.origin.y += dy;
          }
        }
      },
      v);
}

void Placed::turn(doc::TextDirection dir, float ox, float oy) {
  if (dir == doc::TextDirection::horizontal) {
    translate(ox, oy);
    return;
  }
  const bool down = dir == doc::TextDirection::down;
  auto point = [&](float& x, float& y) {
    float px = x, py = y;
    x = fin(down ? ox - py : ox + py);
    y = fin(down ? oy + px : oy - px);
  };
  auto box = [&](Rect& r) {
    float nx = down ? ox - r.y - r.h : ox + r.y;
    float ny = down ? oy + r.x : oy - r.x - r.w;
    r = Rect{fin(nx), fin(ny), std::max(fin(r.h), 0.0f), std::max(fin(r.w), 0.0f)};
  };
  std::visit(
      [&](auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, Lines>) {
          point(item.x, item.y);
          if (item.turn == doc::TextDirection::horizontal) item.turn = dir;
        } else if constexpr (std::is_same_v<T, Rule>) {
          point(item.x0, item.y0);
          point(item.x1, item.y1);
        } else {
          box(item.rect);
          if constexpr (std::is_same_v<T, Clip>) {
            for (auto& child : item.items) child.turn(dir, ox, oy);
          } else if constexpr (std::is_same_v<T, Object>) {
            point(item.origin.x, item.origin.y);
          }
        }
      },
      v);
}

std::optional<Rect> Placed::turned_bounds() const {
  const auto* l = std::get_if<Lines>(&v);
  if (!l || l->turn == doc::TextDirection::horizontal || !l->para) return std::nullopt;
  const auto& ls = l->para->lines;
  if (l->l0 >= l->l1 || l->l1 > ls.size()) return std::nullopt;
  float h = ls[l->l1 - 1].top + ls[l->l1 - 1].height - ls[l->l0].top;
  float w = 0;
  for (size_t i = l->l0; i < l->l1; ++i) w = std::max(w, ls[i].right);
  if (l->turn == doc::TextDirection::down) return Rect{fin(l->x - h), fin(l->y), fin(h), fin(w)};
  return Rect{fin(l->x), fin(l->y - w), fin(h), fin(w)};
}

// Until floats are placed, an object sits at its offsets from the default
// frames.
Rect float_rect(const FloatFrame&, const doc::Float& f, float x0, float fw, float y0, float w, float h) {
  (void)fw;
  return Rect{fin(x0 + offset(f.x)), fin(y0 + offset(f.y)), size_of(w), size_of(h)};
}

// Until floats are anchored, the paragraph is laid out around the
// exclusions already on the page (floating tables) and registers none.
Anchored anchor_floats(Ctx& ctx, PageBuilder& b, const doc::Paragraph& p, size_t keep,
                       std::optional<std::pair<std::string, doc::Level>> label, float y, float) {
  if (b.exclusions.size() > keep) b.exclusions.resize(keep);
  ctx.fields.page = b.page_number;
  Anchored out;
  out.exclusions = rel_exclusions(b.exclusions, b.column_left(), y);
  out.layout = ctx.para_labelled(p, nullptr, out.exclusions, std::move(label), b.column_width());
  return out;
}

// Objects are not placed yet.
ObjectItems place_objects(Ctx&, doc::StoryRef, const doc::Path&, float, float, const doc::Paragraph&,
                          const para::ParaLayout&, size_t, size_t, const AnchorFrame&,
                          const std::unordered_map<size_t, Rect>&, size_t) {
  return {};
}

std::vector<Placed> float_items(const doc::InlineObject&, Rect, const std::optional<ParentSpin>&, doc::StoryRef,
                                const doc::Path&, size_t) {
  return {};
}

float float_table_x(const PageBuilder& b, const doc::TableFloat& f, bool, float, float left_offset) {
  return b.column_left() + offset(f.x) - left_offset;
}

// Nothing is left out until hidden and deleted objects are resolved.
std::vector<bool> left_out_objects(const doc::Document&, const doc::Paragraph&, const table::CellText*, bool, bool) {
  return {};
}

std::vector<Placed> fit_box(std::vector<Placed> items, float) { return items; }

float frame_width(const doc::TextFrame& frame, const para::ParaLayout& layout) {
  float w = frame.w.value_or(0.0f);
  if (!frame.w) {
    for (const auto& l : layout.lines) w = std::max(w, l.right - l.left);
    w += std::max(layout.rp.indentLeft, 0.0f) + std::max(layout.rp.indentRight, 0.0f);
  }
  return std::isfinite(w) ? std::clamp(w, 1.0f, 1584.0f) : 1.0f;
}

float frame_height(const doc::TextFrame& frame, const para::ParaLayout& layout) {
  if (!frame.h) return layout.height;
  return frame.hExact ? *frame.h : std::max(*frame.h, layout.height);
}

doc::Float frame_placement(const doc::TextFrame& frame) {
  doc::Float f;
  f.wrap = doc::Wrap::square;
  f.x = frame.x;
  f.y = frame.y;
  f.dist = frame.hSpace;
  f.distTop = f.distBottom = frame.vSpace;
  return f;
}

}  // namespace folimo::layout
