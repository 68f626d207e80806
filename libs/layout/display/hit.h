#pragma once
// Hit testing: what lies under a point of a page of a finished layout (the
// text position a click lands on, the line nearest to a height, the story
// whose text is there, the objects under the pointer). Read-only over shared
// pages; any thread that holds the layout may ask.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "doc/document.h"
#include "layout/placed.h"

namespace folimo::layout::hit {

// How far beside a line's ends a click still counts as on it.
inline constexpr float kLineReach = 4;
// How much more a vertical distance weighs than a horizontal one.
inline constexpr float kVerticalWeight = 4;
// Growth of turned bounds and of line boxes when looking for text.
inline constexpr float kTextSlack = 2;
// How far beside a line's box text is still found under a point.
inline constexpr float kTextReach = 40;

// One laid-out line of one `Lines` item, in page coordinates.
struct LineHit {
  doc::StoryRef story;
  const doc::Path* path = nullptr;
  const para::ParaLayout* para = nullptr;
  size_t line = 0;
  float x = 0;  // the item's x
  float top = 0, bottom = 0;
  float left = 0, right = 0;

  // The position at the start of the line.
  doc::Pos start() const;
  // The position under page x on the line.
  doc::Pos at_x(float px) const;
};

// A floating object under the pointer, copied out of its page.
struct ObjectHit {
  doc::Path path;
  doc::StoryRef story;
  std::optional<uint32_t> text_box;
  Spin spin;
  size_t page = 0;
  Rect rect;  // unrotated
  size_t off = 0;
  Point origin;
  doc::Wrap wrap = doc::Wrap::inline_;

  // The position of the object's anchor.
  doc::Pos pos() const;
  // The axis-aligned rectangle the rotated object covers.
  Rect bounds() const;
  // A page point in the object's own unrotated, unflipped frame.
  Point unspin(Point p) const;
};

// The position in a story under a point of a page.
std::optional<doc::Pos> hit(const DocLayout& dl, size_t page, float x, float y, doc::StoryRef story);
// The lines of a story's horizontal `Lines` items on a page: the body list
// for the body; header, footer and body lists for a part.
std::vector<LineHit> page_lines(const Page& page, doc::StoryRef story);
// The body line nearest to a height, optionally only outside tables.
std::optional<LineHit> nearest_line_at(const Page& page, float y, bool outside_tables);
// Of lines above (dir < 0) or below, the one in the nearest row closest to x.
const LineHit* in_row(float x, const std::vector<const LineHit*>& lines, int dir);
// The position under a point in a turned item of a story.
std::optional<doc::Pos> turned_hit(const Page& page, float x, float y, doc::StoryRef story);
// The position in the turned item of a story nearest to a point.
std::optional<doc::Pos> nearest_turned(const Page& page, float x, float y, doc::StoryRef story);
// The story whose text lies under a point, text boxes left out.
std::optional<doc::StoryRef> text_at(const std::vector<Placed>& items, float x, float y);
// The objects of a list, topmost (last) first.
std::vector<ObjectHit> objects_in(const std::vector<Placed>& items, size_t page);

}  // namespace folimo::layout::hit
