// One PDF page: page colour, page picture, text watermark, header and footer,
// then the main items, each placed item's display items wrapped in marked
// content that ties paragraphs, headings and figures into the tag tree.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/text.h"
#include "fonts/shape.h"
#include "fonts/word.h"
#include "image/probe.h"
#include "pdf/exporter.h"

namespace folimo::pdf {

namespace display = layout::display;
using display::Draw;

namespace {

constexpr size_t kMaxPageTiles = 4096;
constexpr float kWatermarkMaxHeight = 2000;

bool blank(std::string_view s) { return base::trim_white(s).empty(); }

// The default alternate text of a graphic kind.
std::string kind_alt(doc::GraphicKind k) { return std::string(doc::enum_text(k)); }

// The default alternate text of a group by the graphic kind that made it.
std::string group_alt(uint8_t flag) {
  if (flag <= static_cast<uint8_t>(doc::GraphicKind::ink)) return kind_alt(static_cast<doc::GraphicKind>(flag));
  return "picture";
}

}  // namespace

std::string Exporter::title_text(const PdfOptions& options, const doc::Paragraph& para,
                                 const std::vector<std::pair<size_t, size_t>>& excluded) {
  std::vector<std::pair<size_t, size_t>> ranges = excluded;
  if (!options.markup)
    for (auto r : para.deleted_ranges()) ranges.push_back(r);
  return para.text_without(std::move(ranges));
}

display::DrawList Exporter::draws(const layout::Page& page, const layout::Placed& item) {
  if (!page_display) return {};
  layout::Page copy;
  copy.w = page.w;
  copy.h = page.h;
  copy.body = page.body;
  copy.section = page.section;
  copy.number = page.number;
  copy.balloon_width = page.balloon_width;
  copy.header = page.header;
  copy.footer = page.footer;
  copy.header_kind = page.header_kind;
  copy.first_block = page.first_block;
  copy.items.push_back(item);
  // Lines are warped by the text box they belong to and clipped by their
  // cell; those frames draw nothing themselves, so they ride along.
  if (std::holds_alternative<layout::Lines>(item.v))
    for (const auto* list : {&page.items, &page.header_items, &page.footer_items})
      for (const auto& other : *list) {
        const auto* o = std::get_if<layout::Object>(&other.v);
        const auto* c = std::get_if<layout::Cell>(&other.v);
        if ((o && o->text_box) || (c && c->clip)) copy.items.push_back(other);
      }
  display::DisplayOptions opts;
  opts.show_markup = options.markup;
  return page_display(document, copy, opts);
}

void Exporter::page_picture(writer::Surface& s, float w, float h) {
  const auto& pp = document.settings.pagePicture;
  if (!pp || !(std::isfinite(w) && w > 0 && std::isfinite(h) && h > 0)) return;
  auto media = document.media.find(pp->media);
  if (media != document.media.end() && media->second && base::eq_ignore_ascii_case(pp->fill_type, "tile")) {
    if (auto size = image::dimensions(*media->second)) {
      float tw = size->first * 0.75f, th = size->second * 0.75f;
      if (tw >= 1 && th >= 1 && std::ceil(w / tw) * std::ceil(h / th) <= kMaxPageTiles) {
        for (float y = 0; y < h; y += th)
          for (float x = 0; x < w; x += tw) picture(s, x, y, tw, th, pp->media, {0, 0, 0, 0}, 1);
        return;
      }
    }
  }
  picture(s, 0, 0, w, h, pp->media, {0, 0, 0, 0}, 1);
}

void Exporter::watermark(writer::Surface& s, float width, float height) {
  const auto& wm = *document.settings.watermark;
  float W = width, H = std::min(height, kWatermarkMaxHeight);
  fonts::FaceRef face = fonts::word::resolve(wm.font, false, false).face;
  std::string text = cut_chars(wm.text, kMaxTitleChars);
  auto shaped = fonts::shape(*face, text, {}, fonts::identity_hook);
  double u = std::max(face->units_per_em, 1.0), total = 0;
  for (const auto& g : shaped) total += g.x_advance;
  double w1 = total / u;
  if (!(std::isfinite(w1) && w1 > 0)) return;
  double size, theta = 0;
  if (wm.diagonal) {
    size = std::min(std::sqrt(double(W) * W + double(H) * H) * 0.7 / w1, 300.0);
    theta = -std::atan(H / std::max(W, 1.0f));
  } else {
    size = std::min(W * 0.7 / w1, 300.0);
  }
  double w = w1 * size, c = std::cos(theta), sn = std::sin(theta);
  double tx = W / 2.0 - (w / 2) * c - 0.35 * size * sn, ty = H / 2.0 - (w / 2) * sn + 0.35 * size * c;
  auto f = font(*face);
  bool outlines = !f && outline_set.count(face->id);
  if (!f && !outlines) return;
  s.push_transform({c, sn, -sn, c, tx, ty});
  s.set_stroke(std::nullopt);
  s.set_fill(writer::solid_fill(wm.color, wm.semitransparent ? 0.5f : 1.0f));
  if (f) {
    std::vector<writer::Glyph> glyphs;
    for (size_t i = 0; i < shaped.size(); ++i) {
      size_t end = text.size();
      for (size_t j = i + 1; j < shaped.size(); ++j)
        if (shaped[j].cluster > shaped[i].cluster) {
          end = shaped[j].cluster;
          break;
        }
      glyphs.push_back({shaped[i].glyph_id, static_cast<float>(shaped[i].x_advance / u), 0,
                        static_cast<float>(shaped[i].x_offset / u), static_cast<float>(shaped[i].y_offset / u),
                        shaped[i].cluster, end});
    }
    s.draw_glyphs(0, 0, *f, glyphs, text, static_cast<float>(size));
  } else {
    writer::PathBuilder b;
    double pen = 0, k = size / u;
    auto& db = fonts::FontDb::global();
    for (const auto& g : shaped) {
      if (auto path = db.outline(*face, g.glyph_id)) {
        fonts::Affine t{k, 0, 0, k, pen + g.x_offset * k, -g.y_offset * k};
        append_path(b, fonts::transformed(*path, t));
      }
      pen += g.x_advance * k;
    }
    if (!b.empty()) s.draw_path(b);
  }
  s.set_fill(std::nullopt);
  s.pop();
}

void Exporter::page(float width, float height, writer::Surface& s, const layout::Page& pg) {
  const auto& settings = document.settings;
  bool tagged = options.tagged;
  if (settings.pageColor) {
    if (auto p = rect_path(0, 0, width, height)) {
      s.begin_artifact(writer::ArtifactKind::Untyped);
      s.set_stroke(std::nullopt);
      s.set_fill(writer::solid_fill(*settings.pageColor));
      s.draw_path(*p);
      s.set_fill(std::nullopt);
      s.end_marked();
    }
  }
  if (settings.pagePicture) {
    s.begin_artifact(writer::ArtifactKind::Untyped);
    page_picture(s, width, height);
    s.end_marked();
  }
  if (settings.watermark && !blank(settings.watermark->text)) {
    s.begin_artifact(writer::ArtifactKind::Watermark);
    watermark(s, width, height);
    s.end_marked();
  }
  for (const auto* list : {&pg.header_items, &pg.footer_items})
    for (const auto& item : *list) {
      auto items = draws(pg, item);
      s.begin_artifact(writer::ArtifactKind::Untyped);
      for (const auto& d : items) draw(s, d);
      s.end_marked();
    }
  for (const auto& item : pg.items) {
    auto items = draws(pg, item);
    if (!tagged) {
      for (const auto& d : items) draw(s, d);
      continue;
    }
    if (const auto* lines = std::get_if<layout::Lines>(&item.v)) {
      size_t elem = paragraph_element(*lines);
      for (const auto& d : items) {
        if (d.is<Draw::Glyphs>() || d.is<Draw::Turned>()) {
          uint32_t mcid = s.begin_span();
          draw(s, d);
          s.end_marked();
          tags[elem].kids.push_back(TagEntry{"", {}, {}, TagEntry::Content{page_index, mcid}, {}});
        } else if (const auto* img = d.as<Draw::Image>()) {
          figure(s, {&d, 1}, img->alt.empty() ? "picture" : img->alt);
        } else if (const auto* group = d.as<Draw::Group>()) {
          std::string alt = group->alt;
          if (blank(alt)) alt = group_alt(group->flag);
          figure(s, {&d, 1}, alt);
        } else if (const auto* spun = d.as<Draw::Spun>()) {
          const Draw::Image* pic = nullptr;
          for (const auto& c : spun->draws)
            if ((pic = c.as<Draw::Image>())) break;
          if (pic) {
            figure(s, {&d, 1}, pic->alt.empty() ? "picture" : pic->alt);
          } else {
            s.begin_artifact(writer::ArtifactKind::Untyped);
            draw(s, d);
            s.end_marked();
          }
        } else {
          s.begin_artifact(writer::ArtifactKind::Untyped);
          draw(s, d);
          s.end_marked();
        }
      }
    } else if (const auto* image = std::get_if<layout::Image>(&item.v)) {
      std::string alt;
      if (const auto* para = document.para(image->story, image->path))
        if (const auto* obj = para->object_at(image->off))
          if (const auto* im = obj->as<doc::obj::Image>()) alt = im->alt;
      figure(s, items, alt.empty() ? "picture" : alt);
    } else if (const auto* graphic = std::get_if<layout::Graphic>(&item.v)) {
      std::string alt;
      if (const auto* para = document.para(graphic->story, graphic->path))
        if (const auto* obj = para->object_at(graphic->off))
          if (const auto* g = obj->as<doc::obj::Graphic>(); g && !blank(g->alt)) alt = g->alt;
      if (alt.empty()) alt = kind_alt(graphic->graphic->kind);
      figure(s, items, alt);
    } else {
      s.begin_artifact(writer::ArtifactKind::Untyped);
      for (const auto& d : items) draw(s, d);
      s.end_marked();
    }
  }
}

size_t Exporter::paragraph_element(const layout::Lines& lines) {
  auto key = std::make_pair(lines.story, lines.path);
  auto it = paragraph_tags.find(key);
  if (it != paragraph_tags.end()) return it->second;
  TagEntry e{"P", {}, {}, {}, {}};
  if (const auto* para = document.para(lines.story, lines.path)) {
    auto rp = document.styles.resolve_para_in(para->props, nullptr);
    if (rp.outlineLevel && *rp.outlineLevel < 6) {
      e.type = fmt::format("H{}", *rp.outlineLevel + 1);
      std::vector<std::pair<size_t, size_t>> left_out;
      if (lines.para)
        for (const auto& r : lines.para->left_out) left_out.push_back({r.first, r.second});
      e.title = cut_chars(base::trim_white(title_text(options, *para, left_out)), kMaxTitleChars);
    }
  }
  tags.push_back(std::move(e));
  paragraph_tags.emplace(key, tags.size() - 1);
  return tags.size() - 1;
}

void Exporter::figure(writer::Surface& s, std::span<const Draw> items, std::string alt) {
  uint32_t mcid = s.begin_figure();
  for (const auto& d : items) draw(s, d);
  s.end_marked();
  TagEntry fig{"Figure", {}, std::move(alt), {}, {}};
  fig.kids.push_back(TagEntry{"", {}, {}, TagEntry::Content{page_index, mcid}, {}});
  TagEntry div{"Div", {}, {}, {}, {}};
  div.kids.push_back(std::move(fig));
  tags.push_back(std::move(div));
}

}  // namespace folimo::pdf
