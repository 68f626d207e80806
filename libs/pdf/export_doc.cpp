// Exporting a document: laid out afresh for print, then written; with the
// compact option written twice and the smaller file kept.

#include "layout/snapshot.h"
#include "pdf/export.h"

namespace folimo::pdf {

namespace {

// The print layout options of an export: markup shown only when asked for.
layout::LayoutOptions print_options(const PdfOptions& options) {
  layout::LayoutOptions o;
  o.view = layout::ViewMode::print;
  o.remove_deletions = !options.markup;
  o.remove_body_deletions = !options.markup;
  o.balloons = options.markup;
  return o;
}

std::expected<std::vector<uint8_t>, PdfError> lay_out_and_write(const doc::Document& doc, const PdfOptions& options) {
  layout::LayoutCache cache;
  auto laid_out = layout::layout_snapshot(doc, cache, print_options(options));
  return export_layout(doc, *laid_out, options);
}

}  // namespace

std::expected<std::vector<uint8_t>, PdfError> export_(const doc::Document& doc, const PdfOptions& options) {
  if (!options.compact) return lay_out_and_write(doc, options);
  PdfOptions plain = options;
  plain.compact = false;
  auto a = export_(doc, plain);
  if (!a) return a;
  auto b = lay_out_and_write(doc, options);
  if (!b) return b;
  return b->size() < a->size() ? std::move(b) : std::move(a);
}

}  // namespace folimo::pdf
