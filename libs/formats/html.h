#pragma once
// HTML pages: decoding, the lenient reader (html/lexer.h, html/css.h), the
// page and clipboard-fragment writer, and escaping.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "formats/model/flow.h"

namespace folimo::formats::html {

// Asked for the bytes of a picture the page refers to; may answer nothing.
using PictureLoader = std::function<std::optional<std::vector<uint8_t>>(std::string_view)>;

// "&", "<", ">" and '"' as entities; U+000C and U+000E removed.
std::string esc(std::string_view text);

// The text of an HTML file: a byte-order mark or a windows-1252/latin-1
// declaration sends it through the text decoder; valid UTF-8 stays as it is.
std::string decode(std::string_view bytes);
// The category and auxiliary value (heading level; 1 for numbered lists) of
// a block element's tag name.
std::optional<std::pair<uint8_t, uint8_t>> block_kind(std::string_view name);
// The flow of HTML text; pictures not given as data: URIs come only through
// `load` (nothing is fetched).
model::Flow parse_with(std::string_view text, const PictureLoader& load);
std::expected<doc::Document, std::string> import(std::string_view text);
std::expected<doc::Document, std::string> import_on(std::string_view text, const PictureLoader& load,
                                                    const doc::SectionProps& page);
// The whole page (flow without tracked deletions, the default language or "en").
std::string export_page(const doc::Document& d);
std::string export_flow(const model::Flow& flow, std::string_view lang);
// Markup for the clipboard: a charset meta element and the body blocks.
std::string export_fragment(const doc::Document& d);
void blocks_html(const std::vector<model::FBlock>& blocks, std::string& out, size_t depth);
std::string para_html(const model::Para& p);
std::string para_attrs(bool page_break, std::optional<doc::Align> align);
std::string inlines_html(const std::vector<model::Inline>& inlines);
// export_page as bytes; never fails.
std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document& d);

}  // namespace folimo::formats::html
