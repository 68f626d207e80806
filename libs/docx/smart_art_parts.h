#pragma once
// The five diagram parts written from the diagram model. Their writers
// belong to the drawing objects' own work, which has not landed: until then
// each answers that diagram parts cannot be written yet, and the Word writer
// falls back to the diagram markup kept from the source file.

#include <expected>
#include <string>
#include <string_view>

#include "doc/smart_art.h"
#include "docx/error.h"

namespace folimo::docx::smart_art {

std::expected<std::string, DocxError> data_xml(const doc::SmartArtSpec& diagram, std::string_view drawing_rel_id);
std::expected<std::string, DocxError> layout_xml(doc::SmartArtLayout layout);
std::expected<std::string, DocxError> quick_style_xml();
std::expected<std::string, DocxError> colors_xml(doc::SmartArtColors colors);
std::expected<std::string, DocxError> drawing_xml(const doc::SmartArtSpec& diagram, float w, float h);

}  // namespace folimo::docx::smart_art
