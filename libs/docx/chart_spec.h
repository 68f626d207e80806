#pragma once
// Chart parts written from the chart model. The chart part writer belongs to
// the drawing objects' own work, which has not landed: until then it answers
// that chart parts cannot be written yet, and the Word writer falls back to
// the chart markup kept from the source file.

#include <expected>
#include <string>

#include "doc/chart.h"
#include "docx/error.h"

namespace folimo::docx::chart_spec {

// The complete XML of a chart part ("c:chartSpace") for a chart model.
std::expected<std::string, DocxError> chart_xml(const doc::ChartSpec& spec);

}  // namespace folimo::docx::chart_spec
