#pragma once
// How comments, tracked changes and formatting marks are shown: the user's
// markup choices, the revision authors' colours and the colour each revision
// is drawn in.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "doc/document.h"
#include "doc/props_color.h"
#include "doc/vocab.h"

namespace folimo::layout::display {

// What goes into the margin balloons.
enum class BalloonMode : uint8_t { revisions, inline_, commentsAndFormatting };
// Where comments are shown.
enum class CommentDisplay : uint8_t { margin, selected };
// How inserted text is marked; colorOnly and none both leave only its colour.
enum class InsertMark : uint8_t { underline, doubleUnderline, bold, italic, strikethrough, colorOnly, none };
// How deleted text is marked; there is no "none".
enum class DeleteMark : uint8_t { strikethrough, doubleStrikethrough, hidden, caret, hash, underline, colorOnly };
// Where the changed-lines bar stands.
enum class ChangeBar : uint8_t { outside, left, right, none };

namespace insert_mark {
// The mark named exactly (case-sensitive) by `word`.
std::optional<InsertMark> parse(std::string_view word);
}  // namespace insert_mark

namespace delete_mark {
// The mark named exactly (case-sensitive) by `word`.
std::optional<DeleteMark> parse(std::string_view word);
}  // namespace delete_mark

// The "Show Markup" choices and the tracked-change mark styles. An absent
// colour means the author's colour (the automatic grey for the bar).
struct MarkupOptions {
  bool comments = true;
  bool ink = true;
  bool insertionsDeletions = true;
  bool formatting = true;
  BalloonMode balloons = BalloonMode::commentsAndFormatting;
  CommentDisplay commentDisplay = CommentDisplay::margin;
  InsertMark insertMark = InsertMark::underline;
  std::optional<doc::Rgb> insertColor;
  DeleteMark deleteMark = DeleteMark::strikethrough;
  std::optional<doc::Rgb> deleteColor;
  ChangeBar changedLines = ChangeBar::outside;
  std::optional<doc::Rgb> changedLinesColor;
  bool trackFormatting = true;
  bool operator==(const MarkupOptions&) const = default;
};

// Which formatting marks are drawn (with the display's show-all switch).
// `hidden` draws no mark of its own.
struct FormattingMarks {
  bool tabs = false;
  bool spaces = false;
  bool paragraphs = false;
  bool hidden = false;
  bool operator==(const FormattingMarks&) const = default;
};

// Author colours, taken by author number modulo their count.
inline constexpr std::array<doc::Rgb, 6> kAuthorColors = {{
    {0xB0, 0x1E, 0x8F},
    {0x1E, 0x6E, 0xB0},
    {0x2E, 0x8B, 0x3E},
    {0xC0, 0x5A, 0x10},
    {0x70, 0x3C, 0xB0},
    {0x0E, 0x7C, 0x86},
}};
// Moved text, whatever the options.
inline constexpr doc::Rgb kMoveColor{0x1A, 0x7F, 0x37};
// The changed-lines bar when no colour is set.
inline constexpr doc::Rgb kChangedLinesColor{0x50, 0x50, 0x50};

// The author's number: the position of `author` among the distinct authors of
// `revisions` in order of first appearance (bytewise), 0 when absent.
size_t author_index(std::span<const doc::Revision> revisions, std::string_view author);

// The colour of author number `index` (wrapping round the table).
doc::Rgb author_color(size_t index);

// Which side of a tracked change is drawn.
enum class ChangeSide : uint8_t { insertion, deletion };

// The colour of the text of revision `rev` (an index into `revisions`):
// moves are green; otherwise the option colour of the side when set, else
// the author's colour (author 0 for a number outside the list).
doc::Rgb revision_color(const MarkupOptions& options, std::span<const doc::Revision> revisions, uint32_t rev,
                        ChangeSide side);

}  // namespace folimo::layout::display

namespace folimo::doc {
FOLIMO_ENUM_TEXT(layout::display::BalloonMode, {revisions, "revisions"}, {inline_, "inline"},
                 {commentsAndFormatting, "commentsAndFormatting"});
FOLIMO_ENUM_NAMES(layout::display::CommentDisplay, margin, selected);
FOLIMO_ENUM_NAMES(layout::display::InsertMark, underline, doubleUnderline, bold, italic, strikethrough, colorOnly,
                  none);
FOLIMO_ENUM_NAMES(layout::display::DeleteMark, strikethrough, doubleStrikethrough, hidden, caret, hash, underline,
                  colorOnly);
FOLIMO_ENUM_NAMES(layout::display::ChangeBar, outside, left, right, none);
}  // namespace folimo::doc
