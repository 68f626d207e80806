#include "layout/floats.h"

#include <algorithm>
#include <cmath>

#include "doc/resolve.h"
#include "layout/builder.h"
#include "layout/display/inline_rect.h"
#include "layout/model.h"
#include "layout/place_geom.h"
#include "layout/textbox.h"
#include "layout/wrap.h"

namespace folimo::layout {

namespace {

using place::fin;

constexpr float kFitSlack = 0.5f;

// The size of a drawn object; none for other kinds.
std::optional<std::pair<float, float>> object_size(const doc::InlineObject& o) {
  if (const auto* i = o.as<doc::obj::Image>()) return std::pair{i->w, i->h};
  if (const auto* g = o.as<doc::obj::Graphic>()) return std::pair{g->w, g->h};
  if (const auto* s = o.as<doc::obj::Shape>()) return std::pair{s->w, s->h};
  if (const auto* g = o.as<doc::obj::Group>()) return std::pair{g->w, g->h};
  return std::nullopt;
}

std::optional<place::Xform> xform_of(const std::optional<ParentSpin>& p) {
  if (!p) return std::nullopt;
  return place::Xform{p->spin.deg, p->spin.flip_h, p->spin.flip_v, p->centre.x, p->centre.y};
}

Rect rect_of(const std::array<float, 4>& r) { return Rect{r[0], r[1], r[2], r[3]}; }
std::array<float, 4> arr_of(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

Spin own_spin(const doc::Float& f) { return Spin{place::norm_deg(f.rot), f.flipH, f.flipV}; }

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

Rect float_rect(const FloatFrame& fr, const doc::Float& f, float x0, float fw, float y0, float w, float h) {
  static const doc::SectionProps kNoSection;
  const doc::SectionProps& s = fr.sect ? *fr.sect : kNoSection;
  const uint8_t mode = fr.sect ? fr.mode : FloatFrame::kNoPage;
  return rect_of(place::float_rect(s, fr.origin_x, fr.origin_y, fr.page, mode, f, x0, fw, y0, w, h));
}

Anchored anchor_floats(Ctx& ctx, PageBuilder& b, const doc::Paragraph& p, size_t keep,
                       std::optional<std::pair<std::string, doc::Level>> label, float y, float before) {
  if (b.exclusions.size() > keep) b.exclusions.resize(keep);
  ctx.fields.page = b.page_number;
  Anchored out;
  const float x0 = b.column_left(), fw = b.column_width();
  if (!b.endless && b.section) {
    const auto gone = left_out_objects(*ctx.doc, p, nullptr, ctx.opts().show_hidden, ctx.leave_out);
    const FloatFrame frame{b.section, 0, 0, b.page_number, uint8_t(ctx.mirror ? 1 : 0)};
    for (size_t k = 0; k < p.objects.size(); ++k) {
      const doc::InlineObject& obj = p.objects[k];
      const doc::Float* f = obj.float_of();
      auto size = object_size(obj);
      if (!f || !size || f->wrap == doc::Wrap::inline_ || f->hidden || (k < gone.size() && gone[k])) continue;
      Rect r = float_rect(frame, *f, x0, fw, y - before, size->first, size->second);
      out.rects[k] = r;
      std::optional<contour::UnitOutline> outline;
      if ((f->wrap == doc::Wrap::tight || f->wrap == doc::Wrap::through) && ctx.cache)
        outline = contour::wrap_outline(obj, *ctx.doc, ctx.cache->contours);
      if (auto area = wrap_area(r, *f, outline)) b.exclusions.push_back(std::move(*area));
    }
  }
  out.exclusions = rel_exclusions(b.exclusions, x0, y);
  out.layout = ctx.para_labelled(p, nullptr, out.exclusions, std::move(label), fw);
  return out;
}

namespace {

// The charts of an inline group: the line draws the group's other members.
void inline_group_charts(const doc::InlineObject& obj, const Rect& r, const std::optional<ParentSpin>& parent,
                         doc::StoryRef story, const doc::Path& path, size_t off, size_t depth,
                         std::vector<Placed>& out) {
  const doc::Float* f = obj.float_of();
  if (!f || depth >= doc::kMaxNesting) return;
  auto [deg, fh, fv] = place::compose_spin(xform_of(parent), *f);
  Rect own = rect_of(place::apply_xform(xform_of(parent), arr_of(r)));
  ParentSpin here{Spin{deg, fh, fv}, Point{own.x + own.w / 2, own.y + own.h / 2}};
  for (const auto& [cr, child] : obj.group_rects(own.x, own.y, own.w, own.h, true)) {
    const doc::Float* cf = child->float_of();
    if (cf && cf->hidden) continue;
    if (child->is<doc::obj::Graphic>()) {
      auto items = float_items(*child, rect_of(cr), here, story, path, off);
      std::move(items.begin(), items.end(), std::back_inserter(out));
    } else if (child->is<doc::obj::Group>()) {
      inline_group_charts(*child, rect_of(cr), here, story, path, off, depth + 1, out);
    }
  }
}

void member_items(const doc::InlineObject& obj, const Rect& r0, const std::optional<ParentSpin>& parent,
                  doc::StoryRef story, const doc::Path& path, size_t off, size_t depth, std::vector<Placed>& out) {
  const doc::Float* f = obj.float_of();
  if (!f) return;
  auto [deg, fh, fv] = place::compose_spin(xform_of(parent), *f);
  const Spin spin{deg, fh, fv};
  const Rect r = rect_of(place::apply_xform(xform_of(parent), arr_of(r0)));
  if (const auto* im = obj.as<doc::obj::Image>()) {
    out.push_back(Placed{Image{r, im->media, im->crop, story, path, off, spin}});
  } else if (const auto* g = obj.as<doc::obj::Graphic>()) {
    out.push_back(Placed{Graphic{r, g->graphic, story, path, off, spin}});
  } else if (const auto* s = obj.as<doc::obj::Shape>()) {
    out.push_back(
        Placed{Shape{r, s->kind, s->fill, s->stroke, s->stroke_width, s->freeform, s->effects, spin, s->extra}});
  } else if (const auto* grp = obj.as<doc::obj::Group>()) {
    // Groups nested in groups are placed too, down to the document's nesting limit.
    if (depth >= doc::kMaxNesting) return;
    const ParentSpin here{spin, Point{r.x + r.w / 2, r.y + r.h / 2}};
    std::vector<Placed> members;
    for (const auto& [cr, child] : obj.group_rects(r.x, r.y, r.w, r.h, true)) {
      const doc::Float* cf = child->float_of();
      if (cf && cf->hidden) continue;
      member_items(*child, rect_of(cr), here, story, path, off, depth + 1, members);
    }
    if (!grp->canvas) {
      std::move(members.begin(), members.end(), std::back_inserter(out));
      return;
    }
    Shape frame;
    frame.rect = r;
    frame.kind = doc::ShapeKind::rectangle;
    frame.fill = grp->canvas->fill;
    frame.stroke = grp->canvas->stroke;
    frame.stroke_width = grp->canvas->strokeWidth;
    frame.spin = spin;
    out.push_back(Placed{std::move(frame)});
    out.push_back(Placed{Clip{r, spin, std::move(members)}});
  }
}

// The text-box part a shape shows its story in.
std::optional<uint32_t> box_part(const doc::Document& doc, const doc::InlineObject& o) {
  const auto* s = o.as<doc::obj::Shape>();
  if (!s || !s->story) return std::nullopt;
  auto it = doc.parts.find(*s->story);
  if (it == doc.parts.end() || it->second.kind != doc::PartKind::textBox) return std::nullopt;
  return *s->story;
}

}  // namespace

std::vector<Placed> float_items(const doc::InlineObject& obj, Rect r, const std::optional<ParentSpin>& parent,
                                doc::StoryRef story, const doc::Path& path, size_t off) {
  std::vector<Placed> out;
  member_items(obj, r, parent, story, path, off, 0, out);
  return out;
}

ObjectItems place_objects(Ctx& ctx, doc::StoryRef story, const doc::Path& path, float x, float y,
                          const doc::Paragraph& p, const para::ParaLayout& layout, size_t l0, size_t l1,
                          const AnchorFrame& anchor, const std::unordered_map<size_t, Rect>& rects, size_t depth) {
  ObjectItems out;
  const auto& lines = layout.lines;
  if (l0 >= lines.size()) return out;
  // Only shown floating or inline drawn objects are placed here.
  if (std::none_of(p.objects.begin(), p.objects.end(), [](const doc::InlineObject& o) {
        const doc::Float* f = o.float_of();
        return f && !f->hidden;
      }))
    return out;
  const auto gone = left_out_objects(*ctx.doc, p, nullptr, ctx.opts().show_hidden, ctx.leave_out);
  const float t0 = lines[l0].top;
  for (size_t li = 0; li < lines.size(); ++li) {
    const para::Line& line = lines[li];
    const bool in_range = li >= l0 && li < l1;
    for (size_t c = line.c0; c < line.c1 && c < layout.clusters.size(); ++c) {
      const para::Cluster& cl = layout.clusters[c];
      if (!cl.kind.is(para::ClKindTag::Object)) continue;
      const size_t k = cl.kind.object;
      if (k >= p.objects.size() || (k < gone.size() && gone[k])) continue;
      const doc::InlineObject& obj = p.objects[k];
      const doc::Float* f = obj.float_of();
      auto size = object_size(obj);
      if (!f || !size || f->hidden) continue;
      const bool floating = f->wrap != doc::Wrap::inline_;
      Rect r;
      if (floating) {
        if (l0 != 0) continue;
        auto it = rects.find(k);
        r = it != rects.end()
                ? it->second
                : float_rect(anchor.frame, *f, anchor.x0, anchor.fw, anchor.y0, size->first, size->second);
        auto items = float_items(obj, r, std::nullopt, story, path, cl.start);
        auto& to = f->wrap == doc::Wrap::behindText ? out.behind : out.front;
        std::move(items.begin(), items.end(), std::back_inserter(to));
      } else {
        if (!in_range) continue;
        const size_t j = c - line.c0;
        float cx = line.left;
        if (!line.vis.empty() && j < line.vis.size())
          cx = line.vis[j].x;
        else if (line.vis.empty() && j < line.xs.size())
          cx = line.xs[j];
        float baseline = y + line.top - t0 + line.baseline;
        r = display::inline_rect(&obj, x + cx, baseline, cl.adv, cl.obj_h);
        // The line draws an inline group's members but not its charts.
        if (obj.is<doc::obj::Group>()) inline_group_charts(obj, r, std::nullopt, story, path, cl.start, 0, out.front);
      }
      Object item;
      item.rect = r;
      item.spin = own_spin(*f);
      item.story = story;
      item.path = path;
      item.off = cl.start;
      if (auto part = box_part(*ctx.doc, obj)) item.text_box = textbox::shown_story(ctx, *part);
      item.wrap = floating ? f->wrap : doc::Wrap::inline_;
      item.origin = Point{anchor.x0, anchor.y0};
      out.front.push_back(Placed{std::move(item)});
      // Text-box content, in the shape or in the group's shapes.
      auto& to = f->wrap == doc::Wrap::behindText ? out.behind : out.front;
      auto add_box = [&](uint32_t part, const Rect& br) {
        auto items = textbox::box_items(ctx, part, br, depth);
        std::move(items.begin(), items.end(), std::back_inserter(to));
      };
      if (auto part = box_part(*ctx.doc, obj)) {
        add_box(*part, r);
      } else if (obj.is<doc::obj::Group>()) {
        const auto parent = place::Xform{place::norm_deg(f->rot), f->flipH, f->flipV, r.x + r.w / 2, r.y + r.h / 2};
        for (const auto& [cr, child] : obj.group_rects(r.x, r.y, r.w, r.h)) {
          const doc::Float* cf = child->float_of();
          if (cf && cf->hidden) continue;
          if (auto part = box_part(*ctx.doc, *child)) add_box(*part, rect_of(place::apply_xform(parent, cr)));
        }
      }
    }
  }
  return out;
}

float float_table_x(const PageBuilder& b, const doc::TableFloat& f, bool mirror, float width, float left_offset) {
  static const doc::SectionProps kNoSection;
  std::optional<std::pair<float, float>> column;
  if (b.column < b.columns.size()) column = b.columns[b.column];
  return place::table_x(b.section ? *b.section : kNoSection, b.page_number, mirror, column, f, width, left_offset);
}

std::vector<bool> left_out_objects(const doc::Document& doc, const doc::Paragraph& p, const table::CellText* cell,
                                   bool show_hidden, bool remove_deletions) {
  std::vector<bool> out;
  if (p.objects.empty() || (show_hidden && !remove_deletions)) return out;
  out.assign(p.objects.size(), false);
  const std::string_view text = p.text;
  const doc::CharProps* tchr = cell ? &cell->chr : nullptr;
  size_t k = 0, off = 0;
  for (const auto& run : p.runs) {
    const size_t start = off, end = std::min<size_t>(off + run.len, text.size());
    off += run.len;
    std::optional<bool> gone;  // resolved once per run that holds an object
    for (size_t at = text.find(doc::kAnchor, start); at != std::string_view::npos && at < end && k < out.size();
         at = text.find(doc::kAnchor, at + doc::kAnchorLen)) {
      if (!gone) {
        auto rc = doc.styles.resolve_char_in(p.props.style, tchr, run.props);
        gone = (rc.hidden && !show_hidden) || (rc.del && remove_deletions);
      }
      out[k++] = *gone;
    }
    if (off >= text.size()) break;
  }
  return out;
}

std::vector<Placed> fit_box(std::vector<Placed> items, float height) {
  const float limit = height + kFitSlack;
  std::vector<Placed> out;
  bool seen_lines = false;
  for (auto& it : items) {
    if (auto* f = std::get_if<Fill>(&it.v)) {
      if (!(limit > f->rect.y)) continue;
      f->rect.h = std::min(f->rect.h, limit - f->rect.y);
    } else if (auto* r = std::get_if<Rule>(&it.v)) {
      if (!(limit > std::min(r->y0, r->y1))) continue;
      r->y0 = std::min(r->y0, limit);
      r->y1 = std::min(r->y1, limit);
    } else if (auto* l = std::get_if<Lines>(&it.v)) {
      if (auto tb = it.turned_bounds()) {
        if (!(limit > tb->y)) continue;
      } else if (l->turn != doc::TextDirection::horizontal) {
        if (!(limit > l->y)) continue;
      } else {
        if (!l->para) continue;
        const auto& lines = l->para->lines;
        if (l->l0 >= lines.size() || l->l1 <= l->l0) continue;
        const float t0 = lines[l->l0].top;
        auto bottom = [&](size_t i) { return lines[i].top - t0 + l->y + lines[i].height; };
        // An over-full box still shows its first line.
        if (seen_lines && !(bottom(l->l0) <= limit)) continue;
        seen_lines = true;
        size_t end = l->l0 + 1;
        while (end < l->l1 && end < lines.size() && bottom(end) <= limit) ++end;
        l->l1 = end;
      }
    } else {
      const float top = v_span(it).first;
      if (!(limit > top)) continue;
    }
    out.push_back(std::move(it));
  }
  return out;
}

float frame_width(const doc::TextFrame& frame, const para::ParaLayout& layout) {
  float w = frame.w.value_or(0.0f);
  if (!frame.w) {
    // The widest line: the distance between the carets of its start and end.
    for (size_t i = 0; i < layout.lines.size(); ++i) {
      auto a = layout.x_of(i, layout.lines[i].start), b = layout.x_of(i, layout.lines[i].stop);
      if (a && b) w = std::max(w, std::abs(*b - *a));
    }
    w += std::max(layout.rp.indentLeft, 0.0f) + std::max(layout.rp.indentRight, 0.0f);
  }
  return std::isfinite(w) ? std::clamp(w, 1.0f, 1584.0f) : 1.0f;
}

float frame_height(const doc::TextFrame& frame, const para::ParaLayout& layout) {
  if (!frame.h) return layout.height;
  return frame.hExact ? *frame.h : std::max(*frame.h, layout.height);
}

doc::Float frame_placement(const doc::TextFrame& fr) {
  doc::Float f;
  if (fr.wrap == "none")
    f.wrap = doc::Wrap::inFrontOfText;
  else if (fr.wrap == "through")
    f.wrap = doc::Wrap::through;
  else if (fr.wrap == "tight")
    f.wrap = doc::Wrap::tight;
  else if (fr.wrap == "notBeside")
    f.wrap = doc::Wrap::topAndBottom;
  else
    f.wrap = doc::Wrap::square;
  auto anchor = [](const std::string& a, doc::Anchor other) {
    return a == "margin" ? doc::Anchor::margin : a == "page" ? doc::Anchor::page : other;
  };
  f.hRel = anchor(fr.hAnchor, doc::Anchor::column);
  f.vRel = anchor(fr.vAnchor, doc::Anchor::paragraph);
  auto align = [](const std::optional<std::string>& a) -> std::optional<doc::FloatAlign> {
    if (!a) return std::nullopt;
    if (*a == "left" || *a == "top") return doc::FloatAlign::start;
    if (*a == "center") return doc::FloatAlign::center;
    if (*a == "right" || *a == "bottom") return doc::FloatAlign::end;
    if (*a == "inside") return doc::FloatAlign::inside;
    if (*a == "outside") return doc::FloatAlign::outside;
    return std::nullopt;
  };
  f.hAlign = align(fr.xAlign);
  f.vAlign = align(fr.yAlign);
  f.x = fr.x;
  f.y = fr.y;
  f.dist = fr.hSpace;
  f.distTop = f.distBottom = fr.vSpace;
  return f;
}

}  // namespace folimo::layout
