#pragma once
// Right-to-left direction for Markdown paragraphs that are mostly Arabic.
#include <string_view>

#include "doc/document.h"

namespace folimo::engine::nu_md_rtl {

// For "md" and "markdown" only: makes the mostly-Arabic paragraphs right to
// left. Not built yet: it leaves the document as imported.
void apply(std::string_view ext, std::string_view source, doc::Document& doc);

}  // namespace folimo::engine::nu_md_rtl
