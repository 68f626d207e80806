#pragma once
// DocError: the one error of document operations. Read-only lookups answer
// none; operations that write report a DocError, whose message the editing
// core passes on as the command error.

#include <cstddef>
#include <string>
#include <variant>

#include "doc/story.h"

namespace folimo::doc {

class DocError {
 public:
  // An offset past the end of the text or inside a multi-byte character.
  struct NotBoundary {
    size_t offset;
    friend bool operator==(const NotBoundary&, const NotBoundary&) = default;
  };
  // A path that does not lead to the wanted block (text form of the path).
  struct NoPara {
    std::string path;
    friend bool operator==(const NoPara&, const NoPara&) = default;
  };
  // A part number the document does not have.
  struct NoStory {
    StoryRef story;
    friend bool operator==(const NoStory&, const NoStory&) = default;
  };
  // Any other failure, with its message.
  struct Other {
    std::string text;
    friend bool operator==(const Other&, const Other&) = default;
  };
  using Kind = std::variant<NotBoundary, NoPara, NoStory, Other>;

  DocError(Kind k) : kind_(std::move(k)) {}
  DocError(NotBoundary k) : kind_(k) {}
  DocError(NoPara k) : kind_(std::move(k)) {}
  DocError(NoStory k) : kind_(k) {}
  DocError(Other k) : kind_(std::move(k)) {}

  static DocError not_boundary(size_t offset) { return NotBoundary{offset}; }
  static DocError no_para(std::string path) { return NoPara{std::move(path)}; }
  static DocError no_story(StoryRef s) { return NoStory{s}; }
  static DocError other(std::string text) { return Other{std::move(text)}; }

  const Kind& kind() const { return kind_; }
  // "offset 7 is not a character boundary in the paragraph", "no story Part(99)", ...
  std::string message() const;

  friend bool operator==(const DocError&, const DocError&) = default;

 private:
  Kind kind_;
};

}  // namespace folimo::doc
