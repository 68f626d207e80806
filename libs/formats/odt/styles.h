#pragma once
// The pieces every reading pass over an OpenDocument part shares: the event
// pass over the lenient XML reader, the attribute and length helpers, and the
// style tables that "styles.xml" and "content.xml" feed. Prefixes are never
// resolved: attributes are found by their written key ("fo:font-size") and
// elements by their local name.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/props.h"
#include "doc/section.h"
#include "formats/model/flow.h"

namespace folimo::formats::odt {

inline constexpr size_t kMaxAttrs = 128;
inline constexpr size_t kMaxStyles = 100'000;
inline constexpr size_t kMaxChain = 16;
inline constexpr size_t kListLevels = 10;
inline constexpr uint64_t kMaxEntryBytes = 268'435'456;

using Attrs = std::vector<std::pair<std::string, std::string>>;

// One event of a pass: an element's start (name and attributes), its end, or text.
struct Ev {
  enum class Kind : uint8_t { Start, End, Text };
  Kind kind = Kind::Text;
  std::string_view name;
  const Attrs* attrs = nullptr;
  std::string_view text;
};
using Handler = std::function<void(const Ev&)>;

// Runs the handler over the part's events in order; a reader fault ends the
// pass silently with what came before it.
void event_pass(std::string_view xml, const Handler& handler);

std::optional<std::string_view> get(const Attrs& attrs, std::string_view key);
// The part of a qualified name after its last ":".
std::string_view local(std::string_view name);
// A length with unit pt, in, cm, mm, pc or px (points when none) in points.
std::optional<float> length(std::string_view text);
// "rl-tb"/"rl" right to left, "lr-tb"/"lr" left to right, else none.
std::optional<bool> writing_mode(std::optional<std::string_view> value);
doc::Columns columns_of(const Attrs& attrs);
bool column_sep(const Attrs& attrs);

// The character formatting one style sets; unset fields inherit.
struct FmtDelta {
  std::optional<std::string> font;
  std::optional<float> size;
  std::optional<doc::Rgb> color;
  std::optional<doc::Rgb> background;
  std::optional<bool> bold, italic, underline, strike, superscript, subscript, mono;
  void apply(model::Fmt& f) const;
};

struct PageNumber {
  bool restart = false;  // false: the numbering continues
  uint32_t start = 0;
};

struct StyleInfo {
  std::optional<std::string> parent;
  std::optional<std::string> display;
  bool auto_ = false;  // an automatic style of "content.xml"
  std::optional<uint8_t> outline;
  std::optional<std::string> master;
  FmtDelta fmt;
  std::optional<doc::Columns> columns;
  std::optional<PageNumber> page_number;
  std::optional<doc::Rgb> cell_bg;
  bool break_before = false;
  bool border_bottom = false;
  std::optional<bool> rtl;
  std::optional<doc::Align> align;
};

using ListFlags = std::array<bool, kListLevels>;  // per level: numbered

struct Styles {
  std::unordered_map<std::string, StyleInfo> styles;
  std::unordered_map<std::string, ListFlags> lists;

  // Adds the styles and list styles of one part.
  void read(std::string_view xml, bool content);
  // The style and its ancestors, nearest first, at most 16, cycles cut.
  std::vector<std::pair<std::string_view, const StyleInfo*>> chain(std::string_view name) const;
  model::Fmt text_fmt(std::string_view name, model::Fmt base) const;
  std::optional<bool> bidi(std::string_view name) const;
  std::optional<doc::Columns> columns(std::string_view name) const;
  std::optional<doc::Rgb> cell_background(std::string_view name) const;
};

}  // namespace folimo::formats::odt
