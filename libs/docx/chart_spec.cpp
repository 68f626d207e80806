#include "docx/chart_spec.h"

namespace folimo::docx::chart_spec {

std::expected<std::string, DocxError> chart_xml(const doc::ChartSpec&) {
  return std::unexpected(DocxError::not_docx("chart parts cannot be written yet"));
}

}  // namespace folimo::docx::chart_spec
