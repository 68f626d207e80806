#include "engine/io_ext.h"

#include <cmath>

#include <fmt/format.h>

#include "docx/entry.h"
#include "docx/flat.h"
#include "docx/read.h"
#include "docx/wordml2003_write.h"
#include "engine/io_seams.h"
#include "engine/nu_md_rtl.h"
#include "layout/snapshot.h"
#include "pdf/export.h"
#include "render/render.h"

namespace folimo::engine::io_ext {

namespace {

template <class T>
std::expected<T, std::string> docx_text(std::expected<T, docx::DocxError> r) {
  if (!r) return std::unexpected(r.error().message());
  return std::move(*r);
}

uint32_t png_side(float points) {
  float px = std::ceil(points * kPngScale);
  if (!(px >= 1)) return 1;  // NaN and below 1
  if (px > static_cast<float>(render::kMaxImageSide)) return render::kMaxImageSide;
  return static_cast<uint32_t>(px);
}

}  // namespace

layout::LayoutOptions export_layout_options(bool markup) {
  layout::LayoutOptions o;
  o.view = layout::ViewMode::print;
  o.remove_deletions = !markup;
  o.remove_body_deletions = !markup;
  o.balloons = markup;
  return o;
}

std::expected<std::string, std::string> page_image(const doc::Document& doc, bool comments) {
  layout::LayoutCache cache;
  auto laid = layout::layout_snapshot(doc, cache, export_layout_options(comments));
  if (laid->pages.empty()) return std::unexpected(fmt::format("no page {}", 1));
  const layout::Page& page = laid->pages.front();
  render::PageGeometry g = render::page_geometry(page);
  render::RenderOptions ro;
  ro.display.show_markup = comments;
  render::Rendered img = render::render_region(doc, page, png_side(g.width), png_side(g.height),
                                               render::Transform::scale(kPngScale, kPngScale), ro);
  std::vector<uint8_t> png = img.to_png();
  // An image the encoder refuses is a failure, never an empty file.
  if (png.empty()) return std::unexpected(std::string("PNG encoding failed"));
  return std::string(png.begin(), png.end());
}

Opened open(std::string_view ext, std::string_view bytes, const doc::SectionProps& section) {
  if (docx::flavor::from_ext(ext)) return docx_text(docx::read::read(bytes));
  if (ext == "doc" || ext == "dot") {
    auto r = io_seams::read_binary_doc(bytes, std::nullopt);
    if (!r) return std::unexpected(r.error().text);
    return std::move(r->first);
  }
  if (ext == "xml") return docx_text(docx::read_xml(bytes));
  io_seams::Imported imported = io_seams::import_on(ext, bytes, section);
  if (!imported) return std::nullopt;
  if (!*imported) return std::unexpected(imported->error());
  doc::Document d = std::move(**imported);
  io::fit_pictures(d);
  nu_md_rtl::apply(ext, bytes, d);
  return d;
}

Saved save(std::string_view ext, const doc::Document& doc, const io::ExportOptions& options) {
  if (auto flavor = docx::flavor::from_ext(ext)) return io_seams::write_word(doc, *flavor);
  if (ext == "xml")
    return options.wordml2003 ? docx_text(docx::wordml2003_write::write(doc)) : docx_text(docx::flat::write(doc));
  if (ext == "png") return page_image(doc, options.with_comments());
  if (ext == "pdf") {
    pdf::PdfOptions po;
    po.markup = options.markup;
    po.markup_view = options.with_comments() ? 1 : 0;
    po.compact = options.compact_pdf;
    auto bytes = pdf::export_(doc, po);
    if (!bytes) return std::unexpected(bytes.error().message());
    return std::string(bytes->begin(), bytes->end());
  }
  return io_seams::export_with(ext, doc, options.with_comments());
}

}  // namespace folimo::engine::io_ext
