#pragma once
// Markdown: CommonMark-style blocks with pipe tables, read into the flow
// model and written back from it in a dialect the reader takes back to the
// same structure. Reading never fails: what forms no construct is text.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"
#include "formats/model/flow.h"

namespace folimo::formats::markdown {

// Container depth at which quotes and list items stop being parsed and
// links and images stop being recognised.
inline constexpr size_t kMaxDepth = 32;
// The deepest list level (0 is the outermost list).
inline constexpr uint8_t kMaxListLevel = 8;

// The blocks of a Markdown text; never empty.
model::Flow parse(std::string_view text);

// The inline items of one paragraph, heading or cell text.
std::vector<model::Inline> parse_inlines(std::string_view text, const model::Fmt& base, size_t depth);

// The document of a Markdown text on the default page, or on `page`.
std::expected<doc::Document, std::string> import(std::string_view text);
std::expected<doc::Document, std::string> import_on(std::string_view text, const doc::SectionProps& page);

// The Markdown text of a flow, and of a document (UTF-8 bytes).
std::string write(const model::Flow& flow);
std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document& d);

// Inline text with every character the reader takes for markup escaped.
std::string escape(std::string_view text);
// A line with its indentation capped at 3 columns and its start escaped
// where the reader would take it for a block marker.
std::string escape_line_start(std::string_view line);
// A code span holding `text`.
std::string code_span(std::string_view text);
// A link destination as written between "](" and ")".
std::string link_target(std::string_view target);
// The Markdown of inline items; `in_cell` for text inside a table cell.
std::string inlines_md(const std::vector<model::Inline>& items, bool in_cell);

}  // namespace folimo::formats::markdown
