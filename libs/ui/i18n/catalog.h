#pragma once
// Interface catalogues: English texts and their translations, read from a
// tab-separated text ("context<TAB>source<TAB>translation" a line).

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace folimo::ui {

// One accepted catalogue line.
struct Entry {
  std::string context;
  std::string source;
  std::string translation;
};

// Contexts a catalogue line may name besides the empty one.
inline constexpr const char* kContextPreview = "preview";
inline constexpr const char* kContextTemplate = "template";

// Hashing that lets a string view look up a string key without a copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using TextMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

struct Catalog {
  TextMap plain;
  // Context, then English text.
  std::unordered_map<std::string, TextMap, TextHash, std::equal_to<>> context;

  struct Parsed;
  // Reads catalogue text; lines with problems are left out and reported.
  static Parsed parse(std::string_view text);
  // Rewrites every translation into the order in which it is drawn, keeping
  // "{name}" placeholders intact.
  void arabic_display_order();
  // One translation in display order (right-to-left paragraph, line by line).
  static std::string display_order(std::string_view translation);

  const std::string* find(std::string_view source) const;
  const std::string* find_context(std::string_view ctx, std::string_view source) const;
};

struct Catalog::Parsed {
  Catalog catalog;
  std::vector<std::string> problems;
};

// The placeholder names of a text in order of appearance: the text between
// each "{" and the next "}"; a "{" with no later "}" ends the scan.
std::vector<std::string> placeholder_names(std::string_view text);

}  // namespace folimo::ui
