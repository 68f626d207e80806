#pragma once
// The comments appendix: a document's comments listed after exported plain
// text, Markdown or HTML, each with its author, anchor text, text and replies.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/document.h"

namespace folimo::formats::comments {

inline constexpr size_t kMaxOpen = 64;
inline constexpr size_t kMaxAnchorChars = 200;
inline constexpr size_t kMaxNotes = 5000;
inline constexpr size_t kMaxParentSteps = 64;
inline constexpr std::string_view kDefaultAuthor = "Author";

// One comment thread, ready to be listed.
struct Note {
  std::string author;
  std::string anchor;  // white space collapsed; at most 200 characters and "…"
  std::string text;
  std::vector<std::pair<std::string, std::string>> replies;  // (author, text)
  bool operator==(const Note&) const = default;
};

// The threads: anchored ones in body order, then the others by id.
std::vector<Note> notes(const doc::Document& d);
// A part's text with white space collapsed.
std::string text_of(const doc::Document& d, uint32_t part);
// The bytes with the comment list attached for "txt"/"text", "md"/"markdown"
// and "htm"/"html"/"xhtml"; unchanged otherwise or without comments.
std::vector<uint8_t> append(std::vector<uint8_t> bytes, std::string_view ext, const doc::Document& d);

}  // namespace folimo::formats::comments
