#pragma once
// Markdown. Only inline escaping is in place; reading and writing come with
// the Markdown format and answer with an error until then.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"

namespace folimo::formats::markdown {

inline constexpr std::string_view kNotYet = "Markdown documents are not supported yet";

// Inline text with the Markdown control characters backslash-escaped.
std::string escape(std::string_view text);

std::expected<doc::Document, std::string> import(std::string_view text);
std::expected<doc::Document, std::string> import_on(std::string_view text, const doc::SectionProps& page);
std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document& d);

}  // namespace folimo::formats::markdown
