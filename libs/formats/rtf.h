#pragma once
// RTF documents: a single-pass reader over the bytes into the flow model
// (text, pictures, bookmarks, tables, sections with headers and footers,
// links and tracked changes), and a writer back to RTF.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"
#include "formats/model/flow.h"

namespace folimo::formats::rtf {

inline constexpr std::string_view kNotRtf = "not an RTF document (it doesn't start with {\\rtf)";

// Which pages a header or footer story serves.
enum class Pages : uint8_t { All, First, Even };

struct HeaderFooter {
  bool footer = false;
  Pages pages = Pages::All;
};

struct Story {
  HeaderFooter which;
  std::vector<model::FBlock> blocks;
};

// What one pass over RTF bytes gives.
struct Parsed {
  model::Flow flow;
  doc::SectionProps last_section;
  // Header and footer stories per section, in section order; the last entry
  // belongs to the final section.
  std::vector<std::vector<Story>> sections;
  std::optional<std::string> default_font;
};

std::expected<doc::Document, std::string> import(std::string_view bytes);
std::expected<Parsed, std::string> parse_full(std::string_view bytes);

// The link target of a HYPERLINK field instruction.
std::optional<std::string> hyperlink(std::string_view instruction);
// The packed RTF date-time as "YYYY-MM-DDTHH:MM:00Z"; nothing when invalid.
std::optional<std::string> dttm_to_iso(uint32_t dttm);
// "YYYY-MM-DD" or "YYYY-MM-DD[T ]HH:MM..." as a packed RTF date-time.
std::optional<uint32_t> iso_to_dttm(std::string_view text);

// Text escaped for RTF: specials as control words or symbols, other
// characters outside ASCII as UTF-16 Unicode escapes, controls dropped.
std::string esc(std::string_view text);
// The whole document as RTF text, tracked changes kept.
std::string export_text(const doc::Document& d);
// export_text as bytes; never fails.
std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document& d);

}  // namespace folimo::formats::rtf
