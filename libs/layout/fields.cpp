#include "layout/fields.h"

#include "base/text.h"

namespace folimo::layout::fields {

std::string FieldCtx::note_mark(uint32_t, doc::NumFormat format) const { return doc::format(format, 1); }

uint32_t FieldCtx::page_at(size_t offset) const {
  uint32_t p = page;
  for (const auto& [off, n] : pages) {
    if (off > offset) break;
    p = n;
  }
  return p;
}

std::pair<std::string, bool> field_text_on(std::string_view, std::string_view result, const FieldCtx&, uint32_t) {
  return {std::string(result), false};
}

std::string field_code_text(std::string_view instr) { return "{ " + std::string(base::trim_white(instr)) + " }"; }

}  // namespace folimo::layout::fields
