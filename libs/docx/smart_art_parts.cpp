#include "docx/smart_art_parts.h"

namespace folimo::docx::smart_art {

namespace {
std::unexpected<DocxError> not_yet() {
  return std::unexpected(DocxError::not_docx("diagram parts cannot be written yet"));
}
}  // namespace

std::expected<std::string, DocxError> data_xml(const doc::SmartArtSpec&, std::string_view) { return not_yet(); }
std::expected<std::string, DocxError> layout_xml(doc::SmartArtLayout) { return not_yet(); }
std::expected<std::string, DocxError> quick_style_xml() { return not_yet(); }
std::expected<std::string, DocxError> colors_xml(doc::SmartArtColors) { return not_yet(); }
std::expected<std::string, DocxError> drawing_xml(const doc::SmartArtSpec&, float, float) { return not_yet(); }

}  // namespace folimo::docx::smart_art
