// Writing a laid-out document: page selection, the retry that draws faces the
// writer cannot embed as outlines, metadata, the bookmark outline from the
// headings, link annotations and the tag tree.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "base/log.h"
#include "base/text.h"
#include "layout/caret.h"
#include "layout/display/page.h"
#include "pdf/export.h"

namespace folimo::pdf {

namespace {

bool body_first_lines(const layout::Placed& item) {
  const auto* l = std::get_if<layout::Lines>(&item.v);
  return l && l->story.is_body() && l->l0 == 0;
}

std::vector<HeadingEntry> collect_headings(const doc::Document& doc, const layout::DocLayout& layout,
                                           const PdfOptions& options, const std::vector<uint32_t>& pages) {
  std::vector<HeadingEntry> out;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i] >= layout.pages.size()) continue;
    const auto& pg = layout.pages[pages[i]];
    Fit fit = Fit::of(pg.w, pg.h, pg.balloon_width);
    for (const auto& item : pg.items) {
      if (!body_first_lines(item)) continue;
      const auto& lines = std::get<layout::Lines>(item.v);
      const auto* para = doc.para(lines.story, lines.path);
      if (!para) continue;
      auto rp = doc.styles.resolve_para_in(para->props, nullptr);
      if (!rp.outlineLevel) continue;
      std::vector<std::pair<size_t, size_t>> left_out;
      if (lines.para)
        for (const auto& r : lines.para->left_out) left_out.push_back({r.first, r.second});
      std::string title = clean_title(Exporter::title_text(options, *para, left_out), kMaxTitleChars);
      if (title.empty()) continue;
      auto [x, y] = fit.map(lines.x, lines.y);
      out.push_back({std::move(title), static_cast<uint32_t>(i), x, y, std::min<uint8_t>(*rp.outlineLevel, 8)});
    }
  }
  return out;
}

// The destination of an internal link to a bookmark; none when it is not on an exported page.
std::optional<writer::Destination> bookmark_destination(Exporter& ex, const doc::Pos& pos) {
  const auto& layout = *ex.doc_layout;
  const auto placements = layout.lines_of(pos.story, pos.path);
  // The caret's page first: the line x of the paragraph there, the caret's top.
  if (auto caret = layout::hit::caret_on(layout, pos, 0)) {
    auto out = ex.page_map.find(static_cast<uint32_t>(caret->page));
    if (out != ex.page_map.end() && caret->page < layout.pages.size()) {
      const auto& pg = layout.pages[caret->page];
      float x = caret->x;
      for (auto [page, slot] : placements)
        if (page == caret->page && slot < pg.items.size())
          if (const auto* l = std::get_if<layout::Lines>(&pg.items[slot].v)) {
            x = l->x;
            break;
          }
      auto [mx, my] = Fit::of(pg.w, pg.h, pg.balloon_width).map(x, caret->y);
      return writer::Destination{out->second, mx, my};
    }
  }
  for (auto [page, slot] : placements) {
    auto out = ex.page_map.find(static_cast<uint32_t>(page));
    if (out == ex.page_map.end() || page >= layout.pages.size()) continue;
    const auto& pg = layout.pages[page];
    Fit fit = Fit::of(pg.w, pg.h, pg.balloon_width);
    float x = 0, y = 0;
    if (slot < pg.items.size())
      if (const auto* l = std::get_if<layout::Lines>(&pg.items[slot].v)) std::tie(x, y) = fit.map(l->x, l->y);
    return writer::Destination{out->second, x, y};
  }
  return std::nullopt;
}

std::vector<writer::Link> page_links(Exporter& ex, const Fit& fit) {
  std::vector<writer::Link> out;
  for (const auto& l : ex.links) {
    auto [left, top] = fit.map(l.left, l.top);
    auto [right, bottom] = fit.map(l.right, l.bottom);
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) continue;
    if (right < left || bottom < top || !(right - left < FLT_MAX) || !(bottom - top < FLT_MAX)) continue;
    writer::Link link{left, top, right, bottom, writer::Uri{}, l.target};
    if (!l.target.empty() && l.target[0] == '#') {
      auto pos = ex.bookmark(std::string_view(l.target).substr(1));
      if (!pos || !ex.doc_layout) continue;
      auto dest = bookmark_destination(ex, *pos);
      if (!dest) continue;
      link.target = *dest;
    } else {
      auto uri = link_uri(l.target);
      if (!uri) {
        if (!base::trim_white(l.target).empty())
          base::log::warn(kLogTarget, "PDF: link `{}` left out: only http, https and mailto addresses are linked",
                          l.target);
        continue;
      }
      link.target = writer::Uri{*uri};
    }
    out.push_back(std::move(link));
  }
  return out;
}

float page_side(float v) { return std::isfinite(v) ? std::clamp(v, 3.0f, 14400.0f) : 612.0f; }

}  // namespace

Exporter::PageDisplay default_page_display() { return &layout::display::page_display; }

std::optional<doc::Pos> Exporter::bookmark(std::string_view name) {
  if (!bookmarks_) {
    bookmarks_.emplace();
    for (auto& [n, pos] : document.bookmarks()) bookmarks_->try_emplace(n, pos);
  }
  auto it = bookmarks_->find(name);
  if (it == bookmarks_->end()) return std::nullopt;
  return it->second;
}

namespace {

WriteOutcome write_once(const doc::Document& doc, const layout::DocLayout& layout, const PdfOptions& options,
                        const std::vector<uint32_t>& pages, std::set<uint32_t>& outline_set,
                        const Exporter::PageDisplay& page_display) {
  writer::Document w(writer::Settings{options.compress, options.tagged});
  w.set_metadata(metadata(doc, options));
  Exporter ex(w, doc, &layout, options, outline_set);
  ex.page_display = page_display;
  for (size_t i = 0; i < pages.size(); ++i) ex.page_map[pages[i]] = static_cast<uint32_t>(i);
  auto headings = collect_headings(doc, layout, options, pages);
  if (!headings.empty()) w.set_outline(outline::build_all(headings));
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i] >= layout.pages.size()) return PdfError{PdfError::PageOutOfRange{uint64_t{pages[i]} + 1}};
    const auto& pg = layout.pages[pages[i]];
    Fit fit = Fit::of(pg.w, pg.h, pg.balloon_width);
    float pw = page_side(fit.paper_width), ph = page_side(pg.h);
    auto& s = w.start_page(pw, ph);
    ex.links.clear();
    ex.page_index = static_cast<uint32_t>(i);
    bool scaled = fit.scale < 1;
    if (scaled) s.push_transform({fit.scale, 0, 0, fit.scale, 0, fit.offset});
    ex.page(fit.paper_width, pg.h, s, pg);
    if (scaled) s.pop();
    w.finish_page(page_links(ex, fit));
  }
  if (options.tagged) {
    writer::TagTree tree;
    for (auto& t : ex.tags)
      if (!t.kids.empty()) tree.roots.push_back(std::move(t));
    std::string lang = default_language(doc);
    if (!lang.empty()) tree.language = lang;
    w.set_tag_tree(std::move(tree));
  }
  auto bytes = w.finish();
  if (bytes) return std::move(*bytes);
  const auto& err = bytes.error();
  if (err.font) {
    if (auto face_id = ex.face_of(*err.font)) {
      const auto* face = ex.cached_face(*face_id);
      return FontFailure{*face_id, fmt::format("font {} {} could not be embedded ({})", face ? face->family : "",
                                               face ? face->style : "", err.message)};
    }
    return PdfError{PdfError::Viduv{fmt::format("a font could not be embedded ({})", err.message)}};
  }
  return PdfError{PdfError::Viduv{err.message}};
}

}  // namespace

WriteOutcome write(const doc::Document& doc, const layout::DocLayout& layout, const PdfOptions& options,
                   const std::vector<uint32_t>& pages, std::set<uint32_t>& outline_set,
                   const Exporter::PageDisplay& page_display) {
  try {
    return write_once(doc, layout, options, pages, outline_set, page_display);
  } catch (const std::exception& e) {
    return PdfError{PdfError::Viduv{e.what()}};
  }
}

std::expected<std::vector<uint8_t>, PdfError> export_layout(const doc::Document& doc, const layout::DocLayout& layout,
                                                            const PdfOptions& options,
                                                            const Exporter::PageDisplay& page_display) {
  std::vector<uint32_t> pages;
  if (options.pages) {
    for (uint32_t p : *options.pages)
      if (p >= layout.pages.size()) return std::unexpected(PdfError{PdfError::PageOutOfRange{uint64_t{p} + 1}});
    pages = *options.pages;
  } else {
    for (size_t i = 0; i < layout.pages.size(); ++i) pages.push_back(static_cast<uint32_t>(i));
  }
  if (pages.empty()) return std::unexpected(PdfError{PdfError::NoPages{}});
  std::set<uint32_t> outline_set;
  while (true) {
    auto out = write(doc, layout, options, pages, outline_set, page_display);
    if (auto* bytes = std::get_if<std::vector<uint8_t>>(&out)) return std::move(*bytes);
    if (auto* err = std::get_if<PdfError>(&out)) return std::unexpected(std::move(*err));
    auto& fail = std::get<FontFailure>(out);
    if (outline_set.size() >= kMaxOutlineFaces || outline_set.count(fail.face))
      return std::unexpected(PdfError{PdfError::Viduv{fail.message}});
    outline_set.insert(fail.face);
    base::log::warn(kLogTarget, "PDF: {}; its text is drawn as outlines", fail.message);
  }
}

}  // namespace folimo::pdf
