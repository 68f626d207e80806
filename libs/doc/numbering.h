#pragma once
// List definitions in the shape of the Word numbering part, the list kinds
// that commands create, and the running counters that label list paragraphs
// during a walk in reading order.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/error.h"
#include "doc/numfmt.h"
#include "doc/props.h"

namespace folimo::doc {

FOLIMO_ENUM(LevelSuffix, tab, space, nothing);

inline constexpr size_t kMaxLevels = 9;

struct Level {
  uint32_t start = 1;
  NumFormat format = NumFormat::decimal;
  std::string text;
  Align align = Align::left;
  float indent = 36;
  float hanging = 18;
  LevelSuffix suffix = LevelSuffix::tab;
  CharProps chr;
  bool restart = true;
  std::optional<uint8_t> restartAfter;
  std::optional<float> tab;
  bool legal = false;
  std::optional<std::string> style;
  bool operator==(const Level&) const = default;
};

struct AbstractNum {
  uint32_t id = 0;
  std::optional<std::string> name;
  std::vector<Level> levels;
  std::optional<std::string> nsid;
  std::optional<std::string> tmpl;
  std::optional<std::string> multi_level_type;
  bool operator==(const AbstractNum&) const = default;
};

struct Num {
  uint32_t id = 0;
  uint32_t abstractId = 0;
  std::vector<std::pair<uint8_t, uint32_t>> startOverrides;
  std::vector<std::pair<uint8_t, Level>> levelOverrides;
  bool operator==(const Num&) const = default;
};

// The kinds of list commands create by name.
struct ListKind {
  enum class Tag : uint8_t {
    Bullets,
    Char,
    Numbered,
    NumberedParen,
    Outline,
    UpperLetter,
    LowerLetter,
    LowerLetterDot,
    LowerRoman,
    Legal
  };
  Tag tag = Tag::Bullets;
  char32_t ch = 0;  // for Char

  static std::optional<ListKind> parse(std::string_view name);
  bool operator==(const ListKind&) const = default;
};

inline constexpr std::string_view kNoFreeListId = "no free list id";

struct Numbering {
  std::vector<AbstractNum> abstracts;
  std::vector<Num> nums;

  const Num* num(uint32_t id) const;
  const AbstractNum* abstract(uint32_t id) const;
  // The num's override for the level, else the abstract definition's level.
  std::optional<Level> level(uint32_t num, uint8_t level) const;
  std::expected<uint32_t, DocError> try_add_levels(std::optional<std::string> name, std::vector<Level> levels);
  std::optional<uint32_t> restart(uint32_t num);
  std::optional<uint32_t> find_kind(const ListKind& kind) const;
  bool operator==(const Numbering&) const = default;
};

// The nine generated levels of a list kind.
std::vector<Level> levels_for(const ListKind& kind);
Level bullet_level(size_t k, char32_t c);

// Running list counters for one walk over a document.
struct Counters {
  // Per abstract definition and level: the last number given, none when
  // not counted since the last reset.
  std::map<uint32_t, std::array<std::optional<uint32_t>, kMaxLevels>> counts;
  // A start override waiting for its level's next item.
  std::map<uint32_t, std::array<std::optional<uint32_t>, kMaxLevels>> pending;
  std::set<uint32_t> started;

  std::optional<std::pair<std::string, Level>> next_label(const Numbering& n, uint32_t num, uint8_t level);
  std::optional<std::array<uint32_t, kMaxLevels>> values(const Numbering& n, uint32_t num) const;
};

}  // namespace folimo::doc
