#pragma once
// Content controls of the Word writer: which controls of a block list are
// written around whole blocks and which stay inside a paragraph, and the
// opening markup of one control.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "docx/xml.h"

namespace folimo::docx::write::sdt {

inline constexpr std::string_view kClose = "</w:sdtContent></w:sdt>";

// Empty lists when the block list has no controls at all.
struct Plan {
  std::vector<std::vector<const doc::ContentControl*>> opens;  // per block, outer first
  std::vector<uint32_t> closes;                                // per block
  std::set<std::pair<size_t, size_t>> inline_;                 // (block, byte offset)

  // The offsets of the inline marks of a block, ascending.
  std::vector<size_t> inline_in(size_t block) const;
};

Plan plan(const doc::Blocks& blocks);

// w:sdt, its w:sdtPr, the kept w:sdtEndPr and the start tag of w:sdtContent.
void open(xml::W& w, const doc::ContentControl& c);

}  // namespace folimo::docx::write::sdt
