#pragma once
// Story-level helpers of the Word writer: section page settings, note
// settings, the comment reference style and the table-of-contents span.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "docx/xml.h"

namespace folimo::docx::write::story {

// Every child of w:sectPr after the header and footer references.
void sectpr_body(xml::W& w, const doc::SectionProps& s);
// The children of w:footnotePr or w:endnotePr.
void note_pr_inner(xml::W& w, const doc::NoteProps& n);
// The character style of comment reference runs.
std::string comment_reference_style(const std::vector<doc::Style>& styles);
// Whether a field code's first word is TOC, in any case.
bool is_toc(std::string_view instr);
// The first and last top-level block of the table of contents, if any.
std::optional<std::pair<size_t, size_t>> toc_span(const doc::Blocks& blocks);

}  // namespace folimo::docx::write::story
