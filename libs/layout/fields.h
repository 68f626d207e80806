#pragma once
// The field context paragraph layout reads field and note-mark results from.
// Page layout fills it; paragraph layout only reads it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/numfmt.h"

namespace folimo::layout::fields {

struct FieldCtx {
  // (byte offset, page number) of the paragraph being laid out, ascending.
  std::vector<std::pair<size_t, uint32_t>> pages;
  // The page number used when no pair applies.
  uint32_t page = 1;

  // The mark of a note: its recorded number when known, else 1, in the format.
  std::string note_mark(uint32_t note, doc::NumFormat format) const;
  // The page number in force at a byte offset.
  uint32_t page_at(size_t offset) const;
};

// The text a field shows, and whether it depends on the page. The field
// evaluator comes with page layout; until then a field shows its stored result.
std::pair<std::string, bool> field_text_on(std::string_view instr, std::string_view result, const FieldCtx& ctx,
                                           uint32_t page);
// "{ " + the instruction without surrounding white space + " }".
std::string field_code_text(std::string_view instr);

}  // namespace folimo::layout::fields
