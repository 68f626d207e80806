#include "layout/wrap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace folimo::layout {

namespace {

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }

bool drawn(const std::optional<doc::Border>& b) { return b && b->visible(); }

constexpr float kMaxDist = 1584;
constexpr float kShadingPad = 4;
constexpr size_t kMaxTableMoves = 64;

float dist_of(float d) { return std::isfinite(d) ? std::clamp(d, 0.0f, kMaxDist) : 0.0f; }

}  // namespace

void push_para(std::vector<Placed>& out, doc::StoryRef story, const doc::Path& path,
               const std::shared_ptr<const para::ParaLayout>& layout, float x, float y, float width, size_t l0,
               size_t l1, const BorderJoin& join) {
  if (!layout) return;
  const auto& lines = layout->lines;
  if (l0 >= lines.size() || l1 == 0 || l1 > lines.size()) return;
  const doc::ResolvedPara& rp = layout->rp;
  float start = std::min(rp.indentLeft, rp.indentLeft + rp.indentFirst);
  float left = rp.bidi ? x + rp.indentRight : x + start;
  float right = rp.bidi ? x + width - start : x + width - rp.indentRight;
  float h = lines[l1 - 1].top + lines[l1 - 1].height - lines[l0].top;
  const std::optional<doc::Borders>& b = rp.borders;
  if (rp.shading) {
    float pad = !b ? 0.0f : b->left ? b->left->space : kShadingPad;
    Rect r{fin(left - pad), fin(y), fin(std::max(0.0f, right - left + 2 * pad)), fin(std::max(0.0f, h))};
    out.push_back(Placed{Fill{r, *rp.shading}});
  }
  out.push_back(Placed{Lines{story, path, layout, l0, l1, x, y, doc::TextDirection::horizontal}});
  if (!b) return;
  const bool first = l0 == 0, last = l1 == lines.size();
  const bool joined_above = first && join.prev, joined_below = last && join.next;
  float bl = left - (drawn(b->left) ? b->left->space : 0.0f);
  float br = right + (drawn(b->right) ? b->right->space : 0.0f);
  float top = joined_above ? y - dist_of(join.above) : y - (drawn(b->top) ? b->top->space : 0.0f);
  float bottom = joined_below ? y + h : y + h + (drawn(b->bottom) ? b->bottom->space : 0.0f);
  if (first && !join.prev && drawn(b->top)) out.push_back(Placed{Rule{bl, top, br, top, *b->top}});
  if (joined_above && drawn(b->between)) {
    float by = y - b->between->space;
    out.push_back(Placed{Rule{bl, by, br, by, *b->between}});
  }
  if (last && !join.next && drawn(b->bottom)) out.push_back(Placed{Rule{bl, bottom, br, bottom, *b->bottom}});
  if (drawn(b->left)) out.push_back(Placed{Rule{bl, top, bl, bottom, *b->left}});
  if (drawn(b->right)) out.push_back(Placed{Rule{br, top, br, bottom, *b->right}});
}

bool same_border_box(const doc::ResolvedPara& a, const doc::ResolvedPara& b) {
  return a.borders && b.borders && a.borders->any_visible() && *a.borders == *b.borders &&
         a.indentLeft == b.indentLeft && a.indentRight == b.indentRight && a.bidi == b.bidi;
}

std::pair<float, float> border_room(const doc::ResolvedPara& rp, const BorderJoin& join) {
  if (!rp.borders) return {0, 0};
  const doc::Borders& b = *rp.borders;
  auto room = [](const std::optional<doc::Border>& s) {
    return drawn(s) ? dist_of(s->space) + dist_of(s->width) : 0.0f;
  };
  return {join.prev ? room(b.between) : room(b.top), join.next ? 0.0f : room(b.bottom)};
}

std::optional<PageExclusion> wrap_area(const Rect& r, const doc::Float& f,
                                       const std::optional<contour::UnitOutline>& outline) {
  using doc::Wrap;
  if (f.wrap == Wrap::inline_ || f.wrap == Wrap::behindText || f.wrap == Wrap::inFrontOfText) return std::nullopt;
  if ((f.wrap == Wrap::tight || f.wrap == Wrap::through) && outline && *outline) {
    if (auto area = contour::contour_area(r.x, r.y, r.w, r.h, f, **outline)) {
      auto& [origin, size, c] = *area;
      PageExclusion e;
      e.rect = Rect{fin(origin.first), fin(origin.second), std::max(fin(size.first), 0.0f),
                    std::max(fin(size.second), 0.0f)};
      e.contour = std::make_shared<const contour::Contour>(std::move(c));
      e.side = f.wrapText;
      return e;
    }
  }
  float deg = std::isfinite(f.rot) ? std::fmod(f.rot, 360.0f) : 0.0f;
  float rad = deg * std::numbers::pi_v<float> / 180.0f;
  float c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
  float w = r.w * c + r.h * s, h = r.w * s + r.h * c;
  float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  float dl = dist_of(f.dist), dt = dist_of(f.distTop), db = dist_of(f.distBottom);
  PageExclusion e;
  e.rect = Rect{fin(cx - w / 2 - dl), fin(cy - h / 2 - dt), std::max(fin(w + 2 * dl), 0.0f),
                std::max(fin(h + dt + db), 0.0f)};
  e.top_bottom = f.wrap == Wrap::topAndBottom;
  e.side = f.wrapText;
  return e;
}

Rect clear_of_float_tables(Rect r, const doc::TableFloat& f, const std::vector<Rect>& tables, float shift, float left) {
  if (tables.empty() || f.overlap) return r;
  float dl = dist_of(f.dist[0]), dt = dist_of(f.dist[1]), dr = dist_of(f.dist[2]), db = dist_of(f.dist[3]);
  float gw = std::max(0.0f, r.w + dl + dr), gh = std::max(0.0f, r.h + dt + db);
  const float x0 = r.x;
  bool adjust_x =
      shift == 0 && !f.hAlign && f.x >= 0 && (f.hRel == doc::Anchor::column || f.hRel == doc::Anchor::margin);
  for (size_t n = 0; n < kMaxTableMoves; ++n) {
    float gx = r.x - dl, gy = r.y - dt;
    bool hit = false;
    float lowest = 0;
    for (const Rect& t : tables) {
      if (gx < t.x + t.w && t.x < gx + gw && gy < t.y + t.h && t.y < gy + gh) {
        lowest = hit ? std::max(lowest, t.y + t.h) : t.y + t.h;
        hit = true;
      }
    }
    if (!hit) break;
    r.y = lowest + dt;
    if (adjust_x) r.x = std::max(x0, left + dl);
  }
  return r;
}

std::pair<float, float> v_span(const Placed& item) {
  if (auto tb = item.turned_bounds()) return {tb->y, tb->y + tb->h};
  return std::visit(
      [](const auto& it) -> std::pair<float, float> {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, Lines>) {
          if (!it.para || it.l0 >= it.para->lines.size() || it.l1 == 0 || it.l1 > it.para->lines.size())
            return {it.y, it.y};
          const auto& ls = it.para->lines;
          return {it.y, it.y + (ls[it.l1 - 1].top + ls[it.l1 - 1].height - ls[it.l0].top)};
        } else if constexpr (std::is_same_v<T, Rule>) {
          return {std::min(it.y0, it.y1), std::max(it.y0, it.y1)};
        } else {
          return {it.rect.y, it.rect.y + it.rect.h};
        }
      },
      item.v);
}

std::vector<para::Exclusion> rel_exclusions(const std::vector<PageExclusion>& page, float ox, float oy) {
  std::vector<para::Exclusion> out;
  for (const auto& e : page) {
    para::Exclusion x;
    x.left = e.rect.x - ox;
    x.right = e.rect.x + e.rect.w - ox;
    x.top = e.rect.y - oy;
    x.bottom = e.rect.y + e.rect.h - oy;
    if (!(x.bottom > 0)) continue;
    x.top_bottom = e.top_bottom;
    x.contour = e.contour;
    x.side = e.side;
    out.push_back(std::move(x));
  }
  return out;
}

std::vector<para::Exclusion> continued_exclusions(const std::vector<para::Exclusion>& old,
                                                  const std::vector<para::Exclusion>& fresh, float split, float width) {
  std::vector<para::Exclusion> out;
  for (const auto& e : old) {
    if (!(e.top < split)) continue;
    para::Exclusion x = e;
    x.bottom = std::min(x.bottom, split);
    out.push_back(std::move(x));
  }
  for (const auto& e : fresh) {
    if (!(e.bottom > split) || !(e.left < 2 * width) || !(e.right > -width)) continue;
    para::Exclusion x = e;
    if (!x.contour) x.top = std::max(x.top, split);
    out.push_back(std::move(x));
  }
  return out;
}

}  // namespace folimo::layout
