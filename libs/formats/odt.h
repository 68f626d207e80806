#pragma once
// OpenDocument text (.odt): packages read into the flow model with their
// styles, page layouts, metadata, tables, pictures and tracked changes, and
// documents written as ODF 1.3 packages.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"
#include "formats/model/flow.h"

namespace folimo::formats::odt {

inline constexpr std::string_view kMediaType = "application/vnd.oasis.opendocument.text";
inline constexpr uint64_t kPictureBudget = 268'435'456;

struct Parsed {
  model::Flow flow;
  doc::SectionProps last_section;
  std::optional<bool> track_changes;  // the file's change-tracking flag, when it has one
};

// The page setup of a document that names none.
doc::SectionProps default_page();

// The package read into the flow model, or a message saying what is wrong.
std::expected<Parsed, std::string> parse_tracked(std::string_view bytes);
// A new document from the package, or the message of parse_tracked.
std::expected<doc::Document, std::string> import(std::string_view bytes);
// The document as a package.
std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document& d);

// Text escaped for XML; controls but tab and line feed, and U+007F..U+009F, dropped.
std::string x(std::string_view text);
// A length with at most two decimals: "12pt", "12.5pt", "0pt".
std::string pt(float points);

}  // namespace folimo::formats::odt
