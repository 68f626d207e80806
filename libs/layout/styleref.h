#pragma once
// Style references: the index of the body's styled paragraphs that STYLEREF
// fields read, where a page stands in it, and the evaluation of an
// instruction from such a place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "doc/document.h"

namespace folimo::layout {
struct Placed;
}

namespace folimo::layout::styleref {

inline constexpr std::string_view kNoParagraph = "Error: no paragraph in this style.";

struct Entry {
  doc::Path path;
  std::string style;
  std::string text;
  // (character style id, text) of runs with a character style, joined.
  std::vector<std::pair<std::string, std::string>> runs;
  std::optional<std::string> label;
  // Per level from the outermost: its number as shown, and whether the
  // paragraph's label pattern shows it.
  std::vector<std::pair<std::string, bool>> levels;
  uint32_t ordinal = 0;
};

// Where a STYLEREF stands relative to the entries.
struct InPara {
  size_t index = 0;
  bool operator==(const InPara&) const = default;
};
struct OnPage {
  size_t first = 0, last = 0;
  bool operator==(const OnPage&) const = default;
};
struct Gap {
  size_t next = 0;
  bool operator==(const Gap&) const = default;
};
using RefPlace = std::variant<InPara, OnPage, Gap>;

struct PathHash {
  size_t operator()(const doc::Path& p) const;
};

// A parsed instruction: the style argument and its switches.
struct Parsed {
  std::string style;
  bool from_bottom = false;
  bool position = false;
  bool numbers_only = false;
  uint8_t number = 0;  // 0 none, 1 \n, 2 \r or \w, 3 \s
};

class StyleIndex {
 public:
  std::vector<Entry> entries;
  std::unordered_map<doc::Path, size_t, PathHash> by_path;
  // Lower-cased style name or id -> (style id, is a character style).
  std::unordered_map<std::string, std::pair<std::string, bool>> names;

  static StyleIndex build(const doc::Document& doc);
  // Where a page with these items, begun at `first_block`, stands.
  RefPlace page_at(const std::vector<Placed>& items, size_t first_block) const;
  // The text a STYLEREF instruction shows from a place.
  std::string eval(std::string_view instr, const RefPlace& at) const;
};

Parsed parse(std::string_view instr);
// Control characters to spaces, white space trimmed.
std::string clean(std::string_view text);
bool has_styleref(const doc::Paragraph& p);
// Whether a paragraph of any part story has a STYLEREF field.
bool headers_use_styleref(const doc::Document& doc);

}  // namespace folimo::layout::styleref
