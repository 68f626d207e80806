#pragma once
// LaTeX: a reader that recognises the markup ordinary documents use
// (sectioning, styles, lists, tables, maths, references, verbatim text)
// without expanding macros, and a writer whose preamble follows what the
// body uses.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "formats/model/flow.h"

namespace folimo::formats::latex {

// Only this much of a file is read.
inline constexpr size_t kMaxSourceBytes = 33'554'432;
// Nesting of groups, arguments and environments interpreted before the rest
// degrades to plain text.
inline constexpr size_t kMaxDepth = 32;

// The flow of LaTeX source text; never fails.
model::Flow parse(std::string_view text);
// The document of a file's bytes; never fails.
std::expected<doc::Document, std::string> import(std::string_view bytes);

// The LaTeX file of a flow, and of a document.
std::string write(const model::Flow& flow);
std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document& d);

// Maths: LaTeX source (without delimiters) to the linear format and back.
std::string latex_to_linear(std::string_view source);
std::string linear_to_latex_at(std::string_view linear, size_t depth);

// A colour argument with its optional xcolor model ("rgb", "RGB", "HTML", "gray").
std::optional<doc::Rgb> parse_color(std::optional<std::string_view> model, std::string_view value);
// A TeX length in document points (1/72 inch; TeX's own point is 1/72.27 inch).
std::optional<float> length_pt(std::string_view text);
// The size of a size command in points; 0 for "normalsize".
std::optional<float> size_of(std::string_view name);
// The text of a symbol command, possibly empty.
std::optional<std::string_view> text_symbol(std::string_view name);
// Running text with TeX's input ligatures (dashes, quotes, guillemets) applied.
std::string ligatures(std::string_view text);
// Declared column count and fixed widths (points) of a tabular column
// specification; the widths are empty unless every column has one.
std::pair<size_t, std::vector<float>> column_widths_at(std::string_view cols, size_t depth);

// Text and link targets escaped for the writer.
std::string escape_text(std::string_view text);
std::string escape_url(std::string_view text);

}  // namespace folimo::formats::latex
