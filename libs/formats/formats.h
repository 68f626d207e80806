#pragma once
// The format hub: opening and saving every non-Word document format by its
// file-name extension. Extensions are taken with or without leading dots, in
// any ASCII case. An extension the hub does not know gives no answer
// (nullopt), so the caller can report the format as unsupported; an importer
// or exporter that fails gives its message, unchanged.
//
//   md markdown | txt text | htm html xhtml | rtf | odt | tex ltx latex

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"

namespace folimo::formats {

struct ExportOptions {
  bool comments = false;  // append the document's comments after the text
};

using ImportResult = std::optional<std::expected<doc::Document, std::string>>;
using ExportResult = std::optional<std::expected<std::vector<uint8_t>, std::string>>;

// Reads file bytes into a document; imported plain text gets its paragraph
// directions from its letters.
ImportResult import(std::string_view ext, std::string_view bytes);
// As import, new documents of text formats taking the page setup `page`.
ImportResult import_on(std::string_view ext, std::string_view bytes, const doc::SectionProps& page);
ImportResult import(std::string_view ext, std::span<const uint8_t> bytes);
ImportResult import_on(std::string_view ext, std::span<const uint8_t> bytes, const doc::SectionProps& page);

// Writes a document as the format of the extension.
ExportResult export_(std::string_view ext, const doc::Document& d);
// As export_, the comments appended when asked and the format has a place for them.
ExportResult export_with(std::string_view ext, const doc::Document& d, const ExportOptions& options);

// The extension without leading dots, ASCII letters in lower case.
std::string normalize_ext(std::string_view ext);

}  // namespace folimo::formats
