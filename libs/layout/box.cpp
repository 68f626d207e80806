#include "layout/box.h"

#include <algorithm>
#include <cmath>

#include "layout/table/table.h"
#include "layout/wrap.h"

namespace folimo::layout {

namespace {

constexpr float kEps = 0.01f;
constexpr size_t kMaxTableMoves = 64;
constexpr float kMaxTableSize = 100000;
constexpr float kMaxOffset = 31680;
constexpr float kMaxDist = 1584;

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }
float dist_of(float d) { return std::isfinite(d) ? std::clamp(d, 0.0f, kMaxDist) : 0.0f; }

std::optional<std::pair<float, float>> object_size(const doc::InlineObject& o) {
  if (const auto* i = o.as<doc::obj::Image>()) return std::pair{i->w, i->h};
  if (const auto* g = o.as<doc::obj::Graphic>()) return std::pair{g->w, g->h};
  if (const auto* s = o.as<doc::obj::Shape>()) return std::pair{s->w, s->h};
  if (const auto* g = o.as<doc::obj::Group>()) return std::pair{g->w, g->h};
  return std::nullopt;
}

// One call's working state.
struct BoxState {
  Ctx& ctx;
  doc::StoryRef story;
  float width;
  const table::CellText* cell;
  size_t depth;
  const FloatFrame& frame;
  BoxLayout out;
  float y = 0;
  std::vector<PageExclusion> excl;
  std::vector<Rect> floats;
  std::vector<Rect> float_tables;
  size_t behind = 0;
  std::optional<PrevPara> prev;
  bool table_compat = false;

  BoxState(Ctx& c, doc::StoryRef s, float w, const table::CellText* ct, size_t d, const FloatFrame& f)
      : ctx(c), story(s), width(w), cell(ct), depth(d), frame(f) {}

  void add_items(std::vector<Placed>& items) {
    for (auto& it : items) out.items.push_back(std::move(it));
  }

  void add_behind(std::vector<Placed>& items) {
    out.items.insert(out.items.begin() + ptrdiff_t(behind), std::make_move_iterator(items.begin()),
                     std::make_move_iterator(items.end()));
    behind += items.size();
  }

  // A floating table's position, resolved against the frame's section, or
  // against the box when there is no page frame.
  Rect float_table_rect(const doc::Table& t, const doc::TableFloat& f, float tw, float th) {
    const doc::Document& d = *ctx.doc;
    const bool page = frame.mode != FloatFrame::kNoPage && frame.sect;
    const bool odd = frame.page % 2 == 1;
    float x0 = 0, fw = width, y0 = y, vh = 0, shift = 0;
    if (page) {
      const doc::SectionProps& s = *frame.sect;
      const float g = s.marginLeft + s.gutter;
      const bool mirrored = (frame.mode & 1) && !odd && std::isfinite(s.marginRight - g);
      shift = mirrored ? s.marginRight - g : 0.0f;
      if (f.hRel == doc::Anchor::margin) {
        x0 = g - shift - frame.origin_x;
        fw = std::max(s.pageW - s.marginLeft - s.marginRight - s.gutter, doc::kMinTextExtent);
      } else if (f.hRel == doc::Anchor::page) {
        x0 = -shift - frame.origin_x;
        fw = s.pageW;
      }
      if (f.vRel == doc::Anchor::margin) {
        y0 = s.marginTop - frame.origin_y;
        vh = std::max(s.pageH - s.marginTop - s.marginBottom, doc::kMinTextExtent);
      } else if (f.vRel == doc::Anchor::page) {
        y0 = -frame.origin_y;
        vh = s.pageH;
      }
    }
    float x;
    if (f.hAlign) {
      auto a = *f.hAlign;
      if (a == doc::FloatAlign::inside) a = odd || !page ? doc::FloatAlign::start : doc::FloatAlign::end;
      if (a == doc::FloatAlign::outside) a = odd || !page ? doc::FloatAlign::end : doc::FloatAlign::start;
      x = a == doc::FloatAlign::center ? x0 + (fw - tw) / 2 : a == doc::FloatAlign::end ? x0 + fw - tw : x0;
    } else {
      x = x0 + (std::isfinite(f.x) ? std::clamp(f.x, -kMaxOffset, kMaxOffset) : 0.0f);
      if (d.settings.compatMode < 15) x -= table::first_cell_left_margin(d, t);
    }
    float ty;
    if (f.vAlign) {
      auto a = *f.vAlign;
      ty = a == doc::FloatAlign::center                                 ? y0 + (vh - th) / 2
           : a == doc::FloatAlign::end || a == doc::FloatAlign::outside ? y0 + vh - th
                                                                        : y0;
    } else {
      ty = y0 + (std::isfinite(f.y) ? std::clamp(f.y, -kMaxOffset, kMaxOffset) : 0.0f);
    }
    Rect r{fin(x), fin(ty), tw, th};
    float offset = d.settings.compatMode < 15 ? table::first_cell_left_margin(d, t) : 0.0f;
    return clear_of_float_tables(r, f, float_tables, f.hAlign ? 0.0f : offset, x0);
  }

  void table(const doc::Table& t, const std::vector<uint32_t>& path) {
    if (depth > kMaxBoxDepth) return;
    table::TableLayout tl = table::layout_table(ctx, story, t, path, width, depth + 1);
    if (t.props.float_) ctx.reads |= kReadsObjects;
    if (!t.props.float_) {
      for (size_t n = 0; n < kMaxTableMoves; ++n) {
        float lowest = y;
        bool hit = false;
        for (const auto& e : excl) {
          if (e.rect.y <= y + kEps && e.rect.y + e.rect.h > y && e.rect.x < tl.x + tl.width &&
              e.rect.x + e.rect.w > tl.x) {
            lowest = std::max(lowest, e.rect.y + e.rect.h);
            hit = true;
          }
        }
        if (!hit || !(lowest > y)) break;
        y = lowest;
      }
      for (auto& row : tl.rows) {
        for (auto& item : row.items) item.translate(tl.x, y);
        add_items(row.items);
        y += row.height;
      }
      prev.reset();
      return;
    }
    const doc::TableFloat& f = *t.props.float_;
    float total = 0;
    for (const auto& row : tl.rows) total += row.height;
    float tw = std::isfinite(tl.width) ? std::clamp(tl.width, 1.0f, kMaxTableSize) : 1.0f;
    float th = std::isfinite(total) ? std::clamp(total, 0.0f, kMaxTableSize) : 0.0f;
    Rect r = float_table_rect(t, f, tw, th);
    float dl = dist_of(f.dist[0]), dt = dist_of(f.dist[1]), dr = dist_of(f.dist[2]), db = dist_of(f.dist[3]);
    PageExclusion e;
    e.rect = Rect{r.x - dl, r.y - dt, std::max(r.w + dl + dr, 0.0f), std::max(r.h + dt + db, 0.0f)};
    excl.push_back(std::move(e));
    floats.push_back(r);
    float_tables.push_back(r);
    float ry = r.y;
    for (auto& row : tl.rows) {
      for (auto& item : row.items) item.translate(r.x, ry);
      add_items(row.items);
      ry += row.height;
    }
  }

  void paragraph(const doc::Paragraph& p, const std::vector<uint32_t>& ix, bool first_block, bool last_block) {
    const doc::Document& d = *ctx.doc;
    doc::ResolvedPara rp = ctx.resolve_para(p.props, cell ? &cell->para : nullptr);
    std::optional<std::pair<std::string, doc::Level>> label;
    auto ref = p.props.numbering ? p.props.numbering : rp.numbering;
    if (ref && ref->num != 0) label = ctx.counters.next_label(d.numbering, ref->num, ref->level);
    const bool labelled = label.has_value();
    auto pl = ctx.para_labelled(p, cell, {}, label, width);
    const doc::Path path(ix);
    if (pl->rp.frame || std::any_of(p.objects.begin(), p.objects.end(), [](const auto& o) { return o.float_of(); }))
      ctx.reads |= kReadsObjects;

    if (pl->rp.frame) {
      const doc::TextFrame& tf = *pl->rp.frame;
      float fw = frame_width(tf, *pl);
      if (std::fabs(fw - width) > kEps) pl = ctx.para_labelled(p, cell, {}, label, fw);
      float fh = frame_height(tf, *pl);
      doc::Float f = frame_placement(tf);
      Rect r = float_rect(frame, f, 0, width, y, fw, fh);
      std::vector<Placed> items;
      push_para(items, story, path, pl, r.x, r.y, fw, 0, pl->lines.size());
      add_items(items);
      if (auto e = wrap_area(r, f, std::nullopt)) excl.push_back(std::move(*e));
      floats.push_back(r);
      return;
    }

    float before = std::max(pl->rp.spaceBefore, 0.0f);
    if (prev && !table_compat && prev->style == pl->rp.style) {
      if (prev->contextual) {
        y -= prev->after;
        before = std::max(before - prev->after, 0.0f);
        prev->after = 0;
      }
      if (pl->rp.contextualSpacing) before = 0;
    }
    if (!first_block) {
      if (prev && prev->labelled && labelled) {
        if (prev->after_auto) {
          y -= prev->after;
          prev->after = 0;
        }
        if (pl->rp.beforeAuto) before = 0;
      }
      float prev_after = prev ? prev->after : 0.0f;
      if (before > 0 && prev_after > 0 && !d.settings.sumParagraphSpacing) before = std::max(before - prev_after, 0.0f);
    } else if (pl->rp.beforeAuto) {
      before = 0;
    }
    y += std::max(before, 0.0f);

    // Floats anchored here, registered before the lines so they wrap too.
    std::unordered_map<size_t, Rect> rects;
    std::vector<bool> left_out = left_out_objects(d, p, cell, ctx.opts().show_hidden, ctx.leave_out);
    for (size_t k = 0; k < p.objects.size(); ++k) {
      const doc::InlineObject& o = p.objects[k];
      const doc::Float* f = o.float_of();
      auto size = object_size(o);
      if (!f || !size || f->wrap == doc::Wrap::inline_ || f->hidden || (k < left_out.size() && left_out[k])) continue;
      Rect r = float_rect(frame, *f, 0, width, y, size->first, size->second);
      std::optional<contour::UnitOutline> outline;
      if (f->wrap == doc::Wrap::tight || f->wrap == doc::Wrap::through) {
        if (ctx.cache) {
          outline = contour::wrap_outline(o, d, ctx.cache->contours);
        } else {
          contour::OutlineCache local;
          outline = contour::wrap_outline(o, d, local);
        }
      }
      if (auto e = wrap_area(r, *f, outline)) excl.push_back(std::move(*e));
      rects.emplace(k, r);
      floats.push_back(r);
    }
    if (!excl.empty()) {
      auto rel = rel_exclusions(excl, 0, y);
      if (!rel.empty()) pl = ctx.para_labelled(p, cell, std::move(rel), label, width);
    }
    const float top = y + (pl->lines.empty() ? 0.0f : std::max(pl->lines[0].top, 0.0f));
    std::vector<Placed> items;
    push_para(items, story, path, pl, 0, top, width, 0, pl->lines.size());
    add_items(items);
    if (!p.objects.empty()) {
      ObjectItems objs = place_objects(ctx, story, path, 0, top, p, *pl, 0, pl->lines.size(),
                                       AnchorFrame{0, width, y, frame}, rects, depth);
      add_behind(objs.behind);
      add_items(objs.front);
    }
    float after = pl->rp.afterAuto && last_block ? 0.0f : std::max(pl->rp.spaceAfter, 0.0f);
    y += pl->height + after;
    prev = PrevPara{pl->rp.style, after, pl->rp.contextualSpacing, pl->rp.afterAuto, labelled};
  }
};

}  // namespace

BoxLayout layout_box(Ctx& ctx, doc::StoryRef story, const doc::Blocks& blocks, const std::vector<uint32_t>& prefix,
                     float width, const table::CellText* cell, size_t depth, const FloatFrame& frame) {
  if (!ctx.doc || blocks.empty()) return {};
  const LayoutOptions& o = ctx.opts();
  const bool saved = std::exchange(ctx.leave_out, o.remove_deletions || (story.is_body() && o.remove_body_deletions));
  BoxState st(ctx, story, width, cell, depth, frame);
  const uint32_t compat = ctx.doc->settings.compatMode;
  st.table_compat =
      cell && ctx.doc->settings.allowSpaceOfSameStyleInTable && (compat == 11 || compat == 12 || compat == 14);
  float last_top = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    std::vector<uint32_t> path = prefix;
    path.push_back(uint32_t(i));
    last_top = st.y;
    if (const doc::Table* t = blocks[i]->table())
      st.table(*t, path);
    else if (const doc::Paragraph* p = blocks[i]->para())
      st.paragraph(*p, path, i == 0, i + 1 == blocks.size());
  }
  ctx.leave_out = saved;
  BoxLayout out = std::move(st.out);
  out.height = std::max(st.y, 0.0f);
  for (const Rect& r : st.floats) out.float_bottom = std::max(out.float_bottom, r.y + r.h);
  out.last_top = std::max(last_top, 0.0f);
  return out;
}

}  // namespace folimo::layout
