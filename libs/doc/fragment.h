#pragma once
// Fragment: a detached piece of content for copy, paste and insert. It holds
// the copied blocks and what their references need: the text-box parts they
// show, and the notes and comments they refer to, so that inserting it gives
// each of those its own fresh copy under a new number.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"

namespace folimo::doc {

struct Fragment {
  // The copied paragraphs and tables, in document order.
  std::vector<Block> blocks;
  // Text-box parts the content shows, directly or through other boxes, by source number.
  std::map<uint32_t, Part> parts;
  // Note parts and comment parts the content refers to, by source number.
  std::map<uint32_t, Part> stories;
  // Comments whose marks the content holds, by source id.
  std::map<uint32_t, Comment> comments;

  // A plain paragraph per line; carriage returns before a line feed dropped.
  static Fragment from_text(std::string_view text);
  // A new document whose body is the blocks; nothing carried is added.
  Document to_document() const;
  // The plain text: a line per paragraph, a line of tab-separated cells per table row.
  std::string plain_text() const;
  bool operator==(const Fragment&) const = default;
};

}  // namespace folimo::doc
