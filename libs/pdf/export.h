#pragma once
// The entry points of PDF export: a laid-out document written as PDF bytes.

#include <cstdint>
#include <expected>
#include <set>
#include <variant>
#include <vector>

#include "pdf/exporter.h"

namespace folimo::pdf {

// What one writing of the document gives.
using WriteOutcome = std::variant<std::vector<uint8_t>, PdfError, FontFailure>;

// The layout's page display, as export uses it by default.
Exporter::PageDisplay default_page_display();

// Writes the chosen layout pages once, drawing the faces of `outline_set` as outlines.
WriteOutcome write(const doc::Document& doc, const layout::DocLayout& layout, const PdfOptions& options,
                   const std::vector<uint32_t>& pages, std::set<uint32_t>& outline_set,
                   const Exporter::PageDisplay& page_display);

// Lays the document out for print and writes it; with `compact` writes it
// twice (pictures as stored and compacted) and keeps the smaller file.
std::expected<std::vector<uint8_t>, PdfError> export_(const doc::Document& doc, const PdfOptions& options);

// Writes an existing layout: checks the page list, then writes, drawing a
// face the writer cannot embed as outlines and writing again (up to 32 faces).
std::expected<std::vector<uint8_t>, PdfError> export_layout(
    const doc::Document& doc, const layout::DocLayout& layout, const PdfOptions& options,
    const Exporter::PageDisplay& page_display = default_page_display());

}  // namespace folimo::pdf
