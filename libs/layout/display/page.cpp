#include "layout/display/page.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "layout/display/curve.h"
#include "layout/display/nu_irab.h"
#include "layout/display/nu_reading_colours.h"
#include "layout/display/objects.h"
#include "layout/display/spin.h"
#include "layout/display/upright.h"
#include "layout/display/wordart.h"

namespace folimo::layout::display {

namespace {

const Rgb kBlack{0, 0, 0};
constexpr float kBarGap = 9;
constexpr float kBarWidth = 0.75f;
constexpr float kInsetX = 7.2f, kInsetY = 3.6f;

std::string_view default_family(const doc::Document& doc) {
  const auto& f = doc.styles.defaultChr.font;
  return f ? std::string_view(*f) : std::string_view();
}

// A text box whose text is warped.
struct WarpedBox {
  uint32_t part;
  Rect rect;
  doc::TextWarp warp;
};

// A cell whose content is clipped to it.
struct ClippedCell {
  doc::StoryRef story;
  std::vector<uint32_t> prefix;
  Rect rect;
};

bool bends(const doc::TextWarp& w) { return w.preset != "textPlain" && w.preset != "textNoShape"; }

std::vector<WarpedBox> warped_boxes(const doc::Document& doc, const std::vector<Placed>& items) {
  std::vector<WarpedBox> out;
  for (const Placed& p : items) {
    auto* o = std::get_if<Object>(&p.v);
    if (!o || !o->text_box) continue;
    const doc::Paragraph* para = doc.para(o->story, o->path);
    const doc::InlineObject* obj = para ? para->object_at(o->off) : nullptr;
    auto* shape = obj ? obj->as<doc::obj::Shape>() : nullptr;
    if (!shape || !shape->extra.warp || !bends(*shape->extra.warp)) continue;
    out.push_back({*o->text_box, o->rect, *shape->extra.warp});
  }
  return out;
}

std::vector<ClippedCell> clipped_cells(const std::vector<Placed>& items) {
  std::vector<ClippedCell> out;
  constexpr size_t kMax = std::numeric_limits<uint32_t>::max();
  for (const Placed& p : items) {
    auto* c = std::get_if<Cell>(&p.v);
    if (!c || !c->clip || c->row > kMax || c->cell > kMax) continue;
    std::vector<uint32_t> prefix = c->table.ix;
    prefix.push_back(uint32_t(c->row));
    prefix.push_back(uint32_t(c->cell));
    out.push_back({c->story, std::move(prefix), c->rect});
  }
  return out;
}

bool starts_with(const doc::Path& p, const std::vector<uint32_t>& prefix) {
  return p.ix.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), p.ix.begin());
}

void draw_list(const doc::Document& doc, const std::vector<Placed>& items, const DisplayOptions& o, float alpha,
               DrawList& out, CommentIndex& comments) {
  auto warped = warped_boxes(doc, items);
  auto cells = clipped_cells(items);
  std::set<uint32_t> done;
  for (const Placed& item : items) {
    const Lines* ln = std::get_if<Lines>(&item.v);
    if (ln) {
      auto cell = std::find_if(cells.begin(), cells.end(), [&](const ClippedCell& c) {
        return c.story == ln->story && starts_with(ln->path, c.prefix);
      });
      if (cell != cells.end()) {
        DrawList inner;
        item_in(doc, item, o, Spin{}, inner, alpha, &comments);
        out.push_back(Draw::Clip{std::move(inner), cell->rect});
        continue;
      }
      if (auto part = ln->story.part_id()) {
        auto box = std::find_if(warped.begin(), warped.end(), [&](const WarpedBox& b) { return b.part == *part; });
        if (box != warped.end()) {
          if (!done.insert(*part).second) continue;
          std::vector<const Placed*> same;
          for (const Placed& other : items)
            if (auto* l = std::get_if<Lines>(&other.v); l && l->story == ln->story) same.push_back(&other);
          warped_text(doc, same, box->rect, box->warp, o, alpha, out);
          continue;
        }
      }
    }
    item_in(doc, item, o, Spin{}, out, alpha, &comments);
  }
}

void change_bars(const doc::Document& doc, const Page& page, const DisplayOptions& o, float alpha, DrawList& out) {
  const MarkupOptions& m = o.markup;
  if (!o.show_markup || !(m.insertionsDeletions || m.formatting) || m.changedLines == ChangeBar::none) return;
  bool right = m.changedLines == ChangeBar::right ||
               (m.changedLines == ChangeBar::outside && doc.settings.mirrorMargins && page.number % 2 == 1);
  float x = right ? page.body.x + page.body.w + kBarGap : page.body.x - kBarGap;
  Rgb color = m.changedLinesColor.value_or(kChangedLinesColor);
  for (const Placed& item : page.items) {
    auto* ln = std::get_if<Lines>(&item.v);
    if (!ln || ln->turn != doc::TextDirection::horizontal || !ln->para) continue;
    const doc::Paragraph* para = doc.para(ln->story, ln->path);
    if (!para) continue;
    const para::ParaLayout& pl = *ln->para;
    bool whole = m.formatting && para->props.fmtChange.has_value();
    bool mark = (m.insertionsDeletions && (para->mark.ins || para->mark.del)) ||
                (m.formatting && para->mark.fmtChange.has_value());
    if (ln->l0 >= pl.lines.size()) continue;
    float top0 = pl.lines[ln->l0].top;
    for (size_t li = ln->l0; li < ln->l1 && li < pl.lines.size(); ++li) {
      const para::Line& line = pl.lines[li];
      bool bar = whole || (mark && line.end == para::LineEnd::Para);
      for (size_t c = line.c0; !bar && c < line.c1 && c < pl.clusters.size(); ++c) {
        uint32_t s = pl.clusters[c].style;
        if (s >= pl.styles.size() || !pl.styles[s].rc) continue;
        const doc::ResolvedChar& rc = *pl.styles[s].rc;
        bar = (m.insertionsDeletions && (rc.ins || rc.del)) || (m.formatting && rc.fmt);
      }
      if (!bar) continue;
      float y0 = line.top - top0 + ln->y;
      Draw::Line l;
      l.x0 = l.x1 = x;
      l.y0 = y0;
      l.y1 = y0 + line.height;
      l.width = kBarWidth;
      l.alpha = alpha;
      l.style = line_style::solid;
      l.color = color;
      out.push_back(std::move(l));
    }
  }
}

void strip_links(DrawList& list) {
  for (Draw& d : list) {
    if (auto* g = d.as<Draw::Glyphs>()) g->link.reset();
    if (auto* kids = d.children()) strip_links(*kids);
  }
}

}  // namespace

void item_in(const doc::Document& doc, const Placed& item, const DisplayOptions& o, const Spin& parent, DrawList& out,
             float alpha, CommentIndex* comments) {
  std::visit(
      [&](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, Lines>) {
          if (!it.para) return;
          if (it.turn == doc::TextDirection::horizontal) {
            lines(doc, it.story, it.path, *it.para, it.l0, it.l1, it.x, it.y, alpha, o, out, comments);
            return;
          }
          DrawList inner;
          lines(doc, it.story, it.path, *it.para, it.l0, it.l1, 0, 0, alpha, o, inner, comments);
          strip_links(inner);
          if (it.turn == doc::TextDirection::down) inner = upright_east_asian(std::move(inner));
          uint8_t t = it.turn == doc::TextDirection::down ? turn::down : turn::up;
          out.push_back(Draw::Turned{std::move(inner), {it.x, it.y}, t});
        } else if constexpr (std::is_same_v<T, Fill>) {
          out.push_back(Draw::Fill{it.rect, alpha, it.color, false});
        } else if constexpr (std::is_same_v<T, Rule>) {
          Draw::Line l;
          l.x0 = it.x0;
          l.y0 = it.y0;
          l.x1 = it.x1;
          l.y1 = it.y1;
          l.width = border_line_width(it.border);
          l.alpha = alpha;
          l.style = border_line_style(it.border.style);
          l.color = it.border.color.value_or(kBlack);
          out.push_back(std::move(l));
        } else if constexpr (std::is_same_v<T, Image>) {
          DrawList d;
          d.push_back(Draw::Image{it.media, {}, it.rect, it.crop, alpha});
          spun(it.spin, it.rect, std::move(d), out);
        } else if constexpr (std::is_same_v<T, Shape>) {
          Spin acc = compose(parent, it.spin);
          DrawList d;
          const doc::Freeform* ff = it.freeform ? &it.freeform->get() : nullptr;
          shape_draws(it.rect, it.kind, it.fill, it.stroke, page_shadow(it.effects, acc), ff, it.stroke_width, it.extra,
                      o.skip_ink, d);
          spun(it.spin, it.rect, std::move(d), out);
        } else if constexpr (std::is_same_v<T, Graphic>) {
          spun(it.spin, it.rect, graphic_draws(default_family(doc), it.graphic.get(), it.rect, alpha), out);
        } else if constexpr (std::is_same_v<T, Clip>) {
          Spin acc = compose(parent, it.spin);
          DrawList inner;
          for (const Placed& child : it.items) item_in(doc, child, o, acc, inner, alpha, comments);
          DrawList d;
          d.push_back(Draw::Clip{std::move(inner), it.rect});
          spun(it.spin, it.rect, std::move(d), out);
        }
        // Cells and object frames draw nothing: their content comes as items of its own.
      },
      item.v);
}

DrawList page_display(const doc::Document& doc, const Page& page, const DisplayOptions& o) {
  DrawList out;
  CommentIndex comments(doc);
  float hf = o.dim_header_footer ? kDimAlpha : 1.0f;
  float body = o.dim_body ? kDimAlpha : 1.0f;
  draw_list(doc, page.header_items, o, hf, out, comments);
  draw_list(doc, page.footer_items, o, hf, out, comments);
  draw_list(doc, page.items, o, body, out, comments);
  change_bars(doc, page, o, body, out);
  if (o.reading) out = nu_reading_colours::apply(std::move(out), *o.reading);
  if (o.irab) out = nu_irab::apply(std::move(out), *o.irab);
  return out;
}

void warped_text(const doc::Document& doc, const std::vector<const Placed*>& items, const Rect& rect,
                 const doc::TextWarp& warp, const DisplayOptions& o, float alpha, DrawList& out) {
  DrawList temp;
  for (const Placed* p : items) item_in(doc, *p, o, Spin{}, temp, alpha);
  struct Outline {
    CurvePath path;
    doc::TextEffects effects;
    Rgb color;
    float alpha;
  };
  std::vector<Outline> outlines;
  DrawList hidden;
  for (const Draw& d : temp) {
    if (auto* g = d.as<Draw::Glyphs>()) {
      if (g->alpha > 0)
        outlines.push_back(
            {wordart::glyph_path(*g->face, g->glyphs, g->synth_italic != 0, g->size), {}, g->color, g->alpha});
      Draw::Glyphs copy = *g;
      copy.alpha = 0;
      hidden.push_back(std::move(copy));
    } else if (auto* a = d.as<Draw::ArtText>()) {
      outlines.push_back({a->outline, *a->effects, a->color, a->alpha});
    }
  }
  std::optional<curve::Box> ext;
  for (const Outline& ol : outlines) {
    auto b = curve::bounds(ol.path);
    if (!b || !std::isfinite(b->x0) || !std::isfinite(b->y0) || !std::isfinite(b->x1) || !std::isfinite(b->y1))
      continue;
    if (!ext)
      ext = b;
    else
      ext = curve::Box{std::min(ext->x0, b->x0), std::min(ext->y0, b->y0), std::max(ext->x1, b->x1),
                       std::max(ext->y1, b->y1)};
  }
  auto unwarped = [&] {
    out.insert(out.end(), std::make_move_iterator(temp.begin()), std::make_move_iterator(temp.end()));
  };
  if (!ext) return unwarped();
  auto fin = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  Rect box{fin(rect.x + kInsetX), fin(rect.y + kInsetY), fin(std::max(rect.w - 2 * kInsetX, 1.0f)),
           fin(std::max(rect.h - 2 * kInsetY, 1.0f))};
  double w = std::max(ext->x1 - ext->x0, 0.001), h = std::max(ext->y1 - ext->y0, 0.001);
  float k = float((ext->y1 - ext->y0) / w);
  auto wp = wordart::Warp::make(warp, box.x, box.y, box.w, box.h, k);
  if (!wp) return unwarped();
  for (Outline& ol : outlines) {
    Draw::ArtText a;
    a.outline = wordart::warp_path(ol.path, ext->x0, ext->y0, w, h, *wp);
    a.effects = std::move(ol.effects);
    a.alpha = ol.alpha;
    a.color = ol.color;
    out.push_back(std::move(a));
  }
  out.insert(out.end(), std::make_move_iterator(hidden.begin()), std::make_move_iterator(hidden.end()));
}

DrawList object_display(const doc::Document& doc, const Page& page, const doc::InlineObject& object, const Rect& rect,
                        bool with_text, uint32_t story, const DisplayOptions& o) {
  DrawList out;
  object_draws(object, rect, Spin{}, o.skip_ink, out, 1);
  if (!with_text) return out;
  std::vector<const Placed*> mine;
  std::optional<WarpedBox> box;
  for (const auto* list : {&page.items, &page.header_items, &page.footer_items}) {
    for (const Placed& p : *list)
      if (auto* l = std::get_if<Lines>(&p.v); l && l->story == doc::StoryRef::part(story)) mine.push_back(&p);
    if (!box)
      for (const WarpedBox& b : warped_boxes(doc, *list))
        if (b.part == story) {
          box = b;
          break;
        }
  }
  if (box) {
    warped_text(doc, mine, box->rect, box->warp, o, 1, out);
  } else {
    for (const Placed* p : mine) item_in(doc, *p, o, Spin{}, out, 1);
  }
  return out;
}

}  // namespace folimo::layout::display
