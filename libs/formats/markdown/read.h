#pragma once
// Pieces of the Markdown reader shared by its block and table steps.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/props.h"
#include "formats/model/flow.h"

namespace folimo::formats::markdown {

// The number of leading spaces.
size_t indentation(std::string_view line);
// The line without its leading white space.
std::string_view stripped(std::string_view line);
// Empty, or white space only.
bool is_blank(std::string_view line);
// Whether the line starts a block that ends a paragraph or a lazy continuation.
bool interrupts(std::string_view line);
// Tabs in the leading white space become spaces, stops every 4 columns.
std::string expand_tabs(std::string_view line);

// The cell texts of a table row (at least one).
std::vector<std::string> split_row(std::string_view line);
// The column alignments of an alignment row, or nothing.
std::optional<std::vector<std::optional<doc::Align>>> align_row(std::string_view line);
// Reads a table whose header is line `i`; the index after it, or nothing
// when the lines form no table.
std::optional<size_t> read_table(const std::vector<std::string>& lines, size_t i, size_t depth,
                                 std::vector<model::FBlock>& out);

// The text of one HTML character reference's name ("amp", "#38", "#x26").
std::optional<std::string> decode_entity(std::string_view name);

}  // namespace folimo::formats::markdown
